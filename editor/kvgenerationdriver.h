#pragma once
// The editor hands the effect data of "Create Applet" to a generation driver, which answers
// like a server: CR LF-separated lines of a status code, a status message, a checksum and the
// generator log. The driver behind it is the program's (or a test's) choice.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class kvmainobject;

// [name, value] pairs of one request; the editor sends one, "data" = the effect data.
using kvrequestpairs = std::vector<std::pair<std::string, std::string>>;

// What a generation needs besides the effect data: the project's folders and type, and the
// main object (brief message window, browser, screen saver).
struct kvgenerationcontext {
    std::string systemfolder;
    std::string templatefolder;
    std::string workfolder;
    std::string applettype;
    kvmainobject* daddy = nullptr;
};

class kvgenerationdriver {
public:
    virtual ~kvgenerationdriver() = default;
    // The answer text, or nothing when there is no answer. The target address is empty.
    virtual std::optional<std::string> postCtrlDB(const kvgenerationcontext& context, const std::string& target,
                                                  const kvrequestpairs& pairs) = 0;
};

// A driver's answer as the editor reads it.
struct kvgenerationanswer {
    bool ok = false;      // line 0 is "0"
    std::string message;  // line 1
    std::string log;      // the "log" lines from line 3 on, without "log ", each + CR LF
    std::vector<std::string> lines;

    // Nothing for an answer of fewer than two lines.
    static std::optional<kvgenerationanswer> read(std::string_view answer);
    // What the status line shows.
    std::string status() const { return ok ? message : "Server error : " + message; }
};

// The driver the program installs: runs the generator in this process, writes the page, has the
// main object open it and build the screen saver, and answers as a generation server would.
// One generation at a time, on the calling (user-interface) thread.
class kvlocalgenerationdriver : public kvgenerationdriver {
public:
    std::optional<std::string> postCtrlDB(const kvgenerationcontext& context, const std::string& target,
                                          const kvrequestpairs& pairs) override;
};
