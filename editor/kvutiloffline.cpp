#include "editor/kvutiloffline.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"

#include <QCoreApplication>
#include <QProcess>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>
#include <utility>

#ifndef Q_OS_WIN
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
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
// The child's output goes to an unnamed file, so its last line can say why it ended; nothing
// but the file system holds it, and it goes with the child.
int outputFile() {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp && *tmp ? tmp : "/tmp";
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = folder + "/velumo-outXXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

// The last line that is not blank of what the child printed (its last few kilobytes).
std::string lastLine(int fd) {
    if (fd < 0) return {};
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size <= 0) return {};
    const off_t from = size > 4096 ? size - 4096 : 0;
    std::string text(static_cast<std::size_t>(size - from), '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), from);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return {};
    const std::size_t start = text.find_last_of("\r\n", end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

std::string commandText(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& a : argv) text += (text.empty() ? "" : " ") + a;
    return text;
}

// How a child ended, as the failure line says it.
std::string endText(const std::vector<std::string>& argv, int status, int output) {
    std::string text = "The command \"" + commandText(argv) + "\" failed (" +
                       (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                          : "signal " + std::to_string(WTERMSIG(status))) +
                       ")";
    const std::string said = lastLine(output);
    if (!said.empty()) text += ": " + said;
    return text;
}

bool failedEnd(int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); }

// One started child as the watcher sees it.
struct WatchedChild {
    WatchedChild(pid_t pid, std::vector<std::string> argv, int output)
        : pid(pid), argv(std::move(argv)), output(output) {}
    ~WatchedChild() {
        stopWatching();
        closeOutput();
    }
    WatchedChild(const WatchedChild&) = delete;
    WatchedChild& operator=(const WatchedChild&) = delete;

    pid_t pid;
    std::vector<std::string> argv;
    int output;  // what it printed; closed once it has ended
    bool ended = false;
    // The handle that asks for its failure, or none once the handle is gone: then the report
    // it left behind is called.
    kvprocess* handle = nullptr;
    std::function<void(const std::string&)> report;
    // Readable once the child has ended, so the event loop wakes for its end; none where the
    // system cannot say so, and then the watcher looks now and then.
    int endfd = -1;
    QPointer<QSocketNotifier> endnotifier;

    void closeOutput() {
        if (output >= 0) ::close(output);
        output = -1;
    }
    void stopWatching() {
        if (endnotifier) {
            endnotifier->setEnabled(false);
            // It may be the sender of the signal being handled.
            endnotifier->deleteLater();
        }
        endnotifier = nullptr;
        if (endfd >= 0) ::close(endfd);
        endfd = -1;
    }
};

// Every child is watched from its start until it ends, however long that takes (an opener
// refusing to run as root may take most of a minute on a busy machine) and whether or not its
// handle is still held, without the program waiting for it: so each is reaped and no zombie stays
// behind, and a failure reaches whoever asked for it whenever it comes, from the event loop.
class ChildWatcher {
public:
    static ChildWatcher& instance() {
        static ChildWatcher watcher;
        return watcher;
    }
    void add(const std::shared_ptr<WatchedChild>& child) {
        children.push_back(child);
        // Without an event loop nothing is watched; the handle still ends and reaps its child.
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) return;
#ifdef SYS_pidfd_open
        const int endfd = static_cast<int>(::syscall(SYS_pidfd_open, child->pid, 0));
        if (endfd >= 0) {
            child->endfd = endfd;
            child->endnotifier = new QSocketNotifier(endfd, QSocketNotifier::Read, application);
            QObject::connect(child->endnotifier, &QSocketNotifier::activated, [this] { look(); });
            return;
        }
#endif
        if (!timer) {
            timer = new QTimer(application);
            timer->setInterval(100);
            QObject::connect(timer, &QTimer::timeout, [this] { look(); });
        }
        timer->start();
    }
    void remove(const std::shared_ptr<WatchedChild>& child) {
        child->stopWatching();
        std::erase(children, child);
    }

private:
    void look() {
        std::vector<std::pair<std::function<void(const std::string&)>, std::string> > reports;
        for (auto it = children.begin(); it != children.end();) {
            WatchedChild& c = **it;
            int status = 0;
            const pid_t done = ::waitpid(c.pid, &status, WNOHANG);
            if (done == 0) {
                ++it;
                continue;
            }
            c.ended = true;
            c.stopWatching();
            if (done == c.pid && failedEnd(status)) {
                const std::string text = endText(c.argv, status, c.output);
                std::cout << text << std::endl;
                auto report = c.handle ? c.handle->onfailure : c.report;
                if (report) reports.emplace_back(std::move(report), text);
            }
            c.closeOutput();
            it = children.erase(it);
        }
        if (timer && std::none_of(children.begin(), children.end(), [](const auto& c) { return c->endfd < 0; }))
            timer->stop();
        // A report may open a modal box whose event loop comes back here, or drop handles:
        // the list is settled before any of them runs.
        for (auto& [report, text] : reports) report(text);
    }

    std::vector<std::shared_ptr<WatchedChild> > children;
    QPointer<QTimer> timer;
};

// A child that is not reaped behind its owner's back: its process id stays reserved (as a
// zombie after its end) until the watcher or `kill` reaps it, so ending it later can never hit
// an unrelated process that got the same id. A child that ended was reaped and is not ended
// again.
class ChildProcess : public kvprocess {
public:
    ChildProcess(pid_t pid, std::vector<std::string> argv, int output)
        : child(std::make_shared<WatchedChild>(pid, std::move(argv), output)) {
        child->handle = this;
        ChildWatcher::instance().add(child);
    }
    ~ChildProcess() override {
        child->handle = nullptr;
        child->report = std::move(onfailure);
    }
    void kill() override {
        if (child->ended) return;
        // One that has ended by itself is no longer running: the watcher reaps it and reports
        // how it ended.
        siginfo_t info{};
        if (QCoreApplication::instance() &&
            ::waitid(P_PID, static_cast<id_t>(child->pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child->pid)
            return;
        // Ended on purpose: that is no failure to report.
        ChildWatcher::instance().remove(child);
        child->closeOutput();
        ::kill(child->pid, SIGTERM);
        if (reapWithin(std::chrono::milliseconds(termwaitmilliseconds))) return;
        ::kill(child->pid, SIGKILL);
        if (reapWithin(std::chrono::milliseconds(termwaitmilliseconds))) return;
        // Not gone yet (stuck in the kernel): the watcher reaps it once it is.
        onfailure = nullptr;
        ChildWatcher::instance().add(child);
    }
    long long processId() const override { return child->pid; }

    static constexpr int termwaitmilliseconds = 3000;

private:
    bool reapWithin(std::chrono::milliseconds wait) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(child->pid, &status, WNOHANG);
            if (done == child->pid || done < 0) {
                child->ended = true;
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    std::shared_ptr<WatchedChild> child;
};

// Starts the program as a child and returns at once: the program is not waited for. An opener
// such as xdg-open hands the document on and ends; its exit status is the only sign that no
// program could take the document, and the watcher reports it when it comes.
class SystemLauncher : public kvlauncher {
public:
    std::unique_ptr<kvprocess> start(const std::vector<std::string>& argv, std::string& error) override {
        if (argv.empty()) {
            error = "No program to run";
            return nullptr;
        }
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // The child's output must not mix with our own diagnostics; it is kept to say why it failed.
        const int output = outputFile();
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        if (output >= 0) {
            posix_spawn_file_actions_adddup2(&files, output, 1);
            posix_spawn_file_actions_adddup2(&files, output, 2);
        } else {
            posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        }
        pid_t pid = 0;
        const int failed = posix_spawnp(&pid, args[0], &files, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        if (failed != 0) {
            if (output >= 0) ::close(output);
            error = "Cannot run program \"" + argv[0] + "\": " + std::strerror(failed);
            return nullptr;
        }
        return std::make_unique<ChildProcess>(pid, argv, output);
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

std::unique_ptr<kvprocess> kvutiloffline::executeApplication(const std::vector<std::string>& command, bool usedefault,
                                                             std::string* failure) {
    return executeApplication(command, usedefault, currentOsName(), launcher(), failure);
}

std::unique_ptr<kvprocess> kvutiloffline::executeApplication(const std::vector<std::string>& command, bool usedefault,
                                                             std::string_view osName, kvlauncher& starter,
                                                             std::string* failure) {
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
    if (!process && failure) *failure = error;
    return process;
}
