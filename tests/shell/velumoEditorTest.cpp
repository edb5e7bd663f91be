#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "editor/EditorFixtures.h"
#include "editor/kvvelumoconfiguration.h"
#include "platform/Latin1.h"
#include "shell/velumo.h"
#include "support/ScriptedDialogs.h"

namespace {

TEST(velumoEditor, startUpCreatesTheHiddenEditorInTheRightColumn) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ScriptedDialogs dialogs;
    velumo main(latin1(folder.path()) + "/");
    main.open();
    auto* editor = main.getShell()->findChild<kvvelumoconfiguration2*>("conf");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->parentWidget()->objectName(), "mainrightpanel");
    EXPECT_EQ(editor->geometry(), QRect(3, 0, 640, 460));
    EXPECT_FALSE(editor->isVisible());
    // The project set-up works against the shell's own applet-type table.
    ASSERT_TRUE(editor->setProject({}, "{sections,General}",
                                   "<APPLETINFO>\r\nappletname=a\r\n</APPLETINFO>\r\n<GENERATED>\r\n</GENERATED>\r\n",
                                   "FLASH", main.getAppletTypes(), main.getSystemFolder(), main.getWorkFolder(),
                                   main.getSystemFolder() + "templates/"));
    EXPECT_NE(editor->controlOf("quality"), nullptr);
}

// The editor's tests write the effect data of the built-in types to the byte against their
// own copy of the applet-type table: it must be the table the program starts with.
TEST(velumoEditor, theEditorTestsUseTheShellsAppletTypes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ScriptedDialogs dialogs;
    velumo main(latin1(folder.path()) + "/");
    main.open();
    const kvapplettypetable& shell = main.getAppletTypes();
    const kvapplettypetable tested = editortest::builtinTypes();
    ASSERT_EQ(shell.size(), tested.size());
    for (std::size_t i = 0; i < shell.size(); ++i) {
        EXPECT_EQ(shell[i].name, tested[i].name);
        EXPECT_EQ(shell[i].tagconfiguration, tested[i].tagconfiguration) << shell[i].name;
        EXPECT_EQ(shell[i].peqlines, tested[i].peqlines) << shell[i].name;
    }
}

}  // namespace
