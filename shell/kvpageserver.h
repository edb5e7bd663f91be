#pragma once
// The browser refuses to run the movie player on pages opened from files, so the shell offers
// its pages over HTTP: a small server of its own, started on first use, that answers only on the
// loopback address and only for the folders it has been given (a page's folder, the templates,
// the documentation, or some folders of the system folder for a help page). Every address begins
// with a random token, so another local program cannot guess one.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractHttpServer;

// What the shell asks of a page server; tests put a scripted one in place (setServer).
class kvpageserver {
public:
    virtual ~kvpageserver() = default;
    // The web address of `file` (file-system bytes, '/'-separated, relative to `folder`); from then on the server
    // offers every regular file under `folder`, or, when `only` names some of its folders, the
    // files under those alone (anything else there is answered as if it did not exist). Nothing
    // when the server cannot run.
    virtual std::optional<std::string> address(const std::string& folder, const std::string& file,
                                               const std::vector<std::string>& only = {}) = 0;

    // A server that replaces every program's own while it is set (nullptr: none).
    static void setServer(kvpageserver* server);
    static kvpageserver* scripted();
};

// The real one: GET and HEAD of regular files only, no listings, nothing outside its folders
// (no "..", no encoded separators, no symbolic link that leads out).
class kvhttppageserver : public kvpageserver {
public:
    kvhttppageserver();
    ~kvhttppageserver() override;
    kvhttppageserver(const kvhttppageserver&) = delete;
    kvhttppageserver& operator=(const kvhttppageserver&) = delete;

    std::optional<std::string> address(const std::string& folder, const std::string& file,
                                       const std::vector<std::string>& only = {}) override;

    // Port and token once started (port 0 before).
    unsigned short port() const { return listening; }
    const std::string& token() const { return secret; }

    // The content type a file is served with, by its extension.
    static const char* contentType(const std::string& path);

private:
    class Server;
    bool start();

    // A served folder and the names of its folders it offers (none: everything under it).
    struct Folder {
        std::string path;
        std::vector<std::string> only;
        bool operator==(const Folder&) const = default;
    };

    std::unique_ptr<Server> server;
    std::vector<Folder> folders;
    std::string secret;
    unsigned short listening = 0;
    bool failed = false;
};
