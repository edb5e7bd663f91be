/*
 * Recognises descriptor entries by their upper-cased name and splits each value into fields that
 * callers read by position.
 */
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
    // Cuts the last three characters, so "font_GS" gives "font".
    d.objectname = std::string(name.substr(0, name.size() - 3));
    d.fields = kvutil::tokenize(value, ";");
    // A missing or malformed field 0 gives type 0, which no pass applies.
    d.type = d.intField(0);
    return d;
}

std::optional<std::string> kvdescriptor::field(int k) const {
    if (k < 0 || static_cast<std::size_t>(k) >= fields.size()) return std::nullopt;
    return fields[static_cast<std::size_t>(k)];
}

int kvdescriptor::intField(int k) const { return kvutil::getInteger(field(k)); }
