// A screen saver is a file anyone can e-mail: the package appended to it, the texts it carries
// and the movie header the player looks at must hold up on any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "saverstub/model/MovieSummary.h"
#include "saverstub/model/PackageData.h"
#include "saverstub/model/ReadMeText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    // The image end read from the input's own headers, and a package right at the start.
    const std::uint64_t end = saverstub::GetExeSize(file);
    if (end < file.size()) (void)saverstub::readPackage(file, end);
    const saverstub::PackageContents p = saverstub::readPackage(file, 0);
    (void)saverstub::textBoxParagraphs(p.ReadMeText);
    (void)saverstub::textBoxParagraphs(p.AboutText);
    (void)saverstub::readMovieSummary(p.movie);
    (void)saverstub::textBoxParagraphs(file);
    (void)saverstub::readMovieSummary(file);
    return 0;
}
