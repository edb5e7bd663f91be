#include "shell/kvpageserver.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QList>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "editor/model/kvhtmlpage.h"
#include "generator/kveffectdata.h"
#include "generator/kvhtmlescape.h"
#include "qtconvert/FileNameBytes.h"
#include "shell/model/kvhttprequest.h"
#include "shell/model/kvprojectfiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <variant>

namespace {

kvpageserver* replacement = nullptr;

// Pages and the movies and scripts they embed are read whole to see what they offer; one larger
// than this offers nothing beyond itself.
constexpr qint64 kMaxNamingText = 8 * 1024 * 1024;
constexpr qint64 kChunk = 64 * 1024;

// Everything a page may load comes from this server: scripts in the page and javascript: links
// run (the user's own links are theirs to choose), but nothing they read can leave for
// another site. Only a page of this server may show one of its pages in a frame.
constexpr const char* kPolicy =
    "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; form-action 'self'; "
    "base-uri 'self'; frame-ancestors 'self'";

// What every answer says besides its status and body: nothing of it is kept, sniffed into
// another type, shown in another origin's frame or used by another origin's page.
constexpr const char* kAnswerHeaders =
    "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\nX-Frame-Options: SAMEORIGIN"
    "\r\nCross-Origin-Resource-Policy: same-origin";

// A path segment as the client sent it, decoded, or the status for one that could name anything
// but an entry of the folder it is in (403), or that is hidden, its name beginning with a dot
// (404: as if it were not there).
std::variant<QString, int> segment(const QString& encoded) {
    const QByteArray decoded = QByteArray::fromPercentEncoding(encoded.toLatin1());
    if (decoded.isEmpty() || decoded == "." || decoded == ".." || decoded.contains('/') || decoded.contains('\\') ||
        decoded.contains('\0'))
        return 403;
    if (decoded.startsWith('.')) return 404;
    return QFile::decodeName(decoded);
}

const char* reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 431: return "Request Header Fields Too Large";
        case 505: return "HTTP Version Not Supported";
        default: return "Error";
    }
}

std::optional<QByteArray> readSmall(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxNamingText) return std::nullopt;
    return file.readAll();
}

std::string randomHex() {
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toHex().toStdString();
}

// Whether a path begins with a folder's number: "/<digits>/".
bool inAFolder(const QByteArray& path) {
    qsizetype at = 1;
    while (at < path.size() && path[at] >= '0' && path[at] <= '9') ++at;
    return path.startsWith('/') && at > 1 && at < path.size() && path[at] == '/';
}

// A page that sends the browser on to `address` at once, leaving no step of its own in the
// history. The address is given as it goes in a request (visible ASCII); the characters that
// could end the script's string or the attribute go percent-encoded.
std::string leadingPage(const std::string& address) {
    std::string safe;
    for (const char c : address) {
        if (std::string_view("\"'<>\\`").find(c) == std::string_view::npos) {
            safe += c;
        } else {
            static constexpr char hex[] = "0123456789ABCDEF";
            safe += {'%', hex[static_cast<unsigned char>(c) >> 4], hex[static_cast<unsigned char>(c) & 15]};
        }
    }
    const std::string attribute = kvhtmlescape::escaped(safe);
    return "<!DOCTYPE html>\r\n<html><head><script>location.replace(\"" + safe +
           "\")</script><noscript><meta http-equiv=\"refresh\" content=\"0; url=" + attribute +
           "\"></noscript></head></html>\r\n";
}

bool isTicket(const QByteArray& segment) {
    return segment.size() == 32 && std::all_of(segment.begin(), segment.end(),
                                               [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What page `page` (relative to the folder `root`) offers besides itself: the effect it shows
// (`shows`, or else the movie or script whose generated page it is) and the pictures that
// effect's own data names as a generation reads them (bare names in the page's folder). What
// the page's text spells is no business of the server: it holds values of the effect data (a
// page's mode or colour), which a project from someone else sets as it likes. Fonts and texts
// are read by the generation alone, so no page needs them.
std::vector<std::string> offeredBy(const QString& root, const std::string& page, const std::string& shows) {
    static const QStringList pictures{"gif", "jpg", "jpeg"};
    std::vector<std::string> files;
    const auto add = [&files](std::string name) {
        if (std::find(files.begin(), files.end(), name) == files.end()) files.push_back(std::move(name));
    };
    const std::string here = page.substr(0, page.rfind('/') + 1);
    std::vector<std::string> effects;
    if (!shows.empty()) {
        effects.push_back(here + shows);
    } else if (page.ends_with(".html")) {
        const std::string stem = page.substr(0, page.size() - 5);
        for (const char* extension : {".swf", ".js"})
            if (kvhtmlpage::pageName(stem.substr(here.size()) + extension) == page.substr(here.size()))
                effects.push_back(stem + extension);
    }
    for (const std::string& effect : effects) {
        add(effect);
        const std::optional<QByteArray> code = readSmall(root + "/" + qpath(effect));
        if (!code) continue;
        const std::string_view marker =
            effect.ends_with(".js") ? kvprojectfiles::scriptendmarker : kvprojectfiles::flashendmarker;
        const std::optional<std::string> block =
            kveffectdata::embeddedBlock(std::string_view(code->constData(), static_cast<size_t>(code->size())), marker);
        if (!block) continue;
        for (const std::string& file :
             kvprojectfiles::mediaFiles(kvprojectfiles::load(*block), localpath(root) + "/" + here))
            if (pictures.contains(QFileInfo(qpath(file)).suffix().toLower()) &&
                file.find_first_of("/\\") == std::string::npos)
                add(here + file);
    }
    return files;
}

}  // namespace

void kvpageserver::setServer(kvpageserver* server) { replacement = server; }

kvpageserver* kvpageserver::scripted() { return replacement; }

// One client connection: reads one request head at a time (never more than the cap), answers
// it, and sends a file as the socket takes it. The next request is read only once the answer
// before it has gone out whole, so a client that asks and never reads holds one answer here.
class kvhttppageserver::Connection : public QObject {
public:
    Connection(Server& server, QTcpSocket* socket);

    void drop();

    QTcpSocket* socket;
    // The serial of the client's last progress, and whether it has sent a request that the
    // cookie or a ticket let in.
    quint64 progressed = 0;
    bool trusted = false;

private:
    bool answering() const { return body != nullptr; }
    void progress();
    void readRequests();
    void handle(const kvhttprequest& request);
    // The status line and headers of every answer; `more`: further header lines, each after
    // its own CR LF.
    QByteArray answerHead(int status, const char* type, qint64 length, const QByteArray& more = {}) const;
    // A short answer written whole: `text` as the body, else the status's reason.
    void answer(int status, const QByteArray& more = {}, const char* type = "text/plain",
                const std::optional<QByteArray>& text = std::nullopt);
    void sendMore();
    void closeWhenSent();

    Server& server;
    QByteArray in;
    QTimer idle;
    std::unique_ptr<QFile> body;
    // What is left to send of the body: what the headers announced, however the file changes.
    qint64 remaining = 0;
    bool closing = false;
    bool lingering = false;
    bool dropped = false;
};

class kvhttppageserver::Server : public QObject {
public:
    explicit Server(kvhttppageserver& owner) : owner(owner) {
        connect(&listener, &QTcpServer::newConnection, this, &Server::accept);
    }
    ~Server() override {
        // Those dropped before go with this object, their parent.
        const QList<Connection*> all = std::exchange(open, {});
        for (Connection* c : all) {
            c->socket->disconnect();
            delete c;
        }
    }

    struct Resolved {
        Resolved(int status, QString file = {}) : status(status), file(std::move(file)) {}
        int status;
        QString file;
    };
    Resolved resolve(const QStringList& parts) const;
    bool isOwnAuthority(std::string_view authority) const;
    bool hostAllowed(const std::optional<std::string>& host) const;
    bool fromElsewhere(const kvhttprequest& request, bool ticket) const;
    bool spendTicket(const QByteArray& ticket) {
        const auto at = std::find_if(owner.tickets.begin(), owner.tickets.end(),
                                     [&](const Ticket& t) { return t.value == ticket.toStdString(); });
        if (at == owner.tickets.end()) return false;
        owner.forget(at);
        return true;
    }

    // One connection at a time, the rest after the events waiting meanwhile: a request that has
    // arrived on a connection is read (and lets it in) before a burst of others pushes it out.
    void accept() {
        if (accepting) return;
        accepting = true;
        QTimer::singleShot(0, this, &Server::acceptOne);
    }
    void acceptOne() {
        accepting = false;
        if (QTcpSocket* socket = listener.nextPendingConnection()) {
            if (static_cast<std::size_t>(open.size()) >= maxConnections) {
                Connection* oldest = nullptr;
                for (Connection* c : open)
                    if (!oldest ||
                        std::pair(c->trusted, c->progressed) < std::pair(oldest->trusted, oldest->progressed))
                        oldest = c;
                oldest->drop();
            }
            open.push_back(new Connection(*this, socket));
        }
        if (listener.hasPendingConnections()) accept();
    }
    void remove(Connection* c) { open.removeOne(c); }

    kvhttppageserver& owner;
    QTcpServer listener;
    QList<Connection*> open;
    quint64 serial = 0;
    bool accepting = false;
};

kvhttppageserver::Connection::Connection(Server& server, QTcpSocket* socket)
    : QObject(&server), socket(socket), server(server) {
    socket->setParent(this);
    // What the socket reads ahead of us stays small too.
    socket->setReadBufferSize(static_cast<qint64>(kvhttprequest::maxhead));
    idle.setSingleShot(true);
    connect(&idle, &QTimer::timeout, this, &Connection::drop);
    connect(socket, &QTcpSocket::readyRead, this, &Connection::readRequests);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        progress();
        sendMore();
    });
    connect(socket, &QTcpSocket::disconnected, this, &Connection::drop);
    progress();
    // What came while the connection waited to be taken.
    QTimer::singleShot(0, this, &Connection::readRequests);
}

void kvhttppageserver::Connection::drop() {
    if (dropped) return;
    dropped = true;
    idle.stop();
    server.remove(this);
    body.reset();
    socket->abort();
    deleteLater();
}

// Only what the client does counts: a request it sent, or an answer's bytes it made room for.
// An answer of ours restarts nothing, or a client that asks and never reads would stay forever.
void kvhttppageserver::Connection::progress() {
    progressed = ++server.serial;
    idle.start(server.owner.idleMs);
}

void kvhttppageserver::Connection::readRequests() {
    if (dropped) return;
    if (lingering) {
        // The answer is out and the rest of the request is of no use: read and forget it.
        while (socket->bytesAvailable() > 0) socket->read(kChunk);
        return;
    }
    // A request that comes while an answer is unsent waits in the socket, and once its small
    // buffer is full, in the client.
    while (!dropped && !closing && !answering() && socket->bytesToWrite() == 0) {
        const qsizetype room = static_cast<qsizetype>(kvhttprequest::maxhead) - in.size();
        if (room > 0 && socket->bytesAvailable() > 0) in += socket->read(room);
        const kvhttprequest::result parsed = kvhttprequest::parse(std::string_view(in.constData(), in.size()));
        if (parsed.outcome == kvhttprequest::state::incomplete) return;
        if (parsed.outcome == kvhttprequest::state::refused) {
            closing = true;
            return answer(parsed.status);
        }
        in.remove(0, static_cast<qsizetype>(parsed.length));
        progress();
        handle(parsed.request);
    }
}

void kvhttppageserver::Connection::handle(const kvhttprequest& request) {
    closing = !request.keepalive;
    if (!server.hostAllowed(request.host)) return answer(400);
    const bool head = request.method == "HEAD";
    if (request.method != "GET" && !head) return answer(403);

    // /ticket/folder number/path, traded for the cookie, or /folder number/path with it.
    const QByteArray path = QByteArray::fromStdString(request.path);
    const QByteArray first = path.mid(1, path.indexOf('/', 1) - 1);
    const bool ticket = isTicket(first) && path.size() > first.size() + 1;
    if (server.fromElsewhere(request, ticket)) return answer(403);
    const bool known = kvhttprequest::carries(request.cookies, server.owner.cookieName(), server.owner.secret);
    if (ticket) {
        // The address without the ticket, which the page then sees as its own: a folder's
        // number and a path in it, never an address of another host ("//host/...").
        const QByteArray location = QByteArray::fromStdString(request.target).mid(first.size() + 1);
        if (!inAFolder(location)) return answer(404);
        const bool spent = server.spendTicket(first);
        if (!spent && !known) return answer(404);
        trusted = true;
        // A page of ours that sends the browser on, rather than a redirect: the browser came from
        // the user's page, a file, and sends the cookie only on a visit that a page of this origin
        // starts. The ticket stays out of the next page's referrer.
        return answer(
            200,
            "\r\nReferrer-Policy: no-referrer" +
                (spent ? "\r\nSet-Cookie: " + QByteArray::fromStdString(server.owner.cookieName()) + "=" +
                             QByteArray::fromStdString(server.owner.secret) + "; Path=/; HttpOnly; SameSite=Strict"
                       : QByteArray()),
            "text/html", QByteArray::fromStdString(leadingPage(location.toStdString())));
    }
    if (!known) return answer(404);
    trusted = true;
    const Server::Resolved found = server.resolve(QString::fromLatin1(path).split('/'));
    if (found.status != 200) return answer(found.status);

    auto file = std::make_unique<QFile>(found.file);
    if (!file->open(QIODevice::ReadOnly)) return answer(404);
    remaining = head ? 0 : file->size();
    socket->write(answerHead(200, kvhttppageserver::contentType(localpath(found.file)), file->size()));
    if (remaining == 0) return closeWhenSent();
    body = std::move(file);
    sendMore();
}

QByteArray kvhttppageserver::Connection::answerHead(int status, const char* type, qint64 length,
                                                    const QByteArray& more) const {
    return "HTTP/1.1 " + QByteArray::number(status) + " " + reason(status) + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + QByteArray::number(length) + more + kAnswerHeaders +
           "\r\nContent-Security-Policy: " + kPolicy + (closing ? "\r\nConnection: close" : "") + "\r\n\r\n";
}

void kvhttppageserver::Connection::answer(int status, const QByteArray& more, const char* type,
                                          const std::optional<QByteArray>& text) {
    const QByteArray body = text.value_or(QByteArray(reason(status)) + "\n");
    // Beyond a cap the rest of the request is not read, so the connection cannot go on.
    if (status >= 413) closing = true;
    socket->write(answerHead(status, type, body.size(), more) + body);
    closeWhenSent();
}

void kvhttppageserver::Connection::sendMore() {
    if (dropped) return;
    if (!body) {
        closeWhenSent();
        // Requests sent before this answer went out are read now.
        return readRequests();
    }
    bool shrunk = false;
    while (remaining > 0 && socket->bytesToWrite() < kChunk) {
        const QByteArray chunk = body->read(std::min(kChunk, remaining));
        // The file has shrunk since its length was announced: the client can tell the answer is
        // short only by its end.
        shrunk = chunk.isEmpty();
        if (shrunk) break;
        socket->write(chunk);
        remaining -= chunk.size();
    }
    if (shrunk) closing = true;
    if (remaining == 0 || shrunk) {
        body.reset();
        closeWhenSent();
    }
}

// Once the answer is out, only the sending side is closed: closing the socket while the client
// still sends (the rest of a request refused for its size) would reset the connection, and the
// client could lose the answer. What comes meanwhile is read and forgotten until the client
// closes or the idle time runs out.
void kvhttppageserver::Connection::closeWhenSent() {
    if (!closing || lingering || answering() || socket->bytesToWrite() > 0) return;
    lingering = true;
    ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    readRequests();
}

// Whether a host and port, in any case, name this server.
bool kvhttppageserver::Server::isOwnAuthority(std::string_view authority) const {
    const std::string lower =
        QByteArray(authority.data(), static_cast<qsizetype>(authority.size())).toLower().toStdString();
    const std::string port = ":" + std::to_string(owner.listening);
    return lower == "127.0.0.1" + port || lower == "localhost" + port;
}

bool kvhttppageserver::Server::hostAllowed(const std::optional<std::string>& host) const {
    return host && isOwnAuthority(*host);
}

// Whether the browser says that a page of another origin made the request (a page of another
// program's server on this host is one: it is of the same site, as ports do not count there).
// Only a ticket's first visit, a whole page that the user's own page opens, comes from
// elsewhere, a file. A client that says nothing (an older browser, another program) is judged
// by the cookie alone.
bool kvhttppageserver::Server::fromElsewhere(const kvhttprequest& request, bool ticket) const {
    if (ticket)
        return request.fetchmode.value_or("navigate") != "navigate" ||
               request.fetchdest.value_or("document") != "document";
    if (request.origin) {
        static constexpr std::string_view scheme = "http://";
        const std::string_view origin = *request.origin;
        if (origin.size() < scheme.size() || QByteArray(origin.data(), scheme.size()).toLower() != "http://" ||
            !isOwnAuthority(origin.substr(scheme.size())))
            return true;
    }
    return request.fetchsite && *request.fetchsite != "same-origin" && *request.fetchsite != "none";
}

// `parts`: the path split at "/": "", folder number, then the path within that folder.
kvhttppageserver::Server::Resolved kvhttppageserver::Server::resolve(const QStringList& parts) const {
    if (parts.size() < 3 || !parts[0].isEmpty()) return {404};
    bool number = false;
    const qsizetype index = parts[1].toLongLong(&number);
    if (!number || parts[1] != QString::number(index) || index < 0 ||
        index >= static_cast<qsizetype>(owner.folders.size()))
        return {404};
    QStringList inside;
    for (qsizetype i = 2; i < parts.size(); ++i) {
        const std::variant<QString, int> s = segment(parts[i]);
        if (const int* status = std::get_if<int>(&s)) return {*status};
        inside << std::get<QString>(s);
    }
    const Folder& folder = owner.folders[static_cast<size_t>(index)];
    const QString relative = inside.join('/');
    // What the folder does not offer answers as an absent file would, before anything in it is
    // looked at, so that the answer does not even tell what is there.
    const auto offered = [&](const QString& name) {
        if (folder.only.empty()) return true;
        for (const std::string& allowed : folder.only)
            if (name == qpath(allowed)) return true;
        return false;
    };
    if (!offered(inside.first())) return {404};
    if (folder.only.empty() && inside.first() != "player") {
        const std::string bytes = localpath(relative);
        const bool listed = std::any_of(folder.pages.begin(), folder.pages.end(), [&](const Page& page) {
            return page.name == bytes || std::find(page.files.begin(), page.files.end(), bytes) != page.files.end();
        });
        if (!listed) return {404};
    }
    const QString root = QFileInfo(qpath(folder.path)).canonicalFilePath();
    if (root.isEmpty()) return {404};

    // Links are followed, but what they lead to must lie inside the folder as well (and in one
    // of the folders it offers).
    const QString real = QFileInfo(root + "/" + relative).canonicalFilePath();
    if (real.isEmpty()) return {404};
    if (!real.startsWith(root + "/")) return {403};
    if (!offered(real.sliced(root.size() + 1).section('/', 0, 0))) return {404};
    if (!QFileInfo(real).isFile()) return {404};
    return {200, real};
}

kvhttppageserver::kvhttppageserver() = default;

// Tickets end with the server, and the pages that lead to them go.
kvhttppageserver::~kvhttppageserver() {
    while (!tickets.empty()) forget(tickets.begin());
    if (!leadingfolder.empty()) ::rmdir(leadingfolder.c_str());
}

void kvhttppageserver::forget(std::vector<Ticket>::iterator ticket) {
    if (!ticket->leadingpage.empty()) ::unlink(ticket->leadingpage.c_str());
    tickets.erase(ticket);
}

std::size_t kvhttppageserver::connections() const { return server ? static_cast<std::size_t>(server->open.size()) : 0; }

// Cookies go to every port of a host: each server names its own by its port, so that two
// programs' servers do not take each other's.
std::string kvhttppageserver::cookieName() const { return "kvpage" + std::to_string(listening); }

const char* kvhttppageserver::contentType(const std::string& path) {
    const std::string suffix = QFileInfo(qpath(path)).suffix().toLower().toStdString();
    static const std::pair<const char*, const char*> types[] = {
        {"html", "text/html"},
        {"htm", "text/html"},
        {"js", "text/javascript"},
        {"wasm", "application/wasm"},
        {"swf", "application/x-shockwave-flash"},
        {"css", "text/css"},
        {"json", "application/json"},
        {"txt", "text/plain"},
        {"png", "image/png"},
        {"gif", "image/gif"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"svg", "image/svg+xml"},
        {"mp3", "audio/mpeg"},
    };
    for (const auto& [extension, type] : types)
        if (suffix == extension) return type;
    return "application/octet-stream";
}

bool kvhttppageserver::start() {
    if (server) return true;
    if (failed) return false;
    auto s = std::make_unique<Server>(*this);
    // Connections that arrive faster than they are taken wait in the system, not in this
    // program: room for a burst there keeps a page's requests from waiting out a retry.
    s->listener.setListenBacklogSize(256);
    if (!s->listener.listen(QHostAddress::LocalHost, 0)) {
        failed = true;
        return false;
    }
    secret = randomHex();
    listening = s->listener.serverPort();
    server = std::move(s);
    return true;
}

std::optional<std::string> kvhttppageserver::webAddress(const std::string& folder, const std::string& file,
                                                        const std::vector<std::string>& only,
                                                        const std::string& shows) {
    if (!start()) return std::nullopt;
    // The same folder offered in another measure is another folder with a number of its own.
    const std::string path = localpath(QDir::cleanPath(QFileInfo(qpath(folder)).absoluteFilePath()));
    size_t index = 0;
    while (index < folders.size() && (folders[index].path != path || folders[index].only != only)) ++index;
    if (index == folders.size()) folders.push_back({path, only, {}});
    // Each byte of the file name is percent-encoded once, as the server decodes it.
    QByteArrayList encoded, clean;
    for (const QByteArray& part : QByteArray(file.data(), static_cast<qsizetype>(file.size())).split('/'))
        if (!part.isEmpty()) {
            encoded << part.toPercentEncoding();
            clean << part;
        }
    if (only.empty()) {
        // What the page offers is worked out now, once, not at each request.
        std::vector<Page>& pages = folders[index].pages;
        const std::string page = clean.join('/').toStdString();
        auto at = std::find_if(pages.begin(), pages.end(), [&](const Page& p) { return p.name == page; });
        if (at == pages.end()) at = pages.insert(pages.end(), Page{page, {}});
        const QString root = QFileInfo(qpath(path)).canonicalFilePath();
        at->files = root.isEmpty() ? std::vector<std::string>() : offeredBy(root, page, shows);
    }
    tickets.push_back({randomHex(), {}});
    if (tickets.size() > maxTickets) forget(tickets.begin());
    return "http://127.0.0.1:" + std::to_string(listening) + "/" + tickets.back().value + "/" + std::to_string(index) +
           "/" + encoded.join('/').toStdString();
}

std::optional<std::string> kvhttppageserver::address(const std::string& folder, const std::string& file,
                                                     const std::vector<std::string>& only, const std::string& shows) {
    const std::optional<std::string> web = webAddress(folder, file, only, shows);
    if (!web) return std::nullopt;
    const std::string page = writeLeadingPage(*web);
    if (page.empty()) {
        forget(tickets.end() - 1);
        return std::nullopt;
    }
    tickets.back().leadingpage = page;
    return "file://" + QByteArray::fromStdString(page).toPercentEncoding("/").toStdString();
}

// The page goes into a folder that only the user may enter, made once per server: in the user's
// runtime folder when that is theirs alone (it is kept in memory and emptied at log-out), else in
// the temporary folder. The file is the user's to read alone as well.
std::string kvhttppageserver::writeLeadingPage(const std::string& target) {
    const std::string text = leadingPage(target);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (leadingfolder.empty()) {
            std::string base = QFile::encodeName(QDir::tempPath()).toStdString();
            const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
            struct stat about {};
            if (runtime.startsWith('/') && ::stat(runtime.constData(), &about) == 0 && S_ISDIR(about.st_mode) &&
                about.st_uid == ::getuid() && (about.st_mode & 077) == 0)
                base = runtime.toStdString();
            std::string made = base + "/velumo-XXXXXX";
            if (!::mkdtemp(made.data())) return {};
            leadingfolder = made;
        }
        const std::string path = leadingfolder + "/page" + std::to_string(++leadingpages) + ".html";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            // The folder went (a cleaner of the temporary folder): once more in a new one.
            if (errno == ENOENT) leadingfolder.clear();
            continue;
        }
        std::size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        const bool closed = ::close(fd) == 0;
        if (written == text.size() && closed) return path;
        ::unlink(path.c_str());
        return {};
    }
    return {};
}
