#include "generator/kvdescriptor.h"

#include "flash/util/CaseFolding.h"
#include "generator/kvutil.h"

bool kvdescriptor::isDescriptorName(std::string_view name) {
    // A sharp s becomes "SS" there: so "_g" followed by a sharp s counts as well.
    return flash::latin1UpperCaseSharpS(name).find("_GS") != std::string::npos;
}

std::optional<kvdescriptor> kvdescriptor::parse(std::string_view name, std::string_view value) {
    if (!isDescriptorName(name)) return std::nullopt;
    kvdescriptor d;
    d.entryname = std::string(name);
    d.objectname = std::string(name.substr(0, name.size() - 3));
    d.fields = kvutil::tokenize(value, ";");
    d.type = d.intField(0);
    return d;
}

int kvdescriptor::passOf(int type) {
    switch (type) {
        case 3: case 4: case 5: case 12: case 15: case 16:
            return 1;
        case 1: case 2: case 6: case 7: case 8: case 9: case 10: case 11: case 13:
        case 17: case 18: case 19: case 20: case 21:
            return 2;
        case 14: case 22:
            return 3;
        default:
            return 0;
    }
}

std::optional<std::string> kvdescriptor::field(int k) const {
    if (k < 0 || static_cast<std::size_t>(k) >= fields.size()) return std::nullopt;
    return fields[static_cast<std::size_t>(k)];
}

int kvdescriptor::intField(int k) const { return kvutil::getInteger(field(k)); }
