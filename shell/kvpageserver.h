#pragma once
// The browser refuses to run the movie player on pages opened from files, so the shell offers
// its pages over HTTP: a small server of its own, started on first use, that answers only on the
// loopback address and only for the folders it has been given (a page's folder, the templates,
// the documentation). Every address begins with a random token, so another local program cannot
// guess one.

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAbstractHttpServer;

// What the shell asks of a page server; tests put a scripted one in place (setServer).
class kvpageserver {
public:
    virtual ~kvpageserver() = default;
    // The web address of `file` ('/'-separated, relative to `folder`); from then on the server
    // offers every regular file under `folder`. Nothing when the server cannot run.
    virtual std::optional<std::string> address(const std::string& folder, const std::string& file) = 0;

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

    std::optional<std::string> address(const std::string& folder, const std::string& file) override;

    // Port and token once started (port 0 before).
    unsigned short port() const { return listening; }
    const std::string& token() const { return secret; }

    // The content type a file is served with, by its extension.
    static const char* contentType(const std::string& path);

private:
    class Server;
    bool start();

    std::unique_ptr<Server> server;
    std::vector<std::string> folders;
    std::string secret;
    unsigned short listening = 0;
    bool failed = false;
};
