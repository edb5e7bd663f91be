#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "flash/url/QEUrl.h"

namespace flash {

// A local file. A relative path lies in the template's folder when one is given, else in the
// working directory; text after the first '#' is kept as the reference.
class FileUrl : public QEUrl {
public:
    // Raises QEException "fileNotFound" (with the absolute path) unless the file is a regular file.
    explicit FileUrl(std::string_view path, std::optional<std::string_view> movieFolder = std::nullopt);

    void check() const;
    const std::string& getFile() const { return file_; }
    const std::optional<std::string>& getRef() const { return ref_; }

    std::int64_t lastModified() override;
    std::optional<std::string> getParameter(std::string_view) override { return std::nullopt; }
    std::string getName() override { return file_; }
    std::unique_ptr<std::istream> getInputStream() override;

    // Milliseconds since 1970 of a file's modification time; 0 when unknown.
    static std::int64_t modificationTime(const std::string& path);
    // A binary input stream over a file; IOException when it cannot be opened.
    static std::unique_ptr<std::istream> openFile(const std::string& path);

private:
    std::string file_;  // absolute path
    std::optional<std::string> ref_;
};

}  // namespace flash
