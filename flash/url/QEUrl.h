#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace flash {

// A data source named by a template or the generator: a local file, a file URL, a database query
// ("fgjdbc:///?...") or a stream provider the host registered ("fgprov:///name?..."). It has a
// name (the media cache's key), query parameters that steer the media cache, and a
// modification time.
class QEUrl {
public:
    // Parameter name to value; a later duplicate name replaces the earlier value.
    using Parameters = std::map<std::string, std::string, std::less<>>;

    virtual ~QEUrl() = default;

    virtual void refresh() {}
    // The parameters after the first '?', split at '&' (empty pieces dropped), each "name=value";
    // nullopt without '?' or when a piece has no '='.
    virtual std::optional<Parameters> parse(std::string_view text);
    // Milliseconds since 1970-01-01 UTC; 0 when unknown.
    virtual std::int64_t lastModified() { return 0; }
    virtual std::optional<std::string> getParameter(std::string_view name);
    virtual std::string getName() = 0;
    // The content as a byte stream; opening failures raise IOException (or QEException).
    virtual std::unique_ptr<std::istream> getInputStream() = 0;

    std::string toString() { return getName(); }
    std::optional<Parameters> parseQueryString(std::string_view text) { return parse(decode(text)); }

    // The data source a text names, resolved against the template's folder when one is given;
    // null for the recognised but unsupported "fgftp:///" form.
    static std::shared_ptr<QEUrl> newUrl(std::string_view text,
                                         std::optional<std::string_view> movieFolder = std::nullopt);
    // '+' to a blank and "%XX" to the character of that code; a '%' without two hexadecimal
    // digits raises std::invalid_argument.
    static std::string decode(std::string_view text);
    // The text with the values of password parameters ("password=", "pwd=", also %-encoded)
    // replaced by "****", for anything that may be logged or shown.
    static std::string redact(std::string_view text);

protected:
    // The base parse, for subclasses that change only part of it.
    static std::optional<Parameters> parseQuery(std::string_view query);
};

}  // namespace flash
