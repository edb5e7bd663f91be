/*
 * Opens "file:" URLs as local files. The constructor derives the local path once with pathOf,
 * connect checks that the path is a regular file and records its modification time, and
 * getInputStream connects before opening the file. Connections are reused for 500 ms of the cache
 * clock. lock_ guards the connect state, the modification time and the lazily parsed parameters,
 * so the media cache may call from several threads.
 */
#include "flash/url/URLUrl.h"

#include <filesystem>

#include "flash/cache/CacheClock.h"
#include "flash/log/Log.h"
#include "flash/url/FileUrl.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/IOException.h"
#include "flash/util/Util.h"

namespace flash {

// path_ is declared after url_, so pathOf reads url_ after the string has been moved into it.
URLUrl::URLUrl(std::string url) : url_(std::move(url)), path_(pathOf(url_)) {}

bool URLUrl::isSupported(std::string_view text) { return startsWithIgnoreAsciiCase(text, "file:"); }

std::string URLUrl::pathOf(std::string_view url) {
    // Skips "file:". The min keeps a text shorter than five characters from raising
    // std::out_of_range; the query and fragment never reach the path.
    std::string_view rest = url.substr(std::min<std::size_t>(5, url.size()));
    rest = rest.substr(0, rest.find_first_of("?#"));
    std::string path;
    if (rest.starts_with("//")) {
        std::size_t slash = rest.find('/', 2);
        std::string_view host = rest.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (!host.empty() && host != "localhost") path = "//" + std::string(host);
    }
    // %XX escapes of the path; a malformed one stays as written.
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // i + 2 < size ensures both digits exist before hexValue looks at them.
        int hi = rest[i] == '%' && i + 2 < rest.size() ? Util::hexValue(rest[i + 1]) : -1;
        int lo = hi >= 0 ? Util::hexValue(rest[i + 2]) : -1;
        if (lo >= 0) {
            path.push_back(static_cast<char>(hi << 4 | lo));
            i += 2;
        } else {
            path.push_back(rest[i]);
        }
    }
    // "/C:/x" names a drive path on Windows.
    if (Util::fileSeparator() == '\\' && path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
    return Util::translatePath(path);
}

void URLUrl::connect() {
    std::lock_guard g(lock_);
    // The media cache asks before every use; a connection this young is reused. A clock set back
    // since then connects again.
    const std::int64_t t = CacheClock::now();
    if (lastConnect_ != 0 && t >= lastConnect_ && t - lastConnect_ <= 500) return;
    Log::log("connectingTo", redact(url_));
    std::error_code ec;
    // The error_code form keeps a file system error from throwing; it reads as a missing file.
    if (!std::filesystem::is_regular_file(path_, ec)) throw IOException(path_ + " (No such file)");
    lastModified_ = FileUrl::modificationTime(path_);
    lastConnect_ = t;
}

void URLUrl::refresh() {
    try {
        connect();
    } catch (const std::exception& e) {
        // The media cache's modification check must never fail.
        Log::log(e);
    }
}

std::int64_t URLUrl::lastModified() {
    std::lock_guard g(lock_);
    return lastModified_;
}

std::optional<std::string> URLUrl::getParameter(std::string_view name) {
    std::lock_guard g(lock_);
    // Parsed once: a query that parse rejects becomes empty parameters. If decode throws, parms_
    // stays unset and the next call tries again.
    if (!parms_) parms_ = parseQueryString(url_).value_or(Parameters());
    auto it = parms_->find(name);
    if (it == parms_->end()) return std::nullopt;
    return it->second;
}

std::unique_ptr<std::istream> URLUrl::getInputStream() {
    // A missing file raises IOException here, before "retrievingContent" is logged.
    connect();
    Log::log("retrievingContent", redact(url_));
    return FileUrl::openFile(path_);
}

}  // namespace flash
