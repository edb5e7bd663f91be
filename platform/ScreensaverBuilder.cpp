#include "platform/ScreensaverBuilder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "qtconvert/FileNameBytes.h"
#include "saverstub/model/PackageData.h"
#include "saverstub/model/ReadMeText.h"

namespace platform {

namespace {

BuilderFactory& factory() {
    static BuilderFactory f;
    return f;
}

// The whole file, or no text when it cannot be read (an empty path included). Paths are the
// bytes the file system lists (a generated movie's name may be any bytes of its effect data), so
// they go to the system as they are, not through a conversion to text and back.
std::optional<std::string> readBytes(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

std::string readText(const std::string& path) { return readBytes(path).value_or(std::string()); }

// The saver would show a message in place of a larger text, so a larger file is refused here,
// where whoever builds the screen saver learns why, and before it is read into memory.
std::string readPackageText(const std::string& path, const char* what) {
    const auto tooLarge = [&] {
        return BuilderError(std::string("the ") + what + " file " + path +
                            " is larger than 1 MB (1048576 bytes), the most a screen saver's text may hold");
    };
    std::error_code error;
    if (!path.empty() && std::filesystem::file_size(path, error) > saverstub::kMaxPackageTextBytes && !error)
        throw tooLarge();
    std::string text = readText(path);
    if (text.size() > saverstub::kMaxPackageTextBytes) throw tooLarge();
    return text;
}

}  // namespace

std::unique_ptr<ScreensaverBuilder> createScreensaverBuilder(QWidget* host, const std::string& progId) {
    if (factory()) return factory()(host, progId);
    if (progId != builderProgId) throw BuilderError("no builder is registered as " + progId);
    return std::make_unique<PackageBuilder>(saverstubProgram());
}

void setScreensaverBuilderFactory(BuilderFactory f) { factory() = std::move(f); }

PackageBuilder::PackageBuilder(std::string stubProgram) : stub(std::move(stubProgram)) {}

void PackageBuilder::setProperty(const std::string& name, const std::string& value) {
    if (name == "ScreenSaver")
        ScreenSaver = value;
    else if (name == "ReadMe")
        ReadMe = value;
    else if (name == "About")
        About = value;
    else if (name == "Movie")
        Movie = value;
    else
        throw BuilderError("unknown name " + name);
}

void PackageBuilder::invoke(const std::string& name) {
    if (name != "Build") throw BuilderError("unknown name " + name);
    Build();
}

void PackageBuilder::Build() {
    namespace fs = std::filesystem;
    const std::optional<std::string> program = readBytes(stub);
    if (!program) throw BuilderError("cannot read the screen-saver program " + stub);
    const std::optional<std::string> movie = readBytes(Movie);
    if (!movie) throw BuilderError("cannot read the movie " + Movie);

    saverstub::PackageFields package;
    package.ReadMeText = readPackageText(ReadMe, "read-me");
    package.AboutText = readPackageText(About, "About");
    package.movie = *movie;
    std::string data;
    try {
        data = saverstub::writePackage(package);
    } catch (const std::length_error& e) {
        throw BuilderError(e.what());
    }

    // Written beside the target first, so a failed build never leaves half a screen saver.
    if (ScreenSaver.empty()) throw BuilderError("cannot write the screen saver " + ScreenSaver);
    const std::string partial = ScreenSaver + ".part";
    bool written = false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << *program << data;
        out.close();
        written = out.good();
    }
    std::error_code error;
    if (written) {
        const fs::perms perms = fs::status(stub, error).permissions();
        fs::permissions(partial, perms | fs::perms::owner_all, error);
        fs::rename(partial, ScreenSaver, error);
        written = !error;
    }
    if (!written) {
        fs::remove(partial, error);
        throw BuilderError("cannot write the screen saver " + ScreenSaver);
    }
}

std::string saverstubProgram() {
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {here + "/saverstub", here + "/../saverstub/saverstub"})
        if (QFileInfo(candidate).isFile()) return localpath(QDir::cleanPath(candidate));
    return localpath(here + "/saverstub");
}

}  // namespace platform
