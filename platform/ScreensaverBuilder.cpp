#include "platform/ScreensaverBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/FileNameBytes.h"
#include "platform/Latin1.h"

namespace platform {

namespace {

BuilderFactory& factory() {
    static BuilderFactory f;
    return f;
}

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint32_t length32(const std::string& part, std::uint32_t limit) {
    if (part.size() > limit) throw BuilderError("a part of the package is larger than its length field can hold");
    return static_cast<std::uint32_t>(part.size());
}

void putString(std::string& out, const std::string& text) {
    put32(out, length32(text, INT32_MAX));
    out += text;
}

void putBlob(std::string& out, const std::string& bytes) {
    put32(out, length32(bytes, UINT32_MAX));
    out += bytes;
}

// The whole file, or no text when it cannot be read (an empty path included).
std::string readText(const std::string& path) {
    if (path.empty()) return {};
    QFile file(qpath(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

}  // namespace

std::unique_ptr<ScreensaverBuilder> createScreensaverBuilder(QWidget* host, const std::string& progId) {
    if (factory()) return factory()(host, progId);
    if (progId != builderProgId) throw BuilderError("no builder is registered as " + progId);
    return std::make_unique<PackageBuilder>(saverstubProgram());
}

void setScreensaverBuilderFactory(BuilderFactory f) { factory() = std::move(f); }

std::string packageBytes(const ScreensaverPackage& p) {
    std::string out;
    out.reserve(64 + p.readMe.size() + p.about.size() + p.picture.size() + p.movie.size());
    put32(out, 0);
    for (const std::string& caption : p.captions) putString(out, caption);
    put32(out, static_cast<std::uint32_t>(p.watermarkLeft));
    put32(out, static_cast<std::uint32_t>(p.watermarkTop));
    putString(out, p.readMe);
    putString(out, p.about);
    putBlob(out, p.picture);
    putBlob(out, p.movie);
    return out;
}

PackageBuilder::PackageBuilder(std::string stubProgram) : stub(std::move(stubProgram)) {}

void PackageBuilder::setProperty(const std::string& name, const std::string& value) {
    if (name == "ScreenSaver") ScreenSaver = value;
    else if (name == "ReadMe") ReadMe = value;
    else if (name == "About") About = value;
    else if (name == "Movie") Movie = value;
    else throw BuilderError("unknown name " + name);
}

void PackageBuilder::invoke(const std::string& name) {
    if (name != "Build") throw BuilderError("unknown name " + name);
    Build();
}

void PackageBuilder::Build() {
    QFile program(qpath(stub));
    if (!program.open(QIODevice::ReadOnly)) throw BuilderError("cannot read the screen-saver program " + stub);
    QFile movie(qpath(Movie));
    if (Movie.empty() || !movie.open(QIODevice::ReadOnly)) throw BuilderError("cannot read the movie " + Movie);

    ScreensaverPackage package;
    package.readMe = readText(ReadMe);
    package.about = readText(About);
    const QByteArray movieBytes = movie.readAll();
    package.movie.assign(movieBytes.constData(), static_cast<size_t>(movieBytes.size()));
    const std::string data = packageBytes(package);

    // Written beside the target first, so a failed build never leaves half a screen saver.
    const QString target = qpath(ScreenSaver);
    const QString partial = target + ".part";
    QFile out(partial);
    if (ScreenSaver.empty() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw BuilderError("cannot write the screen saver " + ScreenSaver);
    bool written = out.write(program.readAll()) == program.size();
    written = written && out.write(data.data(), static_cast<qint64>(data.size())) == static_cast<qint64>(data.size());
    out.close();
    out.setPermissions(program.permissions() | QFile::ExeOwner | QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(target);
    if (!written || !QFile::rename(partial, target)) {
        QFile::remove(partial);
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
