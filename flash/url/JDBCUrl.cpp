/*
 * Turns a query-string data source naming a driver, a connection url and a query into
 * comma-separated text. The constructor pulls the fields out of the parsed parameters. getData
 * creates the registered driver on each call and runs the query, turning every failure into
 * IOException. getInputStream wraps toText's rendering of those rows in a string stream.
 */
#include "flash/url/JDBCUrl.h"

#include <sstream>

#include "flash/util/IOException.h"
#include "flash/util/QEException.h"

namespace flash {

namespace {

std::optional<std::string> take(const QEUrl::Parameters& parms, std::string_view name) {
    auto it = parms.find(name);
    if (it == parms.end()) return std::nullopt;
    // The value is copied, and parms_ keeps every key, the password included, for getParameter.
    return it->second;
}

}  // namespace

NamedRegistry<JDBCUrl::DatabaseDriver>& JDBCUrl::drivers() {
    static NamedRegistry<DatabaseDriver> registry;
    return registry;
}

JDBCUrl::JDBCUrl(std::string_view text) {
    // The text may carry a password: errors show it with the password hidden.
    auto parms = parseQueryString(text);
    if (!parms) throw QEException("invalUrl", redact(text));
    parms_ = std::move(*parms);
    auto driver = take(parms_, "driver");
    auto url = take(parms_, "url");
    auto query = take(parms_, "query");
    userid_ = take(parms_, "userid");
    password_ = take(parms_, "password");
    if (!driver || !url || !query) throw QEException("invalUrl", redact(text));
    driver_ = std::move(*driver);
    url_ = std::move(*url);
    query_ = std::move(*query);
}

JDBCUrl::Table JDBCUrl::getData() {
    std::shared_ptr<DatabaseDriver> driver;
    try {
        // Creation errors from the registry surface as IOException with their message.
        driver = drivers().create(driver_);
    } catch (const std::exception& e) {
        throw IOException(e.what());
    }
    if (!driver) throw IOException("driver not found");
    try {
        // A password without a userid is never passed to the driver.
        if (userid_) return driver->query(url_, userid_, password_, query_);
        return driver->query(url_, std::nullopt, std::nullopt, query_);
    } catch (const std::exception& e) {
        throw IOException(e.what());
    }
}

std::string JDBCUrl::toText(const Table& table) {
    std::string out;
    // A row of "a" and an absent cell becomes "a","" followed by LF; an empty table gives an empty
    // string.
    for (const Row& row : table) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) out.push_back(',');
            out.push_back('"');
            if (row[i]) out += *row[i];
            out.push_back('"');
        }
        out.push_back('\n');
    }
    return out;
}

std::optional<std::string> JDBCUrl::getParameter(std::string_view name) { return take(parms_, name); }

// A missing userid shows as the word null.
std::string JDBCUrl::getName() { return redact(url_) + "@" + userid_.value_or("null") + "/" + query_; }

std::unique_ptr<std::istream> JDBCUrl::getInputStream() {
    return std::make_unique<std::istringstream>(toText(getData()), std::ios::binary);
}

}  // namespace flash
