#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A started child process; the owner may end it later.
class kvprocess {
public:
    virtual ~kvprocess() = default;
    // Ends the process as a desktop does: asks it to end (so a browser keeps its session
    // clean), and ends it forcibly when it has not ended after a short wait.
    virtual void kill() = 0;
    virtual long long processId() const = 0;
    // Set by the owner right after the start: called once, from the event loop, when the
    // process ends with a failure, however long after its start (a browser or opener that
    // refuses to run after a while); the text says how it ended and what it last printed. A
    // process ended by `kill` reports nothing. The process is watched and reaped even after its
    // handle is gone, and the report then still comes: it must not rely on the handle's owner
    // being alive.
    std::function<void(const std::string&)> onfailure;
};

// Starts programs from an argument vector, never through a shell, so no character of a
// document name can change what runs. Tests install a scripted one.
class kvlauncher {
public:
    virtual ~kvlauncher() = default;
    // Element 0 is the program, the rest its arguments. On failure: no process, and
    // `error` says why.
    virtual std::unique_ptr<kvprocess> start(const std::vector<std::string>& argv, std::string& error) = 0;
};

// The program launcher: opens a document with a given program or with the system's
// default program for it.
class kvutiloffline {
public:
    kvutiloffline() = delete;

    // command = {program, document}. Starts it and returns at once, without waiting for it. A
    // failure to start is printed as one line on standard output and gives no process; `error`,
    // when given, receives the line printed. A started program that ends with a failure (an
    // opener that could not hand the document on ends so at once) is printed so when it ends,
    // and reported through the process's `onfailure`.
    static std::unique_ptr<kvprocess> executeApplication(const std::vector<std::string>& command, bool usedefault,
                                                         std::string* error = nullptr);
    static std::unique_ptr<kvprocess> executeApplication(const std::vector<std::string>& command, bool usedefault,
                                                         std::string_view osName, kvlauncher& launcher,
                                                         std::string* error = nullptr);

    // The argument vector to start. With `usedefault` the given program is replaced: on
    // Windows by the command interpreter's "start", elsewhere by "xdg-open".
    static std::vector<std::string> buildCommand(const std::vector<std::string>& command, bool usedefault,
                                                 std::string_view osName);
    // The Windows command line for an argument vector: elements joined by blanks, an element
    // holding a blank or tab quoted unless it already begins with a quote. No text when such
    // a pre-quoted element does not also end with a quote.
    static std::optional<std::string> windowsCommandLine(const std::vector<std::string>& elements);

    static std::string currentOsName();
    static kvlauncher& launcher();
    // Installs a launcher (not owned); nullptr returns to the real one.
    static void setLauncher(kvlauncher* replacement);
};
