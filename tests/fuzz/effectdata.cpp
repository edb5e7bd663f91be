// Effect data arrives inside files users open and e-mail: parsing any bytes must neither crash
// nor hang, and the lookups and the embedded-copy search must hold up on whatever was parsed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "generator/kveffectdata.h"
#include "generator/kvutil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    kveffectdata d;
    try {
        d.setBuffer(text);
    } catch (const kveffectdataerror&) {
        // the stores keep what came before the bad line
    }
    for (const auto& [name, value] : d.actionscriptparameters) {
        (void)kvutil::getInteger(value, 16);
        (void)kveffectdata::getGeneratorParameter(d.getStringParameter(name), 2);
    }
    for (const kvparameter& p : d.generatedparameters_asvector) (void)d.getStringParameterForTrees(p.name);
    (void)d.checkBareName("appletfilename", d.getStringParameter("appletfilename").value_or(""));
    (void)kveffectdata::embeddedBlock(d.buffer, "</GENERATED>");
    return 0;
}
