#include "shell/kvpageserver.h"

#include <QAbstractHttpServer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRandomGenerator>
#include <QUrl>

#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"

namespace {

kvpageserver* replacement = nullptr;

using Status = QHttpServerResponder::StatusCode;

// A path segment as the client sent it, decoded; nothing for one that could name anything but
// an entry of the folder it is in.
std::optional<QString> segment(const QString& encoded) {
    const QByteArray decoded = QByteArray::fromPercentEncoding(encoded.toLatin1());
    if (decoded.isEmpty() || decoded == "." || decoded == ".." || decoded.contains('/') || decoded.contains('\\') ||
        decoded.contains('\0'))
        return std::nullopt;
    return QFile::decodeName(decoded);
}

}  // namespace

void kvpageserver::setServer(kvpageserver* server) { replacement = server; }

kvpageserver* kvpageserver::scripted() { return replacement; }

class kvhttppageserver::Server : public QAbstractHttpServer {
public:
    explicit Server(kvhttppageserver& owner) : owner(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        answer(request, makeResponder(request, socket));
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

private:
    void answer(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        const auto method = request.method();
        const bool head = method == QHttpServerRequest::Method::Head;
        if (method != QHttpServerRequest::Method::Get && !head) return responder.write(Status::Forbidden);

        // /token/folder number/path within that folder
        const QStringList parts = request.url().path(QUrl::FullyEncoded).split('/');
        if (parts.size() < 4 || !parts[0].isEmpty() || parts[1] != qtext(owner.secret))
            return responder.write(Status::NotFound);
        bool number = false;
        const qsizetype index = parts[2].toLongLong(&number);
        if (!number || parts[2] != QString::number(index) || index < 0 ||
            index >= static_cast<qsizetype>(owner.folders.size()))
            return responder.write(Status::NotFound);
        QStringList inside;
        for (qsizetype i = 3; i < parts.size(); ++i) {
            const std::optional<QString> s = segment(parts[i]);
            if (!s) return responder.write(Status::Forbidden);
            inside << *s;
        }
        const Folder& folder = owner.folders[static_cast<size_t>(index)];
        // A folder it does not offer answers as an absent file would, before anything in it is
        // looked at, so that the answer does not even tell what is there.
        if (!offered(folder, inside.first())) return responder.write(Status::NotFound);

        // Links are followed, but what they lead to must lie inside the folder as well (and in
        // one of the folders it offers).
        const QString root = QFileInfo(qpath(folder.path)).canonicalFilePath();
        if (root.isEmpty()) return responder.write(Status::NotFound);
        const QFileInfo target(root + "/" + inside.join('/'));
        const QString real = target.canonicalFilePath();
        if (real.isEmpty()) return responder.write(Status::NotFound);
        if (!real.startsWith(root + "/")) return responder.write(Status::Forbidden);
        if (!offered(folder, real.sliced(root.size() + 1).section('/', 0, 0))) return responder.write(Status::NotFound);
        const QFileInfo file(real);
        if (!file.isFile()) return responder.write(Status::NotFound);

        auto* data = new QFile(real);
        if (!data->open(QIODevice::ReadOnly)) {
            delete data;
            return responder.write(Status::NotFound);
        }
        const QByteArray type = kvhttppageserver::contentType(localpath(real));
        if (head) {
            const QByteArray length = QByteArray::number(data->size());
            delete data;
            responder.writeStatusLine(Status::Ok);
            responder.writeHeaders({{"Content-Type", type},
                                    {"Content-Length", length},
                                    {"X-Content-Type-Options", "nosniff"},
                                    {"Cache-Control", "no-store"}});
            responder.writeBody(QByteArray());
            return;
        }
        // The responder owns the file from here and sends it as the socket takes it.
        responder.write(data,
                        {{"Content-Type", type}, {"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}});
    }

    // Whether `name`, an entry of the folder itself, may be served from: any entry when the
    // folder offers everything, else one of the folders it names (a file of its own is not).
    static bool offered(const Folder& folder, const QString& name) {
        if (folder.only.empty()) return true;
        for (const std::string& allowed : folder.only)
            if (name == qpath(allowed)) return true;
        return false;
    }

    kvhttppageserver& owner;
};

kvhttppageserver::kvhttppageserver() = default;

kvhttppageserver::~kvhttppageserver() = default;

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
    const quint16 port = s->listen(QHostAddress::LocalHost, 0);
    if (port == 0) {
        failed = true;
        return false;
    }
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    secret = bytes.toHex().toStdString();
    listening = port;
    server = std::move(s);
    return true;
}

std::optional<std::string> kvhttppageserver::address(const std::string& folder, const std::string& file,
                                                     const std::vector<std::string>& only) {
    if (!start()) return std::nullopt;
    // The same folder offered in another measure is another folder with a number of its own.
    const Folder key{localpath(QDir::cleanPath(QFileInfo(qpath(folder)).absoluteFilePath())), only};
    size_t index = 0;
    while (index < folders.size() && folders[index] != key) ++index;
    if (index == folders.size()) folders.push_back(key);
    // Each byte of the file name is percent-encoded once, as the server decodes it.
    QByteArrayList encoded;
    for (const QByteArray& part : QByteArray(file.data(), static_cast<qsizetype>(file.size())).split('/'))
        if (!part.isEmpty()) encoded << part.toPercentEncoding();
    return "http://127.0.0.1:" + std::to_string(listening) + "/" + secret + "/" + std::to_string(index) + "/" +
           encoded.join('/').toStdString();
}
