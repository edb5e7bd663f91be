/*
 * Runs the font converter as a child process, waits for it and turns how it ended into an Outcome.
 * A process-wide pointer lets an installed converter stand in for ProcessFontConverter. Paths go
 * to the process decoded from file-system bytes, while messages name the program through
 * codepage::fromFileName.
 */
#include "platform/FontConverter.h"

#include <QFile>
#include <QProcess>

#include "flash/util/FileNameText.h"
#include "qtconvert/Latin1.h"

namespace platform {

namespace {

// Paths are the file system's own bytes, as the file field stores them.
QString path(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

// Installed by setFontConverter and not owned; null selects the static ProcessFontConverter.
FontConverter* installed = nullptr;

}  // namespace

std::string FontConverter::programName() {
#ifdef Q_OS_WIN
    return "ttf2fft.exe";
#else
    return "ttf2fft";
#endif
}

FontConverter::Outcome ProcessFontConverter::convert(const std::string& program, const std::string& font,
                                                     const std::string& folder) {
    Outcome outcome;
    QProcess process;
    process.setProgram(path(program));
    process.setArguments({path(font)});
    process.setWorkingDirectory(path(folder));
    // Nobody reads what it prints; a full pipe must not stall it.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // NotOpen opens no channel to the child, since both of its outputs go to the null device.
    process.start(QIODevice::NotOpen);
    // -1 waits without a time limit; when the start fails, started stays false.
    if (!process.waitForStarted(-1)) {
        outcome.message = "The font converter " + codepage::fromFileName(program) +
                          " could not be started: " + latin1(process.errorString()) + ".";
        return outcome;
    }
    outcome.started = true;
    // Its result is not checked; exitStatus tells a crash apart from a normal end.
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit) {
        outcome.message = "The font converter " + codepage::fromFileName(program) + " ended abnormally.";
    } else if (process.exitCode() != 0) {
        outcome.message = "The font converter " + codepage::fromFileName(program) + " reported an error (exit code " +
                          std::to_string(process.exitCode()) + ").";
    } else {
        outcome.succeeded = true;
    }
    return outcome;
}

FontConverter& fontConverter() {
    static ProcessFontConverter real;
    return installed != nullptr ? *installed : real;
}

void setFontConverter(FontConverter* replacement) { installed = replacement; }

}  // namespace platform
