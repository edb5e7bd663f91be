#pragma once
// The browser refuses to run the movie player on pages opened from files, so the shell offers
// its pages over HTTP: a small server of its own, started on first use, that answers only on the
// loopback address and only for the folders it has been given (a page's folder, the templates,
// the documentation, or some folders of the system folder for a help page).
//
// Who may ask: every address begins with a random ticket, good for one request, which the server
// trades for a cookie that a page's scripts cannot read (HttpOnly) and that no other site's
// requests carry (SameSite=Strict), then leads the browser on to the same address without it.
// The browser is never given the ticket on its command line, which every account of the machine
// can read: it gets a page of the user's own (mode 0600, in a folder only the user may enter, in
// their runtime folder or else the temporary folder) that leads to the ticket's address and is
// removed once the ticket is used. What the server answers is of no use to a page of another
// origin: such a page may not show it in a frame (frame-ancestors, X-Frame-Options), load it as
// a script, picture or anything else (Cross-Origin-Resource-Policy), nor ask for it at all (a
// request that the browser says comes from another origin, by its fetch metadata or its Origin,
// is refused, but for a ticket's first visit, which comes from the user's own page); nothing is
// sniffed into another type than the one named.
//
// What another program of this host can do, whatever account it runs as, with pages of its own
// server on 127.0.0.1 in the user's browser: cookies ignore ports, so its pages' requests carry
// our cookie and its pages may set cookies of the same name (any cookie of ours with the token
// lets a request in, so a false one beside it shuts nobody out); it can connect, send any bytes
// and hold a few connections; it can fill the browser's cookies until ours is pushed out or the
// headers grow past the cap, so that our pages answer 404 or 431 until they are opened again
// from the program. It cannot read a ticket or the token, nor have the browser hand it anything
// the server offers, nor show our pages in a frame of its own. A program of the user's own
// account can read the user's files and the browser's cookies anyway; the server does not try to
// keep it out.
//
// Pages come from projects that others send: what the server offers of a page's folder is the
// page, the movie or script it shows, the pictures that effect's own data names and the player
// beside it, worked out when the page is offered, never a file whose name begins with a dot nor
// one that the page's text alone names (a text that effect data fills in); and every answer
// carries a content security policy that lets a page connect to nothing but this server, so a
// script in a page cannot fetch anything from elsewhere.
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
    // The address to give the browser for `file` (file-system bytes, '/'-separated, relative to
    // `folder`). From then on the server offers, when `only` is empty, `file` and the other pages
    // asked for in that folder, the effect each shows (`shows`, a file of the page's folder, or
    // else the movie or script whose generated page it is: its name with ".swf" or ".js" for
    // ".html"), the pictures named in those effects' data (as they are now: asked again, a page
    // is looked at again) and the folder's "player" folder; when `only` names some of the
    // folder's folders, every file under those alone. Anything else there is answered as if it
    // did not exist. Nothing when the server cannot run.
    virtual std::optional<std::string> address(const std::string& folder, const std::string& file,
                                               const std::vector<std::string>& only = {},
                                               const std::string& shows = {}) = 0;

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
    // Connections kept open at once. A further one pushes out, of those that have sent no
    // request with the cookie or a ticket, the one idle longest; only when every connection has,
    // the one of those idle longest (a reader too slow to take its answer).
    static constexpr std::size_t maxConnections = 32;
    // How long a connection may go without the client's progress (a request received, or part
    // of an answer taken) before it is dropped.
    static constexpr int defaultIdleMs = 5000;
    // Tickets handed out and not yet used that are kept; an older one is forgotten, and the page
    // that leads to it removed.
    static constexpr std::size_t maxTickets = 64;

    kvhttppageserver();
    ~kvhttppageserver() override;
    kvhttppageserver(const kvhttppageserver&) = delete;
    kvhttppageserver& operator=(const kvhttppageserver&) = delete;

    // The "file://" address of a page of the user's own that leads the browser to the web
    // address below.
    std::optional<std::string> address(const std::string& folder, const std::string& file,
                                       const std::vector<std::string>& only = {},
                                       const std::string& shows = {}) override;
    // The web address itself ("http://127.0.0.1:<port>/<ticket>/<folder number>/<file>"), for a
    // browser that is handed it some other way than through its command line.
    std::optional<std::string> webAddress(const std::string& folder, const std::string& file,
                                          const std::vector<std::string>& only = {}, const std::string& shows = {});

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

    // A ticket handed out and the page of the user's own that leads to it (none: not written).
    struct Ticket {
        std::string value;
        std::string leadingpage;
    };
    std::string writeLeadingPage(const std::string& target);
    void forget(std::vector<Ticket>::iterator ticket);

    std::unique_ptr<Server> server;
    std::vector<Folder> folders;
    std::vector<Ticket> tickets;
    // The folder of the leading pages (file-system bytes), made on first use; removed with the server.
    std::string leadingfolder;
    unsigned leadingpages = 0;
    std::string secret;
    unsigned short listening = 0;
    int idleMs = defaultIdleMs;
    bool failed = false;
};
