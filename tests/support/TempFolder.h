#pragma once
// A fresh private folder under the system's temporary folder, removed with everything in it when
// the object goes; for tests that build without Qt.

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace velumo_test {

class TempFolder {
public:
    TempFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "velumo-test-XXXXXX").string();
        if (::mkdtemp(name.data())) folder = name;
        EXPECT_FALSE(folder.empty()) << "no temporary folder could be made";
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path, without a trailing separator.
    const std::string& path() const { return folder; }

private:
    std::string folder;
};

}  // namespace velumo_test
