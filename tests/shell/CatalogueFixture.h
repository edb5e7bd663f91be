#pragma once
// A main object started on a copy of the small catalogue fixture (tests/data/shell/system): a few
// effects with their definitions, samples and media files.

#include <filesystem>
#include <memory>
#include <string>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "qtconvert/Latin1.h"
#include "shell/velumo.h"
#include "support/ScriptedDialogs.h"

class CatalogueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        systemfolder = latin1(folder.path()) + "/";
        std::filesystem::copy(std::filesystem::path(VELUMO_TEST_DATA_DIR) / "shell" / "system", systemfolder,
                              std::filesystem::copy_options::recursive);
        prepare();
        main = std::make_unique<velumo>(systemfolder);
        main->open();
        dialogs.calls.clear();  // what start-up asks (a first run) is not the tests' business
    }
    // Runs before start-up, with the system folder in place.
    virtual void prepare() {}

    QTemporaryDir folder;
    std::string systemfolder;
    ScriptedDialogs dialogs;
    std::unique_ptr<velumo> main;
};
