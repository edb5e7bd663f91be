#include "editor/kvutiloffline.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QSysInfo>

#include <iostream>

#include <chrono>
#include <cstring>
#include <thread>

#ifndef Q_OS_WIN
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_WIN
class DetachedProcess : public kvprocess {
public:
    explicit DetachedProcess(qint64 pid) : pid(pid) {}
    void kill() override {}
    long long processId() const override { return pid; }

private:
    qint64 pid;
};

// Starts detached: a browser must outlive its handle and the program's exit.
class SystemLauncher : public kvlauncher {
public:
    std::unique_ptr<kvprocess> start(const std::vector<std::string>& argv, std::string& error) override {
        if (argv.empty()) {
            error = "No program to run";
            return nullptr;
        }
        QProcess process;
        process.setProgram(qpath(argv[0]));
        QStringList arguments;
        for (std::size_t i = 1; i < argv.size(); ++i) arguments << qpath(argv[i]);
        process.setArguments(arguments);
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
#else
// A child that is never waited for once it runs on: its process id stays reserved (as a zombie
// after its end) until this program ends, so ending it later can never hit an unrelated
// process that got the same id. A child that already ended was reaped and is not ended again.
class ChildProcess : public kvprocess {
public:
    ChildProcess(pid_t pid, bool ended) : pid(pid), ended(ended) {}
    void kill() override {
        if (!ended) ::kill(pid, SIGKILL);
    }
    long long processId() const override { return pid; }

private:
    pid_t pid;
    bool ended;
};

std::string commandText(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& a : argv) text += (text.empty() ? "" : " ") + a;
    return text;
}

// Starts the program as a child and waits a moment for it: an opener such as xdg-open hands the
// document on and ends at once, and its exit status is the only sign that no program could take
// the document. A program still running after the moment (a browser itself) has started well.
class SystemLauncher : public kvlauncher {
public:
    static constexpr int waitmilliseconds = 1000;

    std::unique_ptr<kvprocess> start(const std::vector<std::string>& argv, std::string& error) override {
        if (argv.empty()) {
            error = "No program to run";
            return nullptr;
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // Nobody reads the child's output, and it must not mix with our own diagnostics.
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int failed = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (failed != 0) {
            error = "Cannot run program \"" + argv[0] + "\": " + std::strerror(failed);
            return nullptr;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitmilliseconds);
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::make_unique<ChildProcess>(pid, true);
                error = "The command \"" + commandText(argv) + "\" failed (" +
                        (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                           : "signal " + std::to_string(WTERMSIG(status))) +
                        ")";
                return nullptr;
            }
            if (done < 0 || std::chrono::steady_clock::now() >= deadline)
                return std::make_unique<ChildProcess>(pid, done < 0);
            // The windows keep being drawn meanwhile; what the user does waits.
            if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
};
#endif

kvlauncher* installed = nullptr;

}  // namespace

std::vector<std::string> kvutiloffline::buildCommand(const std::vector<std::string>& command, bool usedefault,
                                                     std::string_view osName) {
    if (!usedefault) return command;
    const std::string document = command.size() > 1 ? command[1] : std::string();
    if (osName.starts_with("Windows")) {
        if (osName.find('9') != std::string_view::npos) return {"command.com", "/c", "start", "\"" + document + "\""};
        // "start" takes its first quoted element as a window title, hence the empty one.
        return {"cmd.exe", "/c", "start", "\"\"", "\"" + document + "\""};
    }
    return {"xdg-open", document};
}

std::optional<std::string> kvutiloffline::windowsCommandLine(const std::vector<std::string>& elements) {
    std::string line;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::string& e = elements[i];
        if (i > 0) line += ' ';
        const bool blank = e.find_first_of(" \t") != std::string::npos;
        if (!blank) {
            line += e;
        } else if (e.front() == '"') {
            if (e.size() < 2 || e.back() != '"') return std::nullopt;
            line += e;
        } else {
            line += '"' + e + '"';
        }
    }
    return line;
}

std::string kvutiloffline::currentOsName() {
#ifdef Q_OS_WIN
    return "Windows " + QSysInfo::productVersion().toStdString();
#else
    return QSysInfo::kernelType().toStdString();
#endif
}

kvlauncher& kvutiloffline::launcher() {
    static SystemLauncher real;
    return installed != nullptr ? *installed : real;
}

void kvutiloffline::setLauncher(kvlauncher* replacement) { installed = replacement; }

std::unique_ptr<kvprocess> kvutiloffline::executeApplication(const std::vector<std::string>& command, bool usedefault) {
    return executeApplication(command, usedefault, currentOsName(), launcher());
}

std::unique_ptr<kvprocess> kvutiloffline::executeApplication(const std::vector<std::string>& command, bool usedefault,
                                                             std::string_view osName, kvlauncher& starter) {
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
    if (!process) std::cout << error << std::endl;
    return process;
}
