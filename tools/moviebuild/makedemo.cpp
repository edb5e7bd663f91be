// makedemo: generates an effect's demo from its default project, as the editor's Create Applet
// would, and fails when the generation log or the library's log reports an error.
// Usage: makedemo <build system folder> <source system folder> <project file> <out file>.
// The template (.swt or .jst) and the media are taken from the build system folder's templates;
// the generation runs in a scratch system folder, so its log file stays out of the build's.
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "flash/util/CaseFolding.h"
#include "flash/util/ProcessHeap.h"
#include "generator/kvgenerate.h"
#include "generator/kvutil.h"

namespace fs = std::filesystem;

namespace {

// A line that reports something gone wrong (the generator's error, warning and failure lines).
bool isErrorLine(std::string_view text) {
    const std::string line = flash::asciiLowerCase(text);
    for (const char* word : {"error", "fail", "warning", "exception", "could not", "not found"})
        if (line.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    flash::keepHeapBetweenMovies();
    if (argc != 5) {
        std::cerr << "usage: makedemo <build system folder> <source system folder> <project file> <out file>\n";
        return 1;
    }
    const fs::path buildSystem = argv[1];
    const fs::path sourceSystem = argv[2];
    const std::string project = argv[3];
    const fs::path out = argv[4];
    // Outside the build's system folder, so nothing of it can be shipped even after a crash.
    const fs::path scratch = fs::temp_directory_path() / ("makedemo-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(scratch, ec);
    int status = 1;
    try {
        fs::create_directories(scratch / "templates");
        fs::create_directories(scratch / "bin");
        // Where the library writes its log (logs/generator.log, as in the user's system folder).
        fs::create_directories(scratch / "logs");
        fs::create_directories(scratch / "result");
        fs::copy_file(buildSystem / "templates" / "fontfile.swt", scratch / "templates" / "fontfile.swt");
        for (const auto& [from, to] : {std::pair{buildSystem / "bin" / "DefaultSymbolFile.swt", scratch / "bin"},
                                       std::pair{sourceSystem / "bin" / "messages.txt", scratch / "bin"},
                                       std::pair{sourceSystem / "qe.properties", scratch}})
            if (fs::exists(from)) fs::copy_file(from, to / from.filename());

        const std::optional<std::string> data = kvutil::readFileLocal(project);
        if (!data) throw std::runtime_error("cannot read " + project);
        const std::string templates = (buildSystem / "templates").string() + "/";
        kvgenerate generator;
        generator.initGenerator(scratch.string() + "/", templates, (scratch / "result").string() + "/",
                                (scratch / "result").string() + "/", templates, *data, "");
        const std::string name = generator.generateFile();
        bool failed = false;
        auto check = [&](const std::string& log, const char* whose) {
            std::istringstream lines(log);
            std::string line;
            while (std::getline(lines, line)) {
                if (isErrorLine(line)) {
                    std::cerr << project << ": " << whose << ": " << line << '\n';
                    failed = true;
                }
            }
        };
        check(generator.log, "generation");
        // The library's logger writes each line as it comes, and makes the file with the first.
        const fs::path libraryLog = scratch / "logs" / "generator.log";
        if (fs::exists(libraryLog)) check(kvutil::readFileLocal(libraryLog.string()).value_or(""), "library");
        const fs::path made = scratch / "result" / name;
        if (!fs::is_regular_file(made)) {
            std::cerr << project << ": the generator wrote no file\n" << generator.log;
            failed = true;
        }
        if (!failed) {
            fs::copy_file(made, out, fs::copy_options::overwrite_existing);
            status = 0;
        }
    } catch (const std::exception& e) {
        std::cerr << project << ": " << e.what() << '\n';
    }
    fs::remove_all(scratch, ec);
    return status;
}
