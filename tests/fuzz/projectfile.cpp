// Project files (.swf, .js, .prm) are opened and saved from wherever users got them: reading
// one, finding its effect data block and scanning it for media names must take any bytes, and no
// media name taken may climb out of the folder it is joined to.
#include <cstddef>
#include <cstdint>
#include <string>

#include "generator/kveffectdata.h"
#include "generator/kvutil.h"
#include "shell/model/kvprojectfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const kvprojectfiles::effectfile file = kvprojectfiles::readEffectFile(text);
    (void)kvutil::isBareFileName(file.appletname);
    (void)kvprojectfiles::proposeSaveName(file.appletfilename, file.applettype);
    for (std::string_view marker : {kvprojectfiles::flashendmarker, kvprojectfiles::scriptendmarker}) {
        const auto block = kveffectdata::embeddedBlock(text, marker);
        if (!block) continue;
        for (const std::string& name : kvprojectfiles::mediaFiles(kvprojectfiles::load(*block)))
            if (name.empty() || kvprojectfiles::climbsOut(name) || !kvprojectfiles::namesMedia(name)) __builtin_trap();
    }
    return 0;
}
