#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "flash/url/QEUrl.h"
#include "flash/util/NamedRegistry.h"

namespace flash {

// Content from a stream provider that the host program registered by name:
// "fgprov:///name?a=1&b=2". The program registers none itself.
class ProvUrl : public QEUrl {
public:
    class StreamProvider {
    public:
        virtual ~StreamProvider() = default;
        virtual std::unique_ptr<std::istream> getStream(const Parameters& parms) = 0;
    };

    static NamedRegistry<StreamProvider>& providers();

    // Raises QEException "invalUrl" for a malformed text or an unregistered provider.
    explicit ProvUrl(std::string_view text);

    // Besides the base rules: the provider's name runs from position 10 to the first '?', and a
    // '?' inside the 10-character prefix or an unknown provider gives nullopt.
    std::optional<Parameters> parse(std::string_view text) override;
    std::optional<std::string> getParameter(std::string_view name) override;
    std::string getName() override { return name_; }
    // The provider's stream; any failure becomes an IOException with its message.
    std::unique_ptr<std::istream> getInputStream() override;

private:
    Parameters parms_;
    std::string name_;
    NamedRegistry<StreamProvider>::Factory clazz_;
};

}  // namespace flash
