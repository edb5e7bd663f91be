#include "shell/kvpageserver.h"

#include <sys/socket.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"

#include <cctype>
#include <cstring>
#include <utility>
#include <variant>

namespace {

kvpageserver* replacement = nullptr;

// Pages and the scripts they load are read whole to see what they name; one larger than this
// names nothing beyond itself.
constexpr qint64 kMaxNamingText = 8 * 1024 * 1024;
constexpr qint64 kChunk = 64 * 1024;

// Everything a page may load comes from this server: scripts in the page and javascript: links
// run (the user's own links are theirs to choose), but nothing they read can leave for
// another site.
constexpr const char* kPolicy =
    "default-src 'self' 'unsafe-inline' 'unsafe-eval' data: blob:; form-action 'self'; base-uri 'self'";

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
        default: return "Error";
    }
}

bool nameCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) || std::strchr("-_.~%/+", c) != nullptr;
}

// Whether `text` holds `name` as a whole name: not as the end or the start of a longer one
// ("ffect1.swf" in "effect1.swf", "photo.jpg" in "old/photo.jpg"); "./" before it is allowed.
bool namedIn(const QByteArray& text, const QByteArray& name) {
    for (qsizetype at = text.indexOf(name); at >= 0; at = text.indexOf(name, at + 1)) {
        qsizetype before = at;
        if (before >= 2 && text[before - 1] == '/' && text[before - 2] == '.') before -= 2;
        const qsizetype after = at + name.size();
        if ((before == 0 || !nameCharacter(text[before - 1])) && (after == text.size() || !nameCharacter(text[after])))
            return true;
    }
    return false;
}

std::optional<QByteArray> readSmall(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxNamingText) return std::nullopt;
    return file.readAll();
}

}  // namespace

void kvpageserver::setServer(kvpageserver* server) { replacement = server; }

kvpageserver* kvpageserver::scripted() { return replacement; }

// One client connection: reads one request head at a time (never more than the cap), answers
// it, and sends a file as the socket takes it.
class kvhttppageserver::Connection : public QObject {
public:
    Connection(Server& server, QTcpSocket* socket);

    bool answering() const { return body != nullptr; }
    void drop();

    QTcpSocket* socket;
    quint64 waitingSince = 0;

private:
    void readRequests();
    void handle(const QByteArray& head);
    void answer(int status);
    void sendMore();
    void finished();
    void waitForRequest();
    void closeWhenSent();

    Server& server;
    QByteArray in;
    QTimer idle;
    std::unique_ptr<QFile> body;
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
    Resolved resolve(const QByteArray& target) const;
    bool named(const Folder& folder, const QString& root, const QString& relative) const;
    bool hostAllowed(const QByteArray& host) const;

    void accept() {
        while (QTcpSocket* socket = listener.nextPendingConnection()) {
            if (static_cast<std::size_t>(open.size()) >= maxConnections) {
                // Room for the newcomer: the connection that has waited longest for its request
                // goes (one still being answered stays).
                Connection* oldest = nullptr;
                for (Connection* c : open)
                    if (!c->answering() && (!oldest || c->waitingSince < oldest->waitingSince)) oldest = c;
                if (!oldest) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                oldest->drop();
            }
            open.push_back(new Connection(*this, socket));
        }
    }
    void remove(Connection* c) { open.removeOne(c); }

    kvhttppageserver& owner;
    QTcpServer listener;
    QList<Connection*> open;
    quint64 serial = 0;
};

kvhttppageserver::Connection::Connection(Server& server, QTcpSocket* socket)
    : QObject(&server), socket(socket), server(server) {
    socket->setParent(this);
    // What the socket reads ahead of us stays small too.
    socket->setReadBufferSize(static_cast<qint64>(maxRequestHead));
    idle.setSingleShot(true);
    connect(&idle, &QTimer::timeout, this, &Connection::drop);
    connect(socket, &QTcpSocket::readyRead, this, &Connection::readRequests);
    connect(socket, &QTcpSocket::bytesWritten, this, &Connection::sendMore);
    connect(socket, &QTcpSocket::disconnected, this, &Connection::drop);
    waitForRequest();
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

void kvhttppageserver::Connection::waitForRequest() {
    waitingSince = ++server.serial;
    idle.start(server.owner.idleMs);
}

void kvhttppageserver::Connection::readRequests() {
    if (lingering) {
        // The answer is out and the rest of the request is of no use: read and forget it.
        while (socket->bytesAvailable() > 0) socket->read(kChunk);
        return;
    }
    // A request that came while the last was answered waits in the socket until that is done.
    while (!dropped && !closing && !answering()) {
        const qsizetype room = static_cast<qsizetype>(maxRequestHead) - in.size();
        if (room > 0 && socket->bytesAvailable() > 0) in += socket->read(room);
        const qsizetype end = in.indexOf("\r\n\r\n");
        if (end < 0) {
            if (in.size() >= static_cast<qsizetype>(maxRequestHead)) answer(in.contains('\n') ? 431 : 414);
            return;
        }
        const QByteArray head = in.left(end);
        in.remove(0, end + 4);
        handle(head);
    }
}

void kvhttppageserver::Connection::handle(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> request = lines[0].trimmed().split(' ');
    if (request.size() != 3 || !request[2].startsWith("HTTP/1.")) {
        closing = true;
        return answer(400);
    }
    QByteArray host, connection;
    bool hosts = false, hasBody = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0) {
            closing = true;
            return answer(400);
        }
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "host") {
            if (hosts)
                host.clear();  // two are as good as none
            else
                host = value;
            hosts = true;
        } else if (name == "connection") {
            connection = value.toLower();
        } else if (name == "transfer-encoding" || (name == "content-length" && value != "0")) {
            hasBody = true;
        }
    }
    closing = request[2] == "HTTP/1.0" ? !connection.contains("keep-alive") : connection.contains("close");
    // No request here needs a body, and one is never read: it would only have to be held.
    if (hasBody) {
        closing = true;
        return answer(413);
    }
    if (!server.hostAllowed(host)) return answer(400);
    const QByteArray& method = request[0];
    const bool head_ = method == "HEAD";
    if (method != "GET" && !head_) return answer(403);
    const Server::Resolved found = server.resolve(request[1]);
    if (found.status != 200) return answer(found.status);

    auto file = std::make_unique<QFile>(found.file);
    if (!file->open(QIODevice::ReadOnly)) return answer(404);
    QByteArray out =
        "HTTP/1.1 200 OK\r\nContent-Type: " + QByteArray(kvhttppageserver::contentType(localpath(found.file))) +
        "\r\nContent-Length: " + QByteArray::number(file->size()) +
        "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\nContent-Security-Policy: " + kPolicy +
        (closing ? "\r\nConnection: close" : "") + "\r\n\r\n";
    socket->write(out);
    if (head_ || file->size() == 0) return finished();
    body = std::move(file);
    sendMore();
}

void kvhttppageserver::Connection::answer(int status) {
    const QByteArray text = QByteArray(reason(status)) + "\n";
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " " + reason(status) +
                  "\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(text.size()) +
                  "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\nContent-Security-Policy: " +
                  kPolicy + (closing || status >= 413 ? "\r\nConnection: close" : "") + "\r\n\r\n" + text);
    // Beyond a cap the rest of the request is not read, so the connection cannot go on.
    if (status >= 413) closing = true;
    finished();
}

void kvhttppageserver::Connection::sendMore() {
    if (dropped) return;
    if (!body) return closeWhenSent();
    idle.start(server.owner.idleMs);
    while (socket->bytesToWrite() < kChunk) {
        const QByteArray chunk = body->read(kChunk);
        if (chunk.isEmpty()) {
            body.reset();
            return finished();
        }
        socket->write(chunk);
    }
}

void kvhttppageserver::Connection::finished() {
    if (closing) {
        // The idle timer ends a client that never takes the answer or never closes.
        idle.start(server.owner.idleMs);
        return closeWhenSent();
    }
    waitForRequest();
    // Requests sent before this answer ended are read now.
    QTimer::singleShot(0, this, &Connection::readRequests);
}

// Once the answer is out, only the sending side is closed: closing the socket while the client
// still sends (the rest of a request refused for its size) would reset the connection, and the
// client could lose the answer. What comes meanwhile is read and forgotten until the client
// closes.
void kvhttppageserver::Connection::closeWhenSent() {
    if (!closing || lingering || answering() || socket->bytesToWrite() > 0) return;
    lingering = true;
    ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    readRequests();
}

bool kvhttppageserver::Server::hostAllowed(const QByteArray& host) const {
    const QByteArray port = ":" + QByteArray::number(owner.listening);
    const QByteArray lower = host.toLower();
    return lower == "127.0.0.1" + port || lower == "localhost" + port;
}

kvhttppageserver::Server::Resolved kvhttppageserver::Server::resolve(const QByteArray& requestTarget) const {
    // /token/folder number/path within that folder; a query or fragment is no part of the path.
    QByteArray path = requestTarget;
    const qsizetype query = path.indexOf('?');
    if (query >= 0) path.truncate(query);
    const QStringList parts = QString::fromLatin1(path).split('/');
    if (parts.size() < 4 || !parts[0].isEmpty() || parts[1] != qtext(owner.secret)) return {404};
    bool number = false;
    const qsizetype index = parts[2].toLongLong(&number);
    if (!number || parts[2] != QString::number(index) || index < 0 ||
        index >= static_cast<qsizetype>(owner.folders.size()))
        return {404};
    QStringList inside;
    for (qsizetype i = 3; i < parts.size(); ++i) {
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
    const QString root = QFileInfo(qpath(folder.path)).canonicalFilePath();
    if (root.isEmpty()) return {404};
    if (folder.only.empty() && inside.first() != "player" && !named(folder, root, relative)) return {404};

    // Links are followed, but what they lead to must lie inside the folder as well (and in one
    // of the folders it offers).
    const QString real = QFileInfo(root + "/" + relative).canonicalFilePath();
    if (real.isEmpty()) return {404};
    if (!real.startsWith(root + "/")) return {403};
    if (!offered(real.sliced(root.size() + 1).section('/', 0, 0))) return {404};
    if (!QFileInfo(real).isFile()) return {404};
    return {200, real};
}

// Whether `relative` is one of the pages asked for in the folder, or a movie, script, style or
// picture or sound that such a page, or a script it loads from the folder, names (as written or
// percent-encoded). The page and its script come from the project, which someone else may have
// made: a text, a page or the effect data of another project beside it is no file a page plays,
// whatever it names.
bool kvhttppageserver::Server::named(const Folder& folder, const QString& root, const QString& relative) const {
    static const QStringList media{"swf", "js", "css", "png", "gif", "jpg", "jpeg", "svg", "mp3", "wav"};
    static const QRegularExpression scripts(R"(src\s*=\s*["']?([^"'\s>]+))", QRegularExpression::CaseInsensitiveOption);
    for (const std::string& page : folder.pages)
        if (qpath(page) == relative) return true;
    if (!media.contains(QFileInfo(relative).suffix().toLower())) return false;
    for (const std::string& page : folder.pages) {
        // Names in a page are relative to its own folder.
        const QString pagefile = qpath(page);
        const QString here = pagefile.left(pagefile.lastIndexOf('/') + 1);
        if (!relative.startsWith(here)) continue;
        const QString name = relative.sliced(here.size());
        QStringList encodedparts;
        for (const QString& part : name.split('/')) encodedparts << QString::fromLatin1(QUrl::toPercentEncoding(part));
        // As the file system spells it, percent-encoded, or in the code page of the page's texts.
        const QByteArray plain = name.toUtf8(), encoded = encodedparts.join('/').toLatin1(),
                         texts = QByteArray::fromStdString(latin1(name));
        const auto names = [&](const QByteArray& text) {
            return namedIn(text, plain) || namedIn(text, encoded) || namedIn(text, texts);
        };
        const std::optional<QByteArray> text = readSmall(root + "/" + pagefile);
        if (!text) continue;
        if (names(*text)) return true;
        for (auto match = scripts.globalMatch(QString::fromLatin1(*text)); match.hasNext();) {
            const QString script =
                QString::fromUtf8(QByteArray::fromPercentEncoding(match.next().captured(1).toLatin1()));
            if (!script.endsWith(".js", Qt::CaseInsensitive) || script.contains(':') || script.startsWith('/') ||
                script.contains("..") || script.startsWith("player/"))
                continue;
            const QString real = QFileInfo(root + "/" + here + script).canonicalFilePath();
            if (!real.startsWith(root + "/")) continue;
            const std::optional<QByteArray> code = readSmall(real);
            if (code && names(*code)) return true;
        }
    }
    return false;
}

kvhttppageserver::kvhttppageserver() = default;

kvhttppageserver::~kvhttppageserver() = default;

std::size_t kvhttppageserver::connections() const { return server ? static_cast<std::size_t>(server->open.size()) : 0; }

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
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    secret = bytes.toHex().toStdString();
    listening = s->listener.serverPort();
    server = std::move(s);
    return true;
}

std::optional<std::string> kvhttppageserver::address(const std::string& folder, const std::string& file,
                                                     const std::vector<std::string>& only) {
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
    std::vector<std::string>& pages = folders[index].pages;
    const std::string page = clean.join('/').toStdString();
    if (only.empty() && std::find(pages.begin(), pages.end(), page) == pages.end()) pages.push_back(page);
    return "http://127.0.0.1:" + std::to_string(listening) + "/" + secret + "/" + std::to_string(index) + "/" +
           encoded.join('/').toStdString();
}
