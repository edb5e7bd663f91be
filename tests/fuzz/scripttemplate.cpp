// Script effects are filled from effect data that users open and e-mail, by templates of the
// effect: any template and any effect data must give the script text or the generator's own
// error, never a crash, a hang or memory out of proportion. The input is the template, a NUL,
// then the effect data (no NUL: the whole input is the template and the data is a fixed one).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "generator/kveffectdata.h"
#include "generator/kvgenerate.h"
#include "generator/kvjstgenerator.h"

namespace {

constexpr std::string_view kData =
    "<APPLETINFO>\r\napplettype=JAVASCRIPT\r\n</APPLETINFO>\r\n<JAVASCRIPT>\r\nt=It's\r\nl0=a\r\nl1=b\r\n"
    "e-0=x\r\ne-0-0=y\r\ne-1=z\r\nc=1\r\n</JAVASCRIPT>\r\n<HTMLGENERATOR>\r\no_GS=1;t\r\nl_GS=2;l\r\n"
    "e_GS=3;e\r\nc_GS=5;c\r\nf_GS=4;f\r\nv_GS=0\r\nv=generated\r\n</HTMLGENERATOR>\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const auto nul = input.find('\0');
    const std::string_view jst = input.substr(0, nul);
    const std::string_view data = nul == std::string_view::npos ? kData : input.substr(nul + 1);

    kveffectdata values;
    try {
        values.setBuffer(data);
    } catch (const kveffectdataerror&) {
        // the stores keep what came before the bad line
    }
    std::string log;
    kvjstgenerator script(values, log);
    try {
        script.parseJSTBuffer(jst);
        (void)script.replaceJavaScriptVariables();
        (void)script.createHTMLObjects();
    } catch (const kvgenerateerror&) {
    }
    return 0;
}
