#include <QApplication>
#include <QMainWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "editor/model/EditorFixtures.h"
#include "editor/kvbutton.h"
#include "editor/kvvelumoconfiguration.h"
#include "qtconvert/Latin1.h"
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
    auto* column = main.getShell()->findChild<QWidget*>("mainrightpanel");
    ASSERT_TRUE(column && column->isAncestorOf(editor));
    EXPECT_EQ(QRect(editor->mapTo(column, QPoint(0, 0)), editor->size()), QRect(3, 0, 640, 460));
    EXPECT_FALSE(editor->isVisible());
    // The project set-up works against the shell's own applet-type table.
    ASSERT_TRUE(editor->setProject({}, "{sections,General}",
                                   "<APPLETINFO>\r\nappletname=a\r\n</APPLETINFO>\r\n<GENERATED>\r\n</GENERATED>\r\n",
                                   "FLASH", main.getAppletTypes(), main.getSystemFolder(), main.getWorkFolder(),
                                   main.getSystemFolder() + "templates/"));
    EXPECT_NE(editor->controlOf("quality"), nullptr);
}

// In a window too small for the editor every control can still be scrolled to; at the usual
// size the whole editor shows without scroll bars.
TEST(velumoEditor, theEditorScrollsInASmallWindow) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ScriptedDialogs dialogs;
    velumo main(latin1(folder.path()) + "/");
    main.open();
    auto* editor = main.getShell()->findChild<kvvelumoconfiguration2*>("conf");
    auto* area = main.getShell()->findChild<QScrollArea*>("editorscrollarea");
    ASSERT_TRUE(editor && area);
    editor->show();
    QApplication::processEvents();
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    EXPECT_EQ(editor->visibleRegion().boundingRect(), editor->rect());

    main.getShell()->resize(640, 420);
    QApplication::processEvents();
    QWidget* create = editor->createButton();
    const QRect viewport = area->viewport()->rect();
    EXPECT_FALSE(viewport.contains(QRect(create->mapTo(area->viewport(), QPoint(0, 0)), create->size())));
    area->ensureWidgetVisible(create);
    EXPECT_TRUE(viewport.contains(QRect(create->mapTo(area->viewport(), QPoint(0, 0)), create->size())));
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
