#pragma once
// The browser refuses to run the movie player on pages opened from files, so the shell offers
// its pages over HTTP: a small server of its own, started on first use, that answers only on the
// loopback address and only for the folders it has been given (a page's folder, the templates,
// the documentation, or some folders of the system folder for a help page). Every address the
// browser is given begins with a random ticket, good for one request, which the server trades
// for a cookie that a page's scripts cannot read (HttpOnly) and that no other site's requests
// carry (SameSite=Strict), and redirects to the same address without it: another local program
// cannot guess an address, and a page cannot hand its own on.
//
// Pages come from projects that others send: what the server offers of a page's folder is the
// page, the movie or script it embeds, the pictures that effect's own data names and the
// player beside it, worked out when the page is offered, never a file whose name begins with a
// dot; and every answer carries a content security policy that lets a page connect to nothing
// but this server, so a script in a page cannot fetch anything from elsewhere.
// Requests are small and bounded, a connection holds at most one answer unsent, idle
// connections are dropped and only a few are kept open, so that another local program cannot
// take the memory or the file descriptors of velumo.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the shell asks of a page server; tests put a scripted one in place (setServer).
class kvpageserver {
public:
    virtual ~kvpageserver() = default;
    // The web address of `file` (file-system bytes, '/'-separated, relative to `folder`). From then on the server
    // offers, when `only` is empty, `file` and the other pages asked for in that folder, the
    // movies and scripts they embed, the pictures named in those effects' data (as they are
    // now: asked again, a page is looked at again) and the folder's "player" folder; when `only`
    // names some of the folder's folders, every file under those alone. Anything else there is
    // answered as if it did not exist. Nothing when the server cannot run.
    virtual std::optional<std::string> address(const std::string& folder, const std::string& file,
                                               const std::vector<std::string>& only = {}) = 0;

    // A server that replaces every program's own while it is set (nullptr: none).
    static void setServer(kvpageserver* server);
    static kvpageserver* scripted();
};

// The real one: GET and HEAD of regular files only, no listings, nothing outside its folders
// (no "..", no encoded separators, no symbolic link that leads out), only for the host names
// 127.0.0.1 and localhost with its port (a page of another site that a name server points at
// this machine gets nothing).
class kvhttppageserver : public kvpageserver {
public:
    // A request's line and headers together; a request that carries a body is refused.
    static constexpr std::size_t maxRequestHead = 8192;
    // Connections kept open at once. A further one pushes out, of those that have sent no
    // request with the cookie or a ticket, the one idle longest; only when every connection has,
    // the one of those idle longest (a reader too slow to take its answer).
    static constexpr std::size_t maxConnections = 32;
    // How long a connection may go without the client's progress (a request received, or part
    // of an answer taken) before it is dropped.
    static constexpr int defaultIdleMs = 5000;
    // Tickets handed out and not yet used that are kept; an older one is forgotten.
    static constexpr std::size_t maxTickets = 64;

    kvhttppageserver();
    ~kvhttppageserver() override;
    kvhttppageserver(const kvhttppageserver&) = delete;
    kvhttppageserver& operator=(const kvhttppageserver&) = delete;

    std::optional<std::string> address(const std::string& folder, const std::string& file,
                                       const std::vector<std::string>& only = {}) override;

    // Port, the cookie's name and its value (the token) once started (port 0 before).
    unsigned short port() const { return listening; }
    const std::string& token() const { return secret; }
    std::string cookieName() const;
    // Connections open now.
    std::size_t connections() const;
    void setIdleTimeout(int ms) { idleMs = ms; }

    // The content type a file is served with, by its extension.
    static const char* contentType(const std::string& path);

private:
    class Server;
    class Connection;
    bool start();

    // A page asked for and the files it offers besides itself (file-system bytes, relative to
    // the folder).
    struct Page {
        std::string name;
        std::vector<std::string> files;
    };
    // A served folder, the names of its folders it offers (none: pages) and the pages asked for.
    struct Folder {
        std::string path;
        std::vector<std::string> only;
        std::vector<Page> pages;
    };

    std::unique_ptr<Server> server;
    std::vector<Folder> folders;
    std::vector<std::string> tickets;
    std::string secret;
    unsigned short listening = 0;
    int idleMs = defaultIdleMs;
    bool failed = false;
};
