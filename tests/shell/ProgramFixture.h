#pragma once
// The velumo program started on a fresh system folder, its dialogs scripted.

#include <memory>
#include <optional>
#include <string>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "generator/kvutil.h"
#include "qtconvert/Latin1.h"
#include "shell/velumo.h"
#include "support/ScriptedDialogs.h"

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        systemfolder = latin1(folder.path()) + "/";
    }
    // Stand-ins that a derived fixture holds go after the program: it must not outlive them.
    void TearDown() override { main.reset(); }

    // Starts the program; with a text, the settings file holds it first (a settings file, even an
    // empty one, means no first run).
    velumo& start(const std::optional<std::string>& settings = "usedefaultbrowser=true\r\n") {
        if (settings) {
            EXPECT_TRUE(kvutil::saveFile(systemfolder + "settings.dat", *settings));
        }
        main = std::make_unique<velumo>(systemfolder);
        main->open();
        return *main;
    }
    // The same, for tests to which what start-up asks is no business.
    velumo& startPastStartUp(const std::optional<std::string>& settings = "usedefaultbrowser=true\r\n") {
        start(settings);
        dialogs.calls.clear();
        return *main;
    }
    template <typename T>
    T* find(const char* name) const {
        return main->getShell()->findChild<T*>(name);
    }

    QTemporaryDir folder;
    std::string systemfolder;
    ScriptedDialogs dialogs;
    std::unique_ptr<velumo> main;
};
