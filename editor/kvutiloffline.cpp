#include "editor/kvutiloffline.h"
#include "platform/Latin1.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QSysInfo>

#include <iostream>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/types.h>
#endif

namespace {

class DetachedProcess : public kvprocess {
public:
    explicit DetachedProcess(qint64 pid) : pid(pid) {}
    void kill() override
    {
#ifndef Q_OS_WIN
        if (pid > 0)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
#endif
    }
    long long processId() const override { return pid; }

private:
    qint64 pid;
};

// Starts detached: a browser must outlive its handle (the shell drops the handle of the
// previous browser when it is set to keep it open) and the program's exit.
class QProcessLauncher : public kvlauncher {
public:
    std::unique_ptr<kvprocess> start(const std::vector<std::string>& argv, std::string& error) override
    {
        if (argv.empty()) {
            error = "No program to run";
            return nullptr;
        }
        QProcess process;
        process.setProgram(qtext(argv[0]));
        QStringList arguments;
        for (std::size_t i = 1; i < argv.size(); ++i)
            arguments << qtext(argv[i]);
        process.setArguments(arguments);
        // Nobody reads the child's output, and it must not mix with our own diagnostics.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!process.startDetached(&pid)) {
            error = "Cannot run program \"" + argv[0] + "\": " + latin1(process.errorString());
            return nullptr;
        }
        return std::make_unique<DetachedProcess>(pid);
    }
};

kvlauncher* installed = nullptr;

}  // namespace

std::vector<std::string> kvutiloffline::buildCommand(const std::vector<std::string>& command, bool usedefault,
                                                     std::string_view osName)
{
    if (!usedefault)
        return command;
    const std::string document = command.size() > 1 ? command[1] : std::string();
    if (osName.starts_with("Windows")) {
        if (osName.find('9') != std::string_view::npos)
            return {"command.com", "/c", "start", "\"" + document + "\""};
        // "start" takes its first quoted element as a window title, hence the empty one.
        return {"cmd.exe", "/c", "start", "\"\"", "\"" + document + "\""};
    }
    return {"xdg-open", document};
}

std::optional<std::string> kvutiloffline::windowsCommandLine(const std::vector<std::string>& elements)
{
    std::string line;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::string& e = elements[i];
        if (i > 0)
            line += ' ';
        const bool blank = e.find_first_of(" \t") != std::string::npos;
        if (!blank) {
            line += e;
        } else if (e.front() == '"') {
            if (e.size() < 2 || e.back() != '"')
                return std::nullopt;
            line += e;
        } else {
            line += '"' + e + '"';
        }
    }
    return line;
}

std::string kvutiloffline::currentOsName()
{
#ifdef Q_OS_WIN
    return "Windows " + QSysInfo::productVersion().toStdString();
#else
    return QSysInfo::kernelType().toStdString();
#endif
}

kvlauncher& kvutiloffline::launcher()
{
    static QProcessLauncher real;
    return installed != nullptr ? *installed : real;
}

void kvutiloffline::setLauncher(kvlauncher* replacement)
{
    installed = replacement;
}

std::unique_ptr<kvprocess> kvutiloffline::executeApplication(const std::vector<std::string>& command, bool usedefault)
{
    return executeApplication(command, usedefault, currentOsName(), launcher());
}

std::unique_ptr<kvprocess> kvutiloffline::executeApplication(const std::vector<std::string>& command, bool usedefault,
                                                             std::string_view osName, kvlauncher& starter)
{
    const std::vector<std::string> argv = buildCommand(command, usedefault, osName);
    std::string error;
    std::unique_ptr<kvprocess> process;
    if (argv.empty())
        error = "No program to run";
    else if (usedefault && osName.starts_with("Windows") && command.size() > 1 &&
             command[1].find('"') != std::string::npos)
        // The command interpreter would read a quote in the document as the end of its quoted
        // name and run whatever follows as a command of its own.
        error = "Cannot open \"" + command[1] + "\": the name holds a double quote";
    else if (osName.starts_with("Windows") && !windowsCommandLine(argv))
        error = "Malformed argument: an element that begins with a quote must end with one";
    else
        process = starter.start(argv, error);
    if (!process)
        std::cout << error << std::endl;
    return process;
}
