#include <QMainWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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

// Lines as the editor writes them.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

TEST(velumoEditor, theBuiltInTypesWriteTheirEffectDataToTheByte) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ScriptedDialogs dialogs;
    velumo main(latin1(folder.path()) + "/");
    main.open();
    auto* editor = main.getShell()->findChild<kvvelumoconfiguration2*>("conf");
    ASSERT_NE(editor, nullptr);
    editor->clock = [] { return int64_t{1700000000123}; };
    const auto open = [&](const std::string& data, const std::string& type) {
        return editor->setProject({}, "{sections,General}", crlf(data), type, main.getAppletTypes(),
                                  main.getSystemFolder(), main.getWorkFolder(), main.getSystemFolder() + "templates/");
    };

    ASSERT_TRUE(open(R"(<APPLETINFO>
appletname=wave
appletfilename=wave2.swf
</APPLETINFO>
<ACTIONSCRIPT>
width=320
height=240
quality=AutoLow
mode=transparent
</ACTIONSCRIPT>
<GENERATED>
</GENERATED>
)", "FLASH"));
    EXPECT_EQ(editor->collectEffectData(), crlf(R"(<APPLETINFO>
appletname=wave
applettype=FLASH
created=1700000000123
appletfilename=wave2.swf
</APPLETINFO>
<ACTIONSCRIPT>
width=320
height=240
quality=AutoLow
mode=transparent
</ACTIONSCRIPT>
<HTML>
width=320
height=240
quality=AutoLow
mode=transparent
</HTML>
<GENERATED>
width=320
width_GS=0;-
height=240
height_GS=0;-
quality=AutoLow
quality_GS=0;-
mode=transparent
mode_GS=0;-
</GENERATED>
)"));

    ASSERT_TRUE(open(R"(<APPLETINFO>
appletname=clock
appletfilename=clock3.js
</APPLETINFO>
<HTMLGENERATOR>
</HTMLGENERATOR>
)", "JAVASCRIPT"));
    EXPECT_EQ(editor->collectEffectData(), crlf(R"(<APPLETINFO>
appletname=clock
applettype=JAVASCRIPT
created=1700000000123
appletfilename=clock3.js
</APPLETINFO>
<JAVASCRIPT>
</JAVASCRIPT>
<HTMLGENERATOR>
</HTMLGENERATOR>
)"));
}

}  // namespace
