// Data-source names and colour texts come from templates and effect data that users open and
// e-mail: any bytes must give a data source, a library error or none, never a crash or a hang.
// The name never reaches the disk beyond an existence check (the file system of the fuzzing
// machine decides only which error comes back).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "flash/url/QEUrl.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        if (auto url = flash::QEUrl::newUrl(text, "/nonexistent-folder")) {
            (void)url->getName();
            (void)url->getParameter("gmc");
        }
    } catch (const flash::QEException&) {
    } catch (const std::invalid_argument&) {
        // a malformed %-escape
    }
    (void)flash::QEUrl::redact(text);
    (void)flash::Util::toColor(text, std::nullopt);
    (void)flash::Util::toDouble(text, 0);
    flash::PropertyManager::Table table;
    try {
        flash::PropertyManager::parse(text, table);
    } catch (const std::invalid_argument&) {
        // a malformed \uXXXX escape
    }
    return 0;
}
