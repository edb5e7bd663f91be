/*
 * Drives the applet configuration editor end to end. It opens a project from a parameter
 * description (peq) and stored data (prm), builds a control per parameter on section pages, and on
 * Create collects the effect data and posts it through a generation driver. The answer is shown on
 * a one-line status line and in a log window. The tests swap the driver for scripteddriver, which
 * records each request and returns a set answer, and pin the clock at 777 so written data is
 * stable. They cover layout, refused projects, value round trips, large file lists, checks made
 * before sending, message fitting, help and folder routing.
 */
#include "editor/kvvelumoconfiguration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "editor/model/EditorFixtures.h"
#include "editor/kvbutton.h"
#include "editor/kvcolorbutton.h"
#include "editor/kvfiledialog.h"
#include "editor/kvfilefield.h"
#include "editor/kvfilelist.h"
#include "editor/kvimagetree.h"
#include "editor/kvmainobject.h"
#include "editor/kvtextbook.h"
#include "editor/kvtreefield.h"
#include "editor/kvvelumogeneratorlogdialog.h"
#include "generator/kveffectdata.h"
#include "qtconvert/Latin1.h"

using editortest::crlf;
using editortest::readData;

namespace {

// Each post records its context and request pairs and returns the set answer. An empty answer
// stands for a server that did not respond.
class scripteddriver : public kvgenerationdriver {
public:
    std::optional<std::string> answer;
    std::vector<kvrequestpairs> requests;
    kvgenerationcontext context;

    std::optional<std::string> postCtrlDB(const kvgenerationcontext& c, const std::string&,
                                          const kvrequestpairs& pairs) override {
        context = c;
        requests.push_back(pairs);
        return answer;
    }
};

// Bundles the applet type table, the scripted driver and the editor, so each test gets a fresh
// window.
struct editorwindow {
    kvapplettypetable types = editortest::builtinTypes();
    scripteddriver driver;
    kvvelumoconfiguration2 editor;

    // `font1` is the status line's.
    explicit editorwindow(const QFont& font1 = QFont())
        : editor(nullptr, 0, QFont(), font1, QFont(), QFont(), QPixmap(), QPixmap(), QPixmap(), nullptr, nullptr) {
        // The driver must be set before any Create, or nothing would be recorded.
        editor.setGenerationDriver(&driver);
        // The fixed clock puts "777" into the created value of every written project.
        editor.clock = [] { return int64_t{777}; };
    }
    // setProject returns false for a project it refuses and then keeps the one already shown. Its
    // folders are system "/sys/", work "/work/" and templates "/sys/templates/".
    bool open(const std::string& peq, const std::string& data, const std::string& type = "FLASH") {
        return editor.setProject({}, peq, data, type, types, "/sys/", "/work/", "/sys/templates/");
    }
    template <class W>
    W* control(const std::string& name) {
        // The control built for a parameter is looked up by name. A missing one or one of another
        // widget class records a failure and returns null.
        auto* w = qobject_cast<W*>(editor.controlOf(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A mouse press alone triggers generation; no release is needed.
    void createApplet() { QTest::mousePress(editor.createButton(), Qt::LeftButton); }
};

TEST(kvvelumoconfiguration, builtWithButtonsStatusLineAndHiddenLog) {
    editorwindow w;
    // The window has a fixed 640 by 460 size, with the three buttons in one row at y 410.
    EXPECT_EQ(w.editor.size(), QSize(640, 460));
    EXPECT_EQ(w.editor.statusLine()->text(), " ");
    EXPECT_EQ(w.editor.createButton()->geometry(), QRect(50, 410, 150, 24));
    EXPECT_EQ(w.editor.helpButton()->geometry(), QRect(220, 410, 100, 24));
    EXPECT_EQ(w.editor.logButton()->geometry(), QRect(340, 410, 160, 24));
    EXPECT_FALSE(w.editor.logWindow()->isVisible());
    // Before any generation the log holds a placeholder text, and the log button shows it.
    EXPECT_EQ(w.editor.logWindow()->getLog(), "<NOTHING GENERATED YET>");
    QTest::mousePress(w.editor.logButton(), Qt::LeftButton);
    EXPECT_TRUE(w.editor.logWindow()->isVisible());
    w.editor.logWindow()->close();
    EXPECT_FALSE(w.editor.logWindow()->isVisible());
}

TEST(kvvelumoconfiguration, builtInFlashControlsStandInTheirCells) {
    editorwindow w;
    ASSERT_TRUE(w.open("{sections,Texts}", readData("everykind.prm")));
    EXPECT_EQ(w.editor.sectionsFolder()->count(), 2);
    // The sections folder fills the window apart from a 1-pixel margin and stops above the button
    // row.
    EXPECT_EQ(w.editor.sectionsFolder()->geometry(), QRect(1, 1, 638, 375));
    w.editor.show();
    // The lowest single-line control ends 345 pixels down its page and the rightmost 592
    // across: the page cuts none off.
    const QWidget* general = w.editor.sectionsFolder()->widget(0);
    EXPECT_GE(general->height(), 345);
    EXPECT_GE(general->width(), 592);
    // Cells are 150 pixels apart across (x 2, 152, 302) and 60 apart down. A label sits at y 5 and
    // its control at y 20 in the same 140-pixel column.
    EXPECT_EQ(w.control<QLineEdit>("width")->geometry(), QRect(2, 20, 140, 25));
    EXPECT_EQ(w.control<QLineEdit>("width")->text(), "400");
    EXPECT_EQ(w.control<QLineEdit>("appletfilename")->geometry(), QRect(302, 20, 140, 25));
    EXPECT_EQ(w.control<QComboBox>("mode")->geometry(), QRect(2, 80, 140, 25));
    EXPECT_EQ(w.control<QComboBox>("mode")->currentText(), "transparent");
    auto* label = w.editor.findChild<QLabel*>("heightlabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Applet Height :");
    EXPECT_EQ(label->geometry(), QRect(152, 5, 140, 20));
    EXPECT_EQ(label->toolTip(), "The applet height.");
    // The applet file name comes from the stored data.
    EXPECT_EQ(w.editor.getAppletFileName(), "everykind1.swf");
}

// The window mode is a drop-down that takes typed text like every selection; a stored value
// that is none of its items is shown as it was read, and what is typed reaches the effect data.
TEST(kvvelumoconfiguration, windowModeTakesTypedTextLikeEverySelection) {
    // Covers an item, an empty value and a value that is none of the items: each must be shown as
    // read without counting as an edit.
    for (const char* stored : {"transparent", "", "window"}) {
        SCOPED_TRACE(stored);
        editorwindow w;
        std::string data = readData("everykind.prm");
        // 16 is the length of "mode=transparent", so only that value is swapped.
        data.replace(data.find("mode=transparent"), 16, std::string("mode=") + stored);
        ASSERT_TRUE(w.open("{sections,Texts}", data));
        w.editor.show();
        auto* mode = w.control<QComboBox>("mode");
        ASSERT_NE(mode, nullptr);
        ASSERT_TRUE(mode->isEditable());
        QStringList items;
        for (int i = 0; i < mode->count(); ++i) items << mode->itemText(i);
        EXPECT_EQ(items, (QStringList{"opaque", "transparent"}));
        EXPECT_EQ(mode->currentText(), stored);
        EXPECT_FALSE(w.editor.hasUnsavedEdits());
        mode->lineEdit()->selectAll();
        QTest::keyClicks(mode->lineEdit(), "direct");
        kveffectdata d;
        d.setBuffer(w.editor.collectEffectData());
        // value_or("none") makes a missing mode fail the comparison instead of crashing.
        EXPECT_EQ(d.getHTMLParameter("mode").value_or("none"), "direct");
    }
}

TEST(kvvelumoconfiguration, unusableProjectsLeaveTheShownOneAlone) {
    editorwindow w;
    const std::string peq = readData("everykind.peq");
    ASSERT_TRUE(w.open(peq, readData("everykind.prm")));
    w.control<QLineEdit>("title")->setText("kept");
    // The control count before the refused opens is the measure that nothing was rebuilt.
    const auto before = w.editor.project().controls.size();

    const std::string js = "<APPLETINFO>\r\n</APPLETINFO>\r\n<JAVASCRIPT>\r\n</JAVASCRIPT>\r\n";
    const struct {
        std::string peq, data, type;
    } refused[] = {
        {peq, readData("everykind.prm"), "JAVASCRIPT"},     // FLASH data has no </HTMLGENERATOR>
        {peq, js, "JAVASCRIPT"},                            // nor this
        {peq, "<GENERATED>\r\n</GENERATED>\r\n", "FLASH"},  // no <APPLETINFO>
        {peq, "<APPLETINFO>\r\n</APPLETINFO>\r\n</X>\r\n</GENERATED>\r\n", "FLASH"},
        {"{integer,a,General,A,.}", readData("everykind.prm"), "FLASH"},     // no sections
        {"{sections,A}{book,b,A,B,.}", readData("everykind.prm"), "FLASH"},  // a book needs its switch
        {peq, crlf("<APPLETINFO>\n</APPLETINFO>\n<ACTIONSCRIPT>\ncaption=caption_1|\n</ACTIONSCRIPT>\n</GENERATED>\n"),
         "FLASH"},
    };
    // Each refused project must leave the controls, the typed title and the applet type exactly as
    // they were.
    for (const auto& r : refused) {
        EXPECT_FALSE(w.open(r.peq, r.data, r.type)) << r.data;
        EXPECT_EQ(w.editor.project().controls.size(), before);
        EXPECT_EQ(w.control<QLineEdit>("title")->text(), "kept");
        EXPECT_EQ(w.editor.getApplettype(), "FLASH");
    }
}

TEST(kvvelumoconfiguration, anEndMarkerInsideAValueDoesNotCutTheProjectShort) {
    editorwindow w;
    std::string data = readData("everykind.prm");
    // 17 is the length of "title=Hello world". The end marker inside the value must not end the
    // reading, so the later section's logo is still read.
    data.replace(data.find("title=Hello world"), 17, "title=x</GENERATED>y");
    ASSERT_TRUE(w.open(readData("everykind.peq"), data));
    EXPECT_EQ(w.control<QLineEdit>("title")->text(), "x</GENERATED>y");
    EXPECT_EQ(qobject_cast<kvfilefield*>(w.editor.controlOf("logo"))->getText(), "logo.gif");  // from the last section
}

TEST(kvvelumoconfiguration, aSecondProjectReplacesTheFirst) {
    editorwindow w;
    ASSERT_TRUE(w.open(readData("everykind.peq"), readData("everykind.prm")));
    ASSERT_NE(w.editor.controlOf("title"), nullptr);
    ASSERT_TRUE(w.open("{sections,General}",
                       "<APPLETINFO>\r\nappletname=clock\r\n</APPLETINFO>\r\n<HTMLGENERATOR>\r\n</HTMLGENERATOR>\r\n",
                       "JAVASCRIPT"));
    // The first project's controls are gone from the lookup and from the widget tree alike.
    EXPECT_EQ(w.editor.controlOf("title"), nullptr);
    EXPECT_EQ(w.editor.findChild<QLineEdit*>("title"), nullptr);
    EXPECT_EQ(w.control<QLineEdit>("appletfilename")->geometry(), QRect(2, 20, 140, 25));
    // No file name is stored in this data, so the field is empty.
    EXPECT_EQ(w.control<QLineEdit>("appletfilename")->text(), "");  // none stored
}

TEST(kvvelumoconfiguration, colourPickerOpensInsideItsPage) {
    editorwindow w;
    std::string peq = "{sections,General}";
    // 24 colour controls fill the page, so c23 lands in the lowest row.
    for (int i = 0; i < 24; ++i) peq += "{color,c" + std::to_string(i) + ",General,C,.,0,0;-}";
    ASSERT_TRUE(w.open(peq, readData("everykind.prm")));
    w.editor.show();
    auto* bottom = w.control<kvcolorbutton>("c23");  // lowest row that single controls use
    ASSERT_EQ(bottom->geometry().top(), 320);
    // Opened, the picker is taller than its closed 25 pixels and must still end inside its page.
    bottom->collapse(true);
    const QWidget* page = bottom->parentWidget();
    EXPECT_LE(bottom->geometry().bottom(), page->height() - 1);
    EXPECT_GT(bottom->geometry().height(), 25);
}

TEST(kvvelumoconfiguration, controlsGiveBackTheValuesTheyWereOpenedWith) {
    editorwindow w;
    ASSERT_TRUE(w.open(readData("everykind.peq"), readData("everykind.prm")));
    const std::string written = w.editor.collectEffectData();
    // The same text as the plain writer makes from the stored values.
    const editortest::project plain("FLASH", readData("everykind.peq"), readData("everykind.prm"));
    // The editor must write exactly what the plain writer makes from the stored values at the same
    // clock value, 777.
    EXPECT_EQ(written, plain.write(777));
    // Reading back what was written and writing again must change nothing.
    ASSERT_TRUE(w.open(readData("everykind.peq"), written));
    EXPECT_EQ(w.editor.collectEffectData(), written);
}

// A project whose file list names ten thousand files opens in moments: building every row and its
// dialog up front took many seconds and hundreds of megabytes, so only the rows in view get widgets
// and no dialog is made before it is asked for. Every name still comes back.
TEST(kvvelumoconfiguration, aFileListOfTenThousandEntriesOpensQuickly) {
    std::string data = readData("everykind.prm");
    std::string many;
    // Ten thousand lines replace the two stored image entries.
    for (int i = 0; i < 10000; ++i) many += "images" + std::to_string(i) + "=f" + std::to_string(i) + ".jpg\n";
    const std::string two = "images0=a.jpg\nimages1=b.jpg\n";
    data.replace(data.find(two), two.size(), many);
    editorwindow w;
    ASSERT_TRUE(w.open(readData("everykind.peq"), data));
    w.editor.show();
    auto* list = w.control<kvfilelist>("images");
    ASSERT_NE(list, nullptr);
    // One empty row is added after the stored names for adding more.
    EXPECT_GE(list->rowCount(), 10000u);  // and an empty row to add to
    // Only rows near the view are built.
    EXPECT_LE(list->builtRows(), 100u);
    // No file dialog exists before one is asked for.
    EXPECT_TRUE(w.editor.findChildren<kvfiledialog*>().isEmpty());
    const std::string written = w.editor.collectEffectData();
    // The first and last names are written in CR LF lines, and no name past the ten thousand is
    // invented.
    for (const char* line : {"\nimages0=f0.jpg\r\n", "\nimages9999=f9999.jpg\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
    EXPECT_EQ(written.find("images10000="), std::string::npos);
}

TEST(kvvelumoconfiguration, editingAndCreatingAnAppletSendsTheEffectData) {
    editorwindow w;
    ASSERT_TRUE(w.open(readData("everykind.peq"), readData("everykind.prm")));
    w.editor.show();
    // Answer lines are a status code, the message for the status line, a number, a log header, and
    // log lines.
    w.driver.answer =
        "0\r\nApplet was generated correctly...\r\n12345\r\n--Generator Log--\r\nlog : one\r\nLOG : two\r\nother\r\n";

    auto* title = w.control<QLineEdit>("title");
    title->selectAll();
    QTest::keyClicks(title, "New title");
    // Clicking unticks the stored loop value, which is then written as "0".
    QTest::mouseClick(w.control<QCheckBox>("loop"), Qt::LeftButton, {}, QPoint(5, 5));
    auto* style = w.control<QComboBox>("style");
    style->setFocus();
    QTest::keyClick(style, Qt::Key_Up);  // Italic -> Bold
    auto* lines = w.control<QPlainTextEdit>("lines");
    lines->moveCursor(QTextCursor::End);
    QTest::keyClick(lines, Qt::Key_Return);
    QTest::keyClicks(lines, "fourth");
    auto* menu = w.control<kvtreefield>("menu");
    ASSERT_NE(menu, nullptr);

    // One request is sent, with one pair, "data", carrying the whole effect data, together with
    // the folders and applet type.
    w.createApplet();
    ASSERT_EQ(w.driver.requests.size(), 1u);
    ASSERT_EQ(w.driver.requests[0].size(), 1u);
    EXPECT_EQ(w.driver.requests[0][0].first, "data");
    EXPECT_EQ(w.driver.context.workfolder, "/work/");
    EXPECT_EQ(w.driver.context.templatefolder, "/sys/templates/");
    EXPECT_EQ(w.driver.context.applettype, "FLASH");

    kveffectdata d;
    d.setBuffer(w.driver.requests[0][0].second);
    EXPECT_EQ(*d.appletinfoparameters.get("created"), "777");
    EXPECT_EQ(*d.actionscriptparameters.get("title"), "New title");
    EXPECT_EQ(*d.actionscriptparameters.get("loop"), "0");
    // Key_Up moved the style from Italic to Bold, and it is written as the index "1".
    EXPECT_EQ(*d.actionscriptparameters.get("style"), "1");
    // A text list is written with every line followed by "|", including the fourth line typed
    // here.
    EXPECT_EQ(*d.actionscriptparameters.get("lines"), "first|second|third|fourth|");
    // The link list keeps one entry per line, with blank entries as a single space, and count
    // reads 4.
    EXPECT_EQ(*d.actionscriptparameters.get("links"), "a.html|b.html| | |");
    EXPECT_EQ(*d.actionscriptparameters.get("count"), "4");
    // Tree values are written as name|value pairs per node; the node 1/1 without an icon gets an
    // empty value.
    EXPECT_EQ(*d.actionscriptparameters.get("icon"), "icon_1|home.gif|icon_1_1||icon_2|prod.gif|");
    EXPECT_EQ(*d.generatedparameters.get("label_1_1"), "Child");

    EXPECT_EQ(w.editor.statusLine()->text(), "Applet was generated correctly...");
    // Only log lines starting "log" or "LOG" are kept, with that word removed, so "log : one"
    // becomes ": one" and "other" is dropped.
    EXPECT_EQ(w.editor.logWindow()->getLog(), ": one\n: two\n");

    // Without an answer, and with an answer of one line.
    w.driver.answer.reset();
    w.createApplet();
    // No answer at all gives this status.
    EXPECT_EQ(w.editor.statusLine()->text(), "Server did not respond...");
    w.driver.answer = "-1\r\nError when generating...\r\n0--Generator Log--\r\nlog : Exception : bad\r\n";
    w.createApplet();
    // Status -1 shows the second line after "Server error : ".
    EXPECT_EQ(w.editor.statusLine()->text(), "Server error : Error when generating...");
    w.driver.answer = "0";
    w.createApplet();
    // A one-line answer has no message to show, and gives a communication error.
    EXPECT_EQ(w.editor.statusLine()->text(), "Error in communication with server...");
}

TEST(kvvelumoconfiguration, editingTheMenuTreeSendsItsNodes) {
    editorwindow w;
    ASSERT_TRUE(w.open(readData("everykind.peq"), readData("everykind.prm")));
    w.editor.show();
    w.driver.answer = "0\r\nApplet was generated correctly...\r\n1\r\n--Generator Log--\r\n";
    auto* menu = w.control<kvtreefield>("menu");
    ASSERT_NE(menu, nullptr);
    // The menu's page is brought forward so that clicks reach its tree.
    w.editor.sectionsFolder()->setCurrentWidget(menu->parentWidget());

    // The second row is node 1/1: its caption is typed over, its condition ticked.
    QTest::mouseClick(menu->imageTree()->innerControl(), Qt::LeftButton, {}, QPoint(40, 25));
    ASSERT_NE(menu->shownItem(), nullptr);
    ASSERT_EQ(menu->shownItem()->path, "1/1");
    menu->textField(0)->selectAll();
    QTest::keyClicks(menu->textField(0), "News");
    QTest::mouseClick(menu->conditionField(0), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(menu->addSiblingButton(), Qt::LeftButton);  // 1/2, empty, after 1/1

    w.createApplet();
    ASSERT_EQ(w.driver.requests.size(), 1u);
    kveffectdata d;
    d.setBuffer(w.driver.requests[0][0].second);
    EXPECT_EQ(*d.actionscriptparameters.get("caption"),
              "caption_1|Home|caption_1_1|News|caption_1_2||caption_2|Products|");
    // Every node, the new empty 1/2 included, gets a bold and a target value.
    EXPECT_EQ(*d.actionscriptparameters.get("bold"), "bold_1|1|bold_1_1|1|bold_1_2|0|bold_2|1|");
    EXPECT_EQ(*d.actionscriptparameters.get("target"), "target_1|1|target_1_1|0|target_1_2|0|target_2|0|");
    // The caption's generated value is written to the generated section.
    EXPECT_EQ(*d.generatedparameters.get("caption_GS"), "5;Arial");
    EXPECT_EQ(w.editor.statusLine()->text(), "Applet was generated correctly...");

    // What was sent opens again as the same tree.
    const std::string sent = w.driver.requests[0][0].second;
    // The sent data must open as the same tree and write the same text again.
    ASSERT_TRUE(w.open(readData("everykind.peq"), sent));
    EXPECT_EQ(w.editor.collectEffectData(), sent);
}

// Parameters that find no room on their page have no control; the status line names them, and
// what the editor sends and saves keeps their values as loaded, next to the edits of the shown ones.
TEST(kvvelumoconfiguration, parametersWithoutRoomAreNamedAndKeepTheirValues) {
    editorwindow w;
    const editortest::project p("FLASH", readData("overflow.peq"), readData("overflow.prm"));
    ASSERT_TRUE(w.open(readData("overflow.peq"), readData("overflow.prm")));
    // The warning names the unplaced parameters, and the tooltip holds the plan's full notice.
    EXPECT_TRUE(w.editor.statusLine()->text().startsWith("Warning! No room to show (values kept as loaded): \"Fifth"));
    EXPECT_EQ(w.editor.statusLine()->toolTip(), qtext(*p.plan.unshownNotice()));
    // None of these parameters got a control.
    for (const char* name : {"t5", "title", "style", "pages", "logo", "images"})
        EXPECT_EQ(w.editor.controlOf(name), nullptr) << name;
    // Opening with unplaced parameters must not count as an edit.
    EXPECT_FALSE(w.editor.hasUnsavedEdits());

    w.driver.answer = "0\r\nApplet was generated correctly...\r\n1\r\n";
    auto* first = w.control<QPlainTextEdit>("t1");
    ASSERT_NE(first, nullptr);
    first->setPlainText("changed");
    w.createApplet();
    ASSERT_EQ(w.driver.requests.size(), 1u) << w.editor.statusLine()->text().toStdString();
    const std::string sent = w.driver.requests[0][0].second;
    kveffectdata d;
    d.setBuffer(sent);
    // The shown field's edit is sent next to the unshown values exactly as they were loaded.
    EXPECT_EQ(*d.actionscriptparameters.get("t1"), "changed|");
    EXPECT_EQ(*d.actionscriptparameters.get("t5"), "kept one|kept two|");
    EXPECT_EQ(*d.actionscriptparameters.get("title"), "Kept title");
    EXPECT_EQ(*d.actionscriptparameters.get("style"), "2");
    EXPECT_EQ(*d.actionscriptparameters.get("pages"), "Kept page|Line a{}line b|");
    EXPECT_EQ(*d.actionscriptparameters.get("logo"), "kept.gif");
    EXPECT_EQ(*d.actionscriptparameters.get("images1"), "kept2.jpg");

    // Opened again, the sent project gives back the same data; one that fits clears the notice.
    ASSERT_TRUE(w.open(readData("overflow.peq"), sent));
    // The sent project opens again with the same parameters unplaced and gives back the same data.
    EXPECT_EQ(w.editor.collectEffectData(), sent);
    ASSERT_TRUE(w.open(readData("everykind.peq"), readData("everykind.prm")));
    // A project where everything fits resets the status line to a single blank.
    EXPECT_EQ(w.editor.statusLine()->text(), " ");
}

TEST(kvvelumoconfiguration, valuesThatCannotBeWrittenSendNothing) {
    editorwindow w;
    // With this texts definition the stored values cannot be written, so Create sends nothing and
    // reports a communication error.
    ASSERT_TRUE(w.open("{sections,General}{texts,lines,General,Lines,.,0,0;-,20,1}", readData("everykind.prm")));
    w.driver.answer = "0\r\nApplet was generated correctly...\r\n1\r\n";
    w.createApplet();
    EXPECT_TRUE(w.driver.requests.empty());
    EXPECT_EQ(w.editor.statusLine()->text(), "Error in communication with server...");
}

// Integer and double fields are plain text fields: what is typed stays, and the effects' scripts
// read what is no number as their default. Only the values the movie generator reads as whole
// numbers itself (the stage size, font sizes) stop a generation when they are none.
TEST(kvvelumoconfiguration, numberFieldsTakeAnyTextAndOnlyTheGeneratorsNumbersAreChecked) {
    editorwindow w;
    ASSERT_TRUE(w.open(readData("everykind.peq") + "{integer,fontsize,Texts,Font Size,Points.,2,4;-}",
                       readData("everykind.prm")));
    w.editor.show();
    w.driver.answer = "0\r\nApplet was generated correctly...\r\n1\r\n";
    // "fast" and "0.5.1" are no numbers but stay as typed and are sent unchanged.
    for (const auto& [name, typed] : {std::pair{"delay", "fast"}, {"scale", "0.5.1"}}) {
        auto* field = w.control<QLineEdit>(name);
        field->clear();
        QTest::keyClicks(field, typed);
        EXPECT_EQ(field->text(), typed) << name;
    }
    // Typing into number fields sets no message.
    EXPECT_EQ(w.editor.statusLine()->text(), " ");
    QTest::keyClicks(w.control<QLineEdit>("fontsize"), "14");
    w.createApplet();
    ASSERT_EQ(w.driver.requests.size(), 1u) << w.editor.statusLine()->text().toStdString();
    kveffectdata d;
    d.setBuffer(w.driver.requests[0][0].second);
    EXPECT_EQ(*d.actionscriptparameters.get("delay"), "fast");
    EXPECT_EQ(*d.actionscriptparameters.get("scale"), "0.5.1");
    EXPECT_EQ(*d.actionscriptparameters.get("fontsize"), "14");

    struct Case {
        const char* field;
        const char* label;
        const char* value;
    };
    // Width, height and the font size are checked as whole numbers: a word, an empty value, a
    // decimal and an 11-digit value beyond int range each stop the generation.
    for (const Case& c : {Case{"width", "Applet Width", "wide"}, Case{"height", "Applet Height", ""},
                          Case{"fontsize", "Font Size", "12.5"}, Case{"fontsize", "Font Size", "99999999999"}}) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        auto* field = w.control<QLineEdit>(c.field);
        const QString before = field->text();
        field->setText(c.value);
        w.createApplet();
        // The request count stays at the one sent earlier, so a refused Create sends nothing.
        EXPECT_EQ(w.driver.requests.size(), 1u);
        EXPECT_EQ(w.editor.statusLine()->text(),
                  QString("Error! \"%1\" takes a whole number (such as 12 or -3), not \"%2\".").arg(c.label, c.value));
        // The field is restored so the next case fails only on its own value.
        field->setText(before);
    }
    w.createApplet();
    // With every number valid again, a second request goes out.
    EXPECT_EQ(w.driver.requests.size(), 2u) << w.editor.statusLine()->text().toStdString();
}

// A book page or a tree node holds text only while it is shown; one whose text the code page
// cannot hold keeps what was typed while out of sight, and generation names the character and
// the parameter instead of sending "?".
TEST(kvvelumoconfiguration, aCharacterTheCodePageLacksOutOfSightIsKeptAndNamed) {
    // A tree node's caption is edited in a QLineEdit, a book page in a QPlainTextEdit.
    const auto textOf = [](QWidget* field) {
        if (auto* e = qobject_cast<QLineEdit*>(field)) return e->text();
        return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
    };
    struct Case {
        const char* control;
        const char* label;
        // Shows the element to edit and gives the field that edits it.
        std::function<QWidget*(QWidget* control)> edit;
        // Turns to another element, or back to the edited one.
        std::function<void(QWidget* control, bool back)> turn;
        const char* parameter;
        const char* sent;
    };
    // Presses the menu tree's row at pixel height y.
    const auto row = [](QWidget* control, int y) {
        QTest::mouseClick(static_cast<kvtreefield*>(control)->imageTree()->innerControl(), Qt::LeftButton, {},
                          QPoint(40, y));
    };
    const Case cases[] = {
        {"pages", "Pages", [](QWidget* c) -> QWidget* { return static_cast<kvtextbook*>(c)->textArea(); },
         [](QWidget* c, bool back) {
             auto* book = static_cast<kvtextbook*>(c);
             QTest::mouseClick(back ? book->previousButton() : book->nextButton(), Qt::LeftButton);
         },
         "pages", "ok \x80|Line a{}line b|"},
        {"menu", "Menu",
         [&](QWidget* c) -> QWidget* {
             row(c, 25);  // node 1/1
             return static_cast<kvtreefield*>(c)->textField(0);
         },
         [&](QWidget* c, bool back) { row(c, back ? 25 : 5); }, "caption",
         "caption_1|Home|caption_1_1|ok \x80|caption_2|Products|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        editorwindow w;
        ASSERT_TRUE(w.open(readData("everykind.peq"), readData("everykind.prm")));
        w.editor.show();
        w.driver.answer = "0\r\nApplet was generated correctly...\r\n1\r\n";
        QWidget* control = w.editor.controlOf(c.control);
        ASSERT_NE(control, nullptr);
        w.editor.sectionsFolder()->setCurrentWidget(control->parentWidget());

        QWidget* field = c.edit(control);
        // Ctrl+A selects all, so the typed text replaces the element's text.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, "ok ");
        // A key event carrying text types a character that has no key on the test keyboard.
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString::fromUtf8("\u2713"), Qt::NoModifier);
        const QString typed = QString::fromUtf8("ok \u2713");
        ASSERT_EQ(textOf(field), typed);
        c.turn(control, false);
        // Another element is now shown, so the typed text is out of sight and held by the control.
        ASSERT_NE(textOf(field), typed);

        w.createApplet();
        // The character is caught before sending: no request goes out, and the message names it
        // and the parameter's label.
        EXPECT_TRUE(w.driver.requests.empty());
        EXPECT_EQ(w.editor.statusLine()->text(),
                  QString::fromUtf8("Error! \"%1\" holds \"\u2713\" (U+2713), which movies cannot show: replace it.")
                      .arg(c.label));

        // Back at the element the text is as typed; the euro sign in its place goes through.
        c.turn(control, true);
        EXPECT_EQ(textOf(field), typed);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, "ok ");
        // A character the code page has replaces the one it lacks and passes the check.
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString::fromUtf8("\u20AC"), Qt::NoModifier);
        c.turn(control, false);
        w.createApplet();
        ASSERT_EQ(w.driver.requests.size(), 1u) << w.editor.statusLine()->text().toStdString();
        kveffectdata d;
        d.setBuffer(w.driver.requests[0][0].second);
        // The element reaches the effect data with the character as the single byte in the
        // expected value.
        EXPECT_EQ(*d.actionscriptparameters.get(c.parameter), c.sent);

        // A straight double quote out of sight is refused the same way, typographic ones are not.
        c.turn(control, true);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, "say \"hi\"");
        c.turn(control, false);
        w.createApplet();
        // Still only the earlier request: the straight quote stopped this one.
        EXPECT_EQ(w.driver.requests.size(), 1u);
        EXPECT_EQ(w.editor.statusLine()->text(),
                  QString::fromUtf8("Error! \"%1\" holds a straight quote (\"): use \u201C and \u201D instead.")
                      .arg(c.label));
        c.turn(control, true);
        // Back at the element, the refused text is still there to correct.
        EXPECT_EQ(textOf(field), "say \"hi\"");
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString::fromUtf8("ok \u201Chi\u201D"),
                            Qt::NoModifier);
        c.turn(control, false);
        w.createApplet();
        // Typographic quotes pass, and a second request goes out.
        EXPECT_EQ(w.driver.requests.size(), 2u) << w.editor.statusLine()->text().toStdString();
    }
}

// A straight double quote typed into any shown field stops the generation with the parameter
// named: read back, the effect data would have lost it without a word.
TEST(kvvelumoconfiguration, aStraightDoubleQuoteIsRefusedWithItsParameterNamed) {
    struct Case {
        const char* control;
        const char* label;
        std::function<void(QWidget*, const QString&)> type;
    };
    const Case cases[] = {
        {"title", "Title", [](QWidget* c, const QString& t) { static_cast<QLineEdit*>(c)->setText(t); }},
        {"lines", "Lines", [](QWidget* c, const QString& t) { static_cast<QPlainTextEdit*>(c)->setPlainText(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        editorwindow w;
        ASSERT_TRUE(w.open(readData("everykind.peq"), readData("everykind.prm")));
        w.editor.show();
        w.driver.answer = "0\r\nApplet was generated correctly...\r\n1\r\n";
        // The field is a shown top-level control, not an element of a book or tree.
        QWidget* field = w.editor.controlOf(c.control);
        ASSERT_NE(field, nullptr);
        // The quote is named even after a character the code page lacks, as it comes first.
        c.type(field, QString::fromUtf8("He said \"hi\" \u2713"));
        w.createApplet();
        // Nothing is sent, and the message names the label and offers the typographic quotes.
        EXPECT_TRUE(w.driver.requests.empty());
        const QString said = w.editor.statusLine()->text();
        EXPECT_TRUE(said.contains(QString("\"%1\"").arg(c.label)) && said.contains("straight quote") &&
                    said.contains(QString::fromUtf8("\u201C and \u201D")))
            << said.toStdString();

        c.type(field, QString::fromUtf8("He said \u201Chi\u201D"));
        w.createApplet();
        ASSERT_EQ(w.driver.requests.size(), 1u) << w.editor.statusLine()->text().toStdString();
        kveffectdata d;
        d.setBuffer(w.driver.requests[0][0].second);
        // The typographic quotes reach the effect data as one byte each.
        EXPECT_NE(d.actionscriptparameters.get(c.control)->find("He said \x93hi\x94"), std::string::npos);
    }
}

// The status line is one row of 518 pixels. Every message of ours that goes there fits it and
// keeps its end (what to do, the reason, what is left out), whatever names, typed text or files
// it holds; what it had to leave out is in the log window, whole.
TEST(kvvelumoconfiguration, ourMessagesFitTheStatusLineAndTheLogHasThemWhole) {
    // A label long enough that messages naming it must be shortened to fit the status line.
    const QString label = "The caption shown above the scrolling text of every slide in the show";
    const std::string peq = "{sections,Texts}\r\n{text,title,General," + latin1(label) +
                            ",The title.,2,1;Arial}\r\n{integer,fontsize,General," + latin1(label) +
                            " in points,Points.,2,4;-}\r\n";
    const std::string data =
        "<APPLETINFO>\r\nappletname=show\r\napplettype=FLASH\r\n</APPLETINFO>\r\n<ACTIONSCRIPT>\r\ntitle=Hi\r\n"
        "</ACTIONSCRIPT>\r\n<GENERATED>\r\n</GENERATED>\r\n";
    std::string names;
    // Thirty file names make the "not loaded" answer far wider than 518 pixels.
    for (int i = 0; i < 30; ++i)
        names += (i ? ", " : "") + std::string("holiday picture ") + std::to_string(i) + ".jpg";
    const std::string missing = "Applet was generated without " + names + " (could not be loaded)...";
    struct Case {
        const char* what;
        std::function<void(editorwindow&)> act;
        QString end;    // the status line ends so
        // An empty whole means the message fits, and the log holds only the answer's log line.
        QString whole;  // and the log window holds this line (none: the message fits as it is)
    };
    const Case cases[] = {
        {"straight quote", [](editorwindow& w) { w.control<QLineEdit>("title")->setText("say \"hi\""); },
         QString::fromUtf8("\" holds a straight quote (\"): use \u201C and \u201D instead."),
         "Error! \"" + label +
             QString::fromUtf8("\" holds a straight double quote (\"), which the project cannot keep. Please use "
                               "\u201C and \u201D instead.")},
        {"character movies cannot show",
         [](editorwindow& w) { w.control<QLineEdit>("title")->setText(QString::fromUtf8("ok \u2713")); },
         QString::fromUtf8("\" holds \"\u2713\" (U+2713), which movies cannot show: replace it."),
         "Error! \"" + label +
             QString::fromUtf8("\" holds the character \"\u2713\" (U+2713), which movies cannot "
                               "show. Please replace it.")},
        {"not a number", [](editorwindow& w) { w.control<QLineEdit>("fontsize")->setText(QString(120, '9') + " pt"); },
         " pt\".",
         "Error! \"" + label + " in points\" takes a whole number (such as 12 or -3), not \"" + QString(120, '9') +
             " pt\"."},
        {"media not loaded", [&](editorwindow& w) { w.driver.answer = "0\r\n" + missing + "\r\n1\r\nlog : one\r\n"; },
         " (could not be loaded)...", ": one\n" + qtext(missing)},
        {"player not copied",
         [](editorwindow& w) {
             w.driver.answer =
                 "0\r\nApplet was generated, but its page lacks the player: No space left on "
                 "device...\r\n1\r\nlog : one\r\n";
         },
         "No space left on device...", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The status line's font decides how much text fits into 518 pixels.
        editorwindow w(QFont("Liberation Sans", 10));  // the program's font of the status line
        ASSERT_TRUE(w.open(peq, data));
        w.editor.show();
        // A successful answer by default; a case may set its own answer or spoil a field instead.
        w.driver.answer = "0\r\nApplet was generated correctly...\r\n1\r\nlog : one\r\n";
        // Valid numbers for the checked fields, so only the case's own problem can stop the
        // generation.
        for (const auto& [name, value] : {std::pair{"width", "400"}, {"height", "300"}, {"fontsize", "12"}})
            w.control<QLineEdit>(name)->setText(value);
        c.act(w);
        w.createApplet();
        QLabel* line = w.editor.statusLine();
        const QString shown = line->text();
        // The shown message must fit the label's contents width, and its end must survive the
        // shortening.
        EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(shown), line->contentsRect().width())
            << shown.toStdString();
        EXPECT_EQ(line->contentsRect().width(), 518);
        EXPECT_TRUE(shown.endsWith(c.end)) << shown.toStdString();
        const QString log = w.editor.logWindow()->logfield->toPlainText();
        // When shortening was needed, the log's last line is the whole message.
        if (c.whole.isEmpty())
            EXPECT_EQ(log, ": one\n");
        else
            EXPECT_TRUE(log.endsWith(c.whole + "\n")) << log.toStdString();
    }
    // So does the warning of a project that opens with parameters that found no room.
    editorwindow w(QFont("Liberation Sans", 10));
    const editortest::project p("FLASH", readData("overflow.peq"), readData("overflow.prm"));
    ASSERT_TRUE(w.open(readData("overflow.peq"), readData("overflow.prm")));
    QLabel* line = w.editor.statusLine();
    // The warning for unplaced parameters is shortened to the same width and keeps its beginning.
    EXPECT_LE(QFontMetrics(line->font()).horizontalAdvance(line->text()), 518) << line->text().toStdString();
    EXPECT_TRUE(line->text().startsWith(
        "Warning! No room to show (values kept as loaded): \"Fifth lines\" (page Texts), \"Title\""))
        << line->text().toStdString();
    // The log holds the placeholder followed by the full notice.
    EXPECT_EQ(w.editor.logWindow()->logfield->toPlainText(),
              "<NOTHING GENERATED YET>\n" + qtext(*p.plan.unshownNotice()) + "\n");
}

// A deleted node takes what was typed at it along: nothing left of it stops the generation.
TEST(kvvelumoconfiguration, aDeletedNodesCharacterTheCodePageLacksStopsNothing) {
    editorwindow w;
    ASSERT_TRUE(w.open(readData("everykind.peq"), readData("everykind.prm")));
    w.editor.show();
    w.driver.answer = "0\r\nApplet was generated correctly...\r\n1\r\n";
    auto* menu = w.control<kvtreefield>("menu");
    ASSERT_NE(menu, nullptr);
    w.editor.sectionsFolder()->setCurrentWidget(menu->parentWidget());
    // Presses the menu tree's row at pixel height y.
    const auto row = [&](int y) {
        QTest::mouseClick(menu->imageTree()->innerControl(), Qt::LeftButton, {}, QPoint(40, y));
    };

    row(25);  // node 1/1, left and shown again
    // This character is one the code page lacks, typed at node 1/1.
    QTest::sendKeyEvent(QTest::Click, menu->textField(0), Qt::Key_unknown, QString::fromUtf8("\u2713"), Qt::NoModifier);
    // Leaving and returning makes 1/1 hold the text while out of sight; then the node is deleted.
    row(5);
    row(25);
    QTest::mouseClick(menu->deleteButton(), Qt::LeftButton);
    w.createApplet();
    ASSERT_EQ(w.driver.requests.size(), 1u) << w.editor.statusLine()->text().toStdString();
    kveffectdata d;
    d.setBuffer(w.driver.requests[0][0].second);
    // Only the remaining nodes are written, and the deleted node's character no longer stops the
    // generation.
    EXPECT_EQ(*d.actionscriptparameters.get("caption"), "caption_1|Home|caption_2|Products|");
}

// Main object with settable folders that records every local address it is asked to open and does
// nothing for the other calls.
class recordingmain : public kvmainobject {
public:
    std::string system = "/sys/", work = "/work/";
    std::vector<std::string> fonts{"a.fft"};
    std::vector<std::string> opened;
    const std::string& getSystemFolder() const override { return system; }
    const std::string& getWorkFolder() const override { return work; }
    const std::vector<std::string>& getFontList() const override { return fonts; }
    QWidget* getShellWindow() const override { return nullptr; }
    void executeLocalURL(const std::string& address) override { opened.push_back(address); }
    void runAppletBrowser(const std::string&) override {}
    void createScreenSaver(const std::string&) override {}
    void showBriefMessage(const std::string&) override {}
    void hideBriefMessage() override {}
};

TEST(kvvelumoconfiguration, helpOpensTheEffectsPageAndFoldersReachTheFileFields) {
    kvapplettypetable types = editortest::builtinTypes();
    recordingmain main;
    // No driver is given; the main object receives the help addresses.
    kvvelumoconfiguration2 editor(nullptr, 0, QFont(), QFont(), QFont(), QFont(), QPixmap(), QPixmap(), QPixmap(),
                                  nullptr, &main);
    // Help opens the effect's own page in the documentation folder, the user guide while the
    // effect has none, and never a page that a name from the file leads to elsewhere.
    QTemporaryDir system;
    ASSERT_TRUE(system.isValid());
    // A temporary system folder, so the help files can really exist or be missing.
    main.system = latin1(system.path()) + "/";
    const std::string documentation = main.system + "documentation/";
    ASSERT_TRUE(QDir().mkpath(qtext(documentation + "applets")));
    // Only everykind has a help page of its own. A page also exists one level up, outside the
    // applets folder.
    QFile(qtext(documentation + "applets/everykindhelp.html")).open(QIODevice::WriteOnly);
    QFile(qtext(documentation + "secrethelp.html")).open(QIODevice::WriteOnly);
    struct Case {
        std::string appletname, opened;
    };
    // An existing page is opened. With no page the user guide index is opened. "../secret" would
    // lead to the page outside applets, and the index is opened instead.
    for (const Case& c :
         {Case{"everykind", documentation + "applets/everykindhelp.html"}, Case{"ticker", documentation + "index.html"},
          Case{"../secret", documentation + "index.html"}}) {
        std::string data = readData("everykind.prm");
        // 20 is the length of "appletname=everykind", so only the name changes.
        data.replace(data.find("appletname=everykind"), 20, "appletname=" + c.appletname);
        ASSERT_TRUE(editor.setProject({}, readData("everykind.peq"), data, "FLASH", types, "/sys/", "/work/", "/t/"));
        main.opened.clear();
        QTest::mousePress(editor.helpButton(), Qt::LeftButton);
        EXPECT_EQ(main.opened, std::vector<std::string>{"file://" + c.opened}) << c.appletname;
    }

    auto* logo = qobject_cast<kvfilefield*>(editor.controlOf("logo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getText(), "logo.gif");
    EXPECT_EQ(logo->getWorkFolder(), "/work/");
    // Changing the work folder reaches the file fields that already exist.
    editor.setWorkFolder("/elsewhere/");
    EXPECT_EQ(logo->getWorkFolder(), "/elsewhere/");
    editor.setAppletFileName("other.swf");
    EXPECT_EQ(editor.getAppletFileName(), "other.swf");
}

}  // namespace
