#pragma once
// A main object started on a copy of the small catalogue fixture (tests/data/shell/system): a few
// effects with their definitions, samples and media files.

#include <filesystem>
#include <optional>

#include "shell/ProgramFixture.h"

class CatalogueFixture : public ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        std::filesystem::copy(std::filesystem::path(VELUMO_TEST_DATA_DIR) / "shell" / "system", systemfolder,
                              std::filesystem::copy_options::recursive);
        prepare();
        startPastStartUp(std::nullopt);  // what start-up asks (a first run) is not the tests' business
    }
    // Runs before start-up, with the system folder in place.
    virtual void prepare() {}
};
