/*
 * Reads content from a stream provider that the host registered by the name in the path. parse
 * resolves the name through the registry and stores it with its factory before parsing the query.
 * getInputStream builds a new provider from that factory on each call and asks it for a stream
 * over the parameters.
 */
#include "flash/url/ProvUrl.h"

#include "flash/util/IOException.h"
#include "flash/util/QEException.h"

namespace flash {

namespace {
constexpr std::size_t kPrefixLength = 10;  // "fgprov:///"
}

NamedRegistry<ProvUrl::StreamProvider>& ProvUrl::providers() {
    static NamedRegistry<StreamProvider> registry;
    return registry;
}

ProvUrl::ProvUrl(std::string_view text) {
    auto parms = parseQueryString(text);
    if (!parms) throw QEException("invalUrl", redact(text));
    parms_ = std::move(*parms);
}

std::optional<QEUrl::Parameters> ProvUrl::parse(std::string_view text) {
    std::size_t q = text.find('?');
    // A '?' before position 10 lies inside the prefix, so no name can follow it.
    if (q != std::string_view::npos && q < kPrefixLength) return std::nullopt;
    std::string_view name =
        text.size() > kPrefixLength ? text.substr(kPrefixLength, q - kPrefixLength) : std::string_view();
    auto factory = providers().find(name);
    if (!factory) return std::nullopt;
    name_ = std::string(name);
    clazz_ = std::move(factory);
    // No query gives an empty map, not a failure.
    if (q == std::string_view::npos) return Parameters();
    return parseQuery(text);
}

std::optional<std::string> ProvUrl::getParameter(std::string_view name) {
    auto it = parms_.find(name);
    if (it == parms_.end()) return std::nullopt;
    return it->second;
}

std::unique_ptr<std::istream> ProvUrl::getInputStream() {
    std::unique_ptr<std::istream> stream;
    try {
        auto provider = clazz_();
        if (!provider) throw IOException("stream provider " + name_ + " could not be created");
        stream = provider->getStream(parms_);
    } catch (const std::exception& e) {
        throw IOException(e.what());
    }
    if (!stream) throw IOException("stream provider " + name_ + " answered no stream");
    return stream;
}

}  // namespace flash
