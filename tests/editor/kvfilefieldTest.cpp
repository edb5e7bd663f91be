/*
 * Tests file choosing at three levels. The first level is kvfilechoice's pure helpers: font list
 * filtering, filter patterns, base names, and placing a copy with a yes/no question. The second is
 * kvfilefield's browse flow, where ScriptedDialogs supplies queued answers and records each
 * platform dialog request. The third is kvfilelist's rows, which grow on demand and get widgets
 * only when in view. Three temporary folders play the work folder, the fonts folder and a folder
 * elsewhere. The fixture resets the shared last folder so that each test starts alike.
 */
#include "editor/model/kvfilechoice.h"
#include "editor/kvfiledialog.h"
#include "editor/kvfilefield.h"
#include "editor/kvfilelist.h"
#include "support/ScriptedDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using Names = std::vector<std::string>;

namespace {

// An ASSERT here returns only from this helper, so the calling test keeps running after a failed
// open.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing file reads as "<missing>", so expectations fail visibly instead of matching empty
    // content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Folders as the editor passes them: joined directly with a name.
std::string folder(const QString& path) { return QDir(path).absolutePath().toStdString() + "/"; }

class FileFieldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(work.isValid() && fonts.isValid() && elsewhere.isValid());
        // The last browsed folder is shared by all fields, as the test at 482 shows, so it is
        // cleared before each test.
        kvfilefield::resetLastFolder();
    }
    kvfilefield* field(const std::string& extensions, const std::string& text = "") {
        // Each field gets the work folder, the window as dialog parent and the fonts folder. Its
        // font listing is {"myfont.fft", "notes.txt"}; the font dialog at 449 offers only the .fft
        // entry.
        auto* f = new kvfilefield(&window, 0, text, folder(work.path()), &window, folder(fonts.path()), extensions,
                                  {"myfont.fft", "notes.txt"}, QFont());
        f->setBounds(0, 0, 140, 25);
        return f;
    }
    QTemporaryDir work, fonts, elsewhere;
    QWidget window;
    ScriptedDialogs dialogs;
};

}  // namespace

TEST(kvfilechoice, FontDialogOffersMatchingNamesAndBuiltInFonts) {
    const Names listing{"a.fft", "b.txt", "c.FFT.bak"};
    struct Case {
        const char* extensions;
        Names offered;
        bool refill;
    };
    // Built-in fonts are prepended, and refill is true, only when fft is the first extension.
    // "c.FFT.bak" is offered for "fft", so matching is neither a suffix test nor case-sensitive.
    // "-" passes the listing through unchanged, and ";" offers nothing.
    const Case cases[] = {
        {"fft", {"_arial", "_courier", "_timesroman", "a.fft", "c.FFT.bak"}, true},
        {"FFT;txt", {"_arial", "_courier", "_timesroman", "a.fft", "b.txt", "c.FFT.bak"}, true},
        {"txt;fft", {"a.fft", "b.txt", "c.FFT.bak"}, false},  // fft not first: the drop-down is kept
        {"-", listing, false},
        {";", {}, false},
    };
    for (const Case& c : cases) {
        const auto got = kvfilechoice::fontDialogList(listing, c.extensions);
        EXPECT_EQ(got.offered, c.offered) << c.extensions;
        EXPECT_EQ(got.refill, c.refill) << c.extensions;
    }
    // fft anywhere in the list, in any case, makes a font field.
    EXPECT_TRUE(kvfilechoice::isFontField("gif;FFT"));
    EXPECT_FALSE(kvfilechoice::isFontField("jpg;gif"));
    // Empty entries between separators are dropped.
    EXPECT_EQ(kvfilechoice::filterPatterns("jpg;;gif;"), (Names{"*.jpg", "*.gif"}));
    // Both slash kinds split off the base name, and a name without separators is returned as is.
    EXPECT_EQ(kvfilechoice::baseName("/a/b\\c.fft"), "c.fft");
    EXPECT_EQ(kvfilechoice::baseName("_arial"), "_arial");
}

TEST(kvfilechoice, PlacingNeverOverwritesADifferentFileUnasked) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.gif"), b = dir.filePath("b.gif"), same = dir.filePath("same.gif");
    writeFile(a, "new");
    writeFile(same, "new");
    int asked = 0;
    // Builds a callback that counts each question and returns a fixed answer; asked outlives every
    // callback.
    auto answer = [&](bool yes) {
        return [&asked, yes] {
            ++asked;
            return yes;
        };
    };
    using P = kvfilechoice::Placement;

    // Copying onto itself or onto identical bytes succeeds without asking.
    EXPECT_EQ(kvfilechoice::place(a.toStdString(), a.toStdString(), answer(false)), P::Placed);  // onto itself
    EXPECT_EQ(readFile(a), "new");
    EXPECT_EQ(kvfilechoice::place(a.toStdString(), same.toStdString(), answer(false)), P::Placed);  // same bytes
    EXPECT_EQ(asked, 0);

    writeFile(b, "old and different");
    // Different content asks first: a no declines and leaves the file, and a yes overwrites it.
    EXPECT_EQ(kvfilechoice::place(a.toStdString(), b.toStdString(), answer(false)), P::Declined);
    EXPECT_EQ(readFile(b), "old and different");
    EXPECT_EQ(kvfilechoice::place(a.toStdString(), b.toStdString(), answer(true)), P::Placed);
    EXPECT_EQ(readFile(b), "new");
    EXPECT_EQ(asked, 2);

    // A missing source, a missing destination folder or a folder as source fail without any
    // question, so asked stays 2.
    EXPECT_EQ(kvfilechoice::place(dir.filePath("missing").toStdString(), b.toStdString(), answer(true)), P::Failed);
    EXPECT_EQ(kvfilechoice::place(a.toStdString(), dir.filePath("no/such/x.gif").toStdString(), answer(true)),
              P::Failed);
    EXPECT_EQ(kvfilechoice::place(dir.path().toStdString(), dir.filePath("c.gif").toStdString(), answer(true)),
              P::Failed);  // a folder is no file
    EXPECT_EQ(asked, 2);
}

TEST_F(FileFieldFixture, FontFieldOffersBuiltInFontsAndCopiesNothingForThem) {
    kvfilefield* f = field("fft", "_courier");
    QTest::mouseClick(f->browseButton(), Qt::LeftButton);
    kvfiledialog* dlg = f->fontDialog();
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Select File"));
    EXPECT_EQ(dlg->fileList()->currentText(), QStringLiteral("_courier"));
    EXPECT_EQ(dlg->offered(), (Names{"_arial", "_courier", "_timesroman", "myfont.fft"}));

    dlg->fileList()->setCurrentText(QStringLiteral("_arial"));
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(f->getText(), "_arial");
    // Choosing a built-in font copies nothing into the work folder and opens no platform dialog.
    EXPECT_TRUE(QDir(work.path()).isEmpty());
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(FileFieldFixture, FontFieldCopiesTheChosenFontIntoTheWorkFolder) {
    writeFile(fonts.filePath("myfont.fft"), "FWS font");
    kvfilefield* f = field("fft", "old.fft");
    QTest::mouseClick(f->browseButton(), Qt::LeftButton);
    kvfiledialog* dlg = f->fontDialog();
    EXPECT_EQ(dlg->fileList()->currentText(), QStringLiteral("old.fft"));
    dlg->fileList()->setCurrentText(QStringLiteral("myfont.fft"));
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    // The dialog reports the full path in the fonts folder, while the field takes the base name
    // and the file is copied into work.
    EXPECT_EQ(dlg->getSelectedFile(), folder(fonts.path()) + "myfont.fft");
    EXPECT_EQ(f->getText(), "myfont.fft");
    EXPECT_EQ(readFile(work.filePath("myfont.fft")), "FWS font");

    // Cancel and the close box leave the field as it is.
    QTest::mouseClick(f->browseButton(), Qt::LeftButton);
    QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    // Cancel yields no selection.
    EXPECT_EQ(dlg->getSelectedFile(), std::nullopt);
    QTest::mouseClick(f->browseButton(), Qt::LeftButton);
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    // After the close box the dialog reports the field's current file in the work folder, and the
    // text is unchanged.
    EXPECT_EQ(dlg->getSelectedFile(), folder(work.path()) + "myfont.fft");
    EXPECT_EQ(f->getText(), "myfont.fft");
}

TEST_F(FileFieldFixture, OpenDialogOffersTheExtensionsAndRemembersTheLastFolder) {
    writeFile(elsewhere.filePath("pic 1.jpg"), "JFIF");
    kvfilefield* first = field("jpg;gif");
    kvfilefield* second = field("gif");

    dialogs.answerFile(elsewhere.filePath("pic 1.jpg"));
    QTest::mouseClick(first->browseButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.count(ScriptedDialogs::Kind::OpenFile), 1);
    const platform::FileRequest& asked = dialogs.calls[0].request;
    // Patterns come from the extensions, and the first dialog opens in the work folder with the
    // window as parent.
    EXPECT_EQ(asked.patterns, (QStringList{"*.jpg", "*.gif"}));
    EXPECT_EQ(asked.folder.toStdString(), folder(work.path()));
    EXPECT_EQ(dialogs.calls[0].parent, &window);
    EXPECT_EQ(first->getText(), "pic 1.jpg");
    EXPECT_EQ(readFile(work.filePath("pic 1.jpg")), "JFIF");

    QTest::mouseClick(second->browseButton(), Qt::LeftButton);  // cancelled
    // The second field opens where the first one chose, and with no queued answer the dialog is
    // cancelled and the text stays empty.
    EXPECT_EQ(dialogs.calls[1].request.folder.toStdString(), folder(elsewhere.path()));
    EXPECT_EQ(second->getText(), "");
}

TEST_F(FileFieldFixture, ACollidingOrFailedCopyIsReportedAndLeavesTheField) {
    writeFile(elsewhere.filePath("a.gif"), "GIF89a new");
    writeFile(work.filePath("a.gif"), "GIF89a old");
    kvfilefield* f = field("gif", "before.gif");

    dialogs.answerFile(elsewhere.filePath("a.gif"));
    // The overwrite question is answered no, so neither the work copy nor the field changes.
    dialogs.answer(false);
    QTest::mouseClick(f->browseButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::YesNo), 1);
    EXPECT_EQ(readFile(work.filePath("a.gif")), "GIF89a old");
    EXPECT_EQ(f->getText(), "before.gif");

    dialogs.answerFile(elsewhere.filePath("a.gif"));
    dialogs.answer(true);
    QTest::mouseClick(f->browseButton(), Qt::LeftButton);
    EXPECT_EQ(readFile(work.filePath("a.gif")), "GIF89a new");
    EXPECT_EQ(f->getText(), "a.gif");

    // Pointing the work folder at a missing subfolder makes the copy fail. The error text is
    // reported and the field keeps its previous name.
    f->setWorkFolder(folder(work.path()) + "missing/");
    dialogs.answerFile(elsewhere.filePath("a.gif"));
    QTest::mouseClick(f->browseButton(), Qt::LeftButton);
    EXPECT_TRUE(dialogs.lastError().startsWith(QStringLiteral("Could not copy "))) << dialogs.lastError().toStdString();
    EXPECT_EQ(f->getText(), "a.gif");
}

TEST(kvfilelist, RowsComeAtLeastSixAtATimeAndNumberedFromZero) {
    kvfilelist list(nullptr, 0, "/w/", "/f/", nullptr, "gif", {}, QFont());
    list.setBounds(0, 0, 280, 127);
    list.setElementAt("x.gif", 8);
    // Setting index 8 grows the list to 9 rows, and an empty list still gets six.
    ASSERT_EQ(list.rowCount(), 9u);
    EXPECT_EQ(list.field(8)->getText(), "x.gif");
    EXPECT_EQ(list.rowLabel(0)->text(), QStringLiteral("0"));
    // Rows are 25 pixels apart, so row 3 sits at y 75, and the grid of 9 rows is 225 high.
    EXPECT_EQ(list.field(3)->geometry(), QRect(20, 75, 240, 25));
    EXPECT_EQ(list.grid()->size(), QSize(270, 225));

    kvfilelist small(nullptr, 0, "/w/", "/f/", nullptr, "gif", {}, QFont());
    small.setBounds(0, 0, 280, 127);
    small.setElementAt("", 0);
    EXPECT_EQ(small.rowCount(), 6u);
}

TEST(kvfilelist, DownArrowAtTheBottomAddsExactlyOneRow) {
    kvfilelist list(nullptr, 0, "/w/", "/f/", nullptr, "gif", {}, QFont());
    list.setBounds(0, 0, 280, 127);
    list.setElementAt("", 0);
    list.show();
    QScrollBar* bar = list.verticalScrollBar();
    // The test needs real scroll range, or the step actions below would not move the bar.
    ASSERT_GT(bar->maximum(), bar->singleStep());

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // from the top: only scrolls
    EXPECT_EQ(list.rowCount(), 6u);
    bar->setValue(bar->maximum());
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // onto the bottom: only scrolls
    EXPECT_EQ(list.rowCount(), 6u);

    const int oldMax = bar->maximum();
    // Only a step down while already at the maximum appends a row. The range grows by one row
    // height of 25, and the value follows to the new end.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // at the bottom: one more row
    EXPECT_EQ(list.rowCount(), 7u);
    EXPECT_EQ(bar->maximum(), oldMax + 25);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// A project listing ten thousand files: only the rows in view get widgets and no row builds its
// font dialog until asked; every text is still there, typed changes included, and scrolling
// builds the rows that come into view.
TEST(kvfilelist, TenThousandRowsBuildOnlyWhatIsInView) {
    QWidget window;
    kvfilelist list(nullptr, 0, "/w/", "/f/", &window, "fft", {}, QFont());
    list.setBounds(0, 0, 280, 127);
    std::vector<std::string> names;
    for (int i = 0; i < 10000; ++i) names.push_back("f" + std::to_string(i) + ".fft");
    for (std::size_t i = 0; i < names.size(); ++i) list.setElementAt(names[i], i);
    list.show();
    EXPECT_EQ(list.rowCount(), 10000u);
    // With 10000 rows, only a bounded number get widgets, and no font dialog exists yet.
    EXPECT_LE(list.builtRows(), 50u);
    EXPECT_TRUE(window.findChildren<kvfiledialog*>().isEmpty());
    // The grid is still sized for every row: 10000 * 25 = 250000.
    EXPECT_EQ(list.grid()->height(), 250000);

    list.field(2)->setText("typed.fft");
    names[2] = "typed.fft";
    // texts() returns every row's text, including an edit made through a built row's field.
    EXPECT_EQ(list.texts(), names);

    QScrollBar* bar = list.verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_LE(list.builtRows(), 100u);
    EXPECT_EQ(list.field(9999)->getText(), "f9999.fft");
    EXPECT_EQ(list.rowLabel(9999)->text(), QStringLiteral("9999"));
    // Scrolling to the end builds the last row. Its font dialog is created on request and parented
    // to the window passed in.
    EXPECT_EQ(list.field(9999)->fontDialog()->parent(), &window);
}
