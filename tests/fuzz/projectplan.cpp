// The editor opens the effect data of files users got from anywhere: with a definitions file
// that asks for every kind of control, any data must set up a project and write it, or raise one
// of the reading errors; nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/editor/model/EditorFixtures.h"

namespace {

// The definitions are read once; each input is a fresh set of values.
struct fixture {
    kvapplettypetable types = editortest::builtinTypes();
    kvvelumoparser tags;
    kvvelumoobject definitions;
    fixture() {
        const std::string peq = editortest::readData("everykind.peq");
        if (peq.empty()) std::abort();  // the definitions file is missing: the run would test nothing
        tags.applettype = "FLASH";
        tags.parseAppletConfiguration(types);
        definitions = tags.parsePEQScriptFile(peq);
    }
    std::string written(const std::string& data) const {
        kvparameterreader values;
        values.parseParameters(data);
        return kveffectdatawriter::write(tags, kvprojectplan::build(definitions, values, tags), 1000);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The parser reports every line it reads on the standard output.
    std::cout.setstate(std::ios::failbit);
    static const fixture f;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)f.written(text);
    } catch (const kveffectdatareaderror&) {
    } catch (const kvtreevalueerror&) {
    }
    return 0;
}
