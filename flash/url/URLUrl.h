#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "flash/url/QEUrl.h"

namespace flash {

// A URL of a scheme the program opens itself. Only "file:" URLs are opened; other schemes, web
// addresses among them, are taken as file names by newUrl.
class URLUrl : public QEUrl {
public:
    explicit URLUrl(std::string url);

    // Whether newUrl treats the text as a URL of this kind.
    static bool isSupported(std::string_view text);
    // The local path of a "file:" URL (host "localhost" or none; another host gives a UNC path).
    static std::string pathOf(std::string_view url);

    // (Re)connects unless the last connect is at most 500 ms old; logs "connectingTo".
    void connect();
    void refresh() override;
    std::int64_t lastModified() override;
    std::optional<std::string> getParameter(std::string_view name) override;
    std::string getName() override { return url_; }
    std::unique_ptr<std::istream> getInputStream() override;

private:
    std::string url_;
    std::string path_;
    std::mutex lock_;
    std::int64_t lastModified_ = 0;
    std::int64_t lastConnect_ = 0;
    std::optional<Parameters> parms_;
};

}  // namespace flash
