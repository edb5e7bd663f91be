/*
 * Tests the saverstub forms and text model in a Qt application, with FakeSaverSystem standing in
 * for the system. They cover how the command line chooses the mode, the RTF and plain-text reader
 * that feeds TextBox (including its size, paragraph and run bounds), and watermark placement. They
 * also cover the full-screen saver with its input and password rules, the install wizard, the
 * About dialog, uninstall, preview, and DesktopSaverSystem's launcher and script. The SaverForms
 * fixture gives each test a temporary root and a package named Stars with default captions;
 * withMovie and withPicture add a movie file and a watermark when a test asks. ScriptedDialogs
 * answers message boxes in place of a user.
 */
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QThread>
#include <QWindow>

#include <gtest/gtest.h>

#include "FakeSaverSystem.h"
#include "qtconvert/Latin1.h"
#include "saverstub/model/Common.h"
#include "saverstub/model/ReadMeText.h"
#include "saverstub/SaverProgram.h"
#include "saverstub/SimpleShockwaveFlash.h"
#include "saverstub/TextBox.h"
#include "saverstub/frmConfig.h"
#include "saverstub/frmInstallWizard.h"
#include "saverstub/frmOrvellaEngine.h"
#include "support/MovieBuilder.h"
#include "support/ScriptedDialogs.h"

using namespace saverstub;

namespace {

// A missing file yields an empty string, because the stream fails at once.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SaverForms : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        root = latin1(folder.path());
        // These are the folders FakeSaverSystem names once a test sets system.root to root.
        for (const char* sub : {"SYSTEM32", "Desktop", "tmp", "programs"})
            std::filesystem::create_directories(root + "/" + sub);
        // Fills every caption with its default, as the package reader does for empty ones.
        for (int i = 0; i < CaptionCount; ++i)
            package.captions[static_cast<size_t>(i)] = captionDefaults[static_cast<size_t>(i)];
        package.SaverName = "Stars";
    }
    // A movie with a blue background, written where the package reader would put it.
    void withMovie() {
        velumo_test::TagList tags;
        // Tag 9 sets the background colour; this blue is what summary().background is later
        // checked against as 0x0000FF.
        tags.tag(9, {0x00, 0x00, 0xFF}).showFrame().end();
        const velumo_test::Bytes swf = tags.movie(1);  // 550 x 400, 12 frames per second
        package.MovieFileName = root + "/tmp/Stars.tmp";
        std::ofstream(package.MovieFileName, std::ios::binary)
            .write(reinterpret_cast<const char*>(swf.data()), static_cast<std::streamsize>(swf.size()));
    }
    // A solid red BMP of w by h pixels becomes the watermark, placed by the codes left and top,
    // which watermarkPosition reads one axis at a time.
    void withPicture(int w, int h, int left, int top) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        package.pictureKind = PictureKind::Bitmap;
        package.WatermarkPicture = bytes.toStdString();
        package.WatermarkLeft = left;
        package.WatermarkTop = top;
    }

    QTemporaryDir folder;
    std::string root;
    Package package;
    // Starts with an empty root; tests that check real folder paths set system.root first.
    FakeSaverSystem system{""};
    ScriptedDialogs dialogs;

    // A failing saver test can leave the blank cursor pushed, so every override is popped before
    // the next test.
    void TearDown() override {
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    }
};

}  // namespace

// Traced case by case: /UNINSTALL counts only for a .exe program, and /S, /INSTALL or no argument
// on a .exe of any case installs. /S runs the saver for a .scr, and also for a file named exe that
// has no extension. /c with or without a suffix means config, /p with a handle means preview, and
// unknown or dash-led switches do nothing.
TEST(SaverModes, commandLineAndFileNameChooseTheMode) {
    struct Case {
        std::vector<std::string> args;
        const char* program;
        SaverMode mode;
    } cases[] = {
        {{"/UNINSTALL"}, "/x/Stars.exe", SaverMode::Uninstall},
        {{"/uninstall"}, "/x/Stars.scr", SaverMode::Nothing},
        {{"/INSTALL"}, "/x/Stars.scr", SaverMode::Install},
        {{"/S"}, "/x/Stars.EXE", SaverMode::Install},
        {{}, "/x/Stars.Exe", SaverMode::Install},
        {{}, "/x/Stars.scr", SaverMode::Config},
        {{"/s"}, "/x/Stars.scr", SaverMode::Saver},
        {{"/save"}, "/x/Stars.scr", SaverMode::Saver},
        {{"/c:1234"}, "/x/Stars.scr", SaverMode::Config},
        {{"/C"}, "/x/Stars.scr", SaverMode::Config},
        {{"/p", "4242"}, "/x/Stars.scr", SaverMode::Preview},
        {{"/a", "4242"}, "/x/Stars.scr", SaverMode::Nothing},
        {{"/ab"}, "/x/Stars.scr", SaverMode::Nothing},
        {{"-s"}, "/x/Stars.scr", SaverMode::Nothing},
        {{"/S"}, "/x/exe", SaverMode::Saver},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseMode(c.args, c.program), c.mode) << (c.args.empty() ? "" : c.args[0]) << " " << c.program;
}

// One paragraph as "<align>[<flags>:<text>]...": flags b, i, u, s<half points>, #rrggbb,
// @<link>.
std::string describe(const std::vector<RtfParagraph>& paragraphs) {
    std::string out;
    for (const RtfParagraph& p : paragraphs) {
        if (!out.empty()) out += "|";
        // Alignment values 0 to 3 print as l, c, r and j; a centred paragraph starts with c.
        out += "lcrj"[static_cast<int>(p.align)];
        for (const RtfRun& r : p.runs) {
            out += "[";
            if (r.bold) out += "b";
            if (r.italic) out += "i";
            if (r.underline) out += "u";
            // A size of 0 means none was set, so no s appears; \fs32 shows as s32.
            if (r.halfPoints) out += "s" + std::to_string(r.halfPoints);
            // A negative colour means the automatic colour and prints nothing; 0xff0000 prints as
            // #ff0000.
            if (r.color >= 0) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "#%06x", static_cast<unsigned>(r.color));
                out += hex;
            }
            if (!r.link.empty()) out += "@" + r.link;
            out += ":" + r.text + "]";
        }
    }
    return out;
}

TEST(SaverTexts, rtfAndLinksBecomeTheTextBoxContent) {
    EXPECT_EQ(rtfToText(R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}{\*\generator W;})"
                        R"(\pard\qc Caf\'e9 \b bold\b0\par next\line line\tab x \u8364?\u233 e \{\}\\})"),
              "Caf\xE9 bold\nnext\nline\tx ?\xE9 {}\\");
    // Cut-off escapes and unbalanced groups end the text without harm.
    EXPECT_EQ(rtfToText(R"({\rtf1 a}}}b\'4)"), "ab4");

    EXPECT_EQ(describe(textBoxParagraphs("See www.example.com, or <mailto:me@x.org>.\r\nhttp://a.b/?q=1&r=\"2\"")),
              "c[:See ][@http://www.example.com:www.example.com][:, or <][@mailto:me@x.org:mailto:me@x.org][:>.]|"
              "c[@http://a.b/?q=1&r=:http://a.b/?q=1&r=][:\"2\"]");
    // A link found inside RTF keeps the run's bold. Of the two spaces after \b0, the first ends
    // the control word, so one space remains as text.
    EXPECT_EQ(describe(textBoxParagraphs(R"({\rtf1 Hi\par\b www.x.org\b0  there})")),
              "c[:Hi]|c[b@http://www.x.org:www.x.org][: there]");

    // Only http, https, ftp and mailto open. A mail link is refused once any field other than
    // recipients, subject or body appears, however that field is cased, percent-encoded once or
    // twice, or hidden behind ; or a second ?.
    struct Link {
        const char* address;
        bool opens;
    } links[] = {{"http://x.org", true},
                 {"HTTPS://x.org", true},
                 {"mailto:a@b", true},
                 {"ftp://x.org/f", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"C:\\Windows\\x.exe", false},
                 {"/bin/sh", false},
                 // A mail link fills in recipients, subject and text, and has nothing attached.
                 {"mailto:a@b?subject=Hi&body=Stars&cc=c@d", true},
                 {"mailto:a@b?attach=/home/u/.ssh/id_rsa", false},
                 {"MAILTO:a@b?subject=x&ATTACHMENT=file:///etc/passwd", false},
                 {"mailto:a@b?%61ttach=/etc/passwd", false},
                 {"mailto:a@b?%2561ttach=/etc/passwd", false},
                 {"mailto:a@b?subject=x;attach=/etc/passwd", false},
                 {"mailto:a@b?subject=x?attach=/etc/passwd", false},
                 {"mailto:a@b?x-attach=y", false},
                 {"mailto:a@b?in-reply-to=x", false}};
    for (const Link& l : links) EXPECT_EQ(isOpenableLink(l.address), l.opens) << l.address;
}

TEST(SaverTexts, rtfFormattingOfReadMeAndAboutTexts) {
    // In the last case the text is nested 100000 groups deep and must still yield its single run.
    // In the odd-sizes case, \fs21 is kept, while \fs99999 and \cf7 beyond the table give no size
    // and no colour.
    const struct {
        const char* what;
        std::string rtf;
        std::string paragraphs;
    } cases[] = {
        {"toggles", R"({\rtf1 a\b b\i c\b0 d\i0\ul e\ulnone f\ul1 g\ul0 h})",
         "c[:a][b:b][bi:c][i:d][u:e][:f][u:g][:h]"},
        {"a group keeps its format to itself", R"({\rtf1 a{\b\i b}c})", "c[:a][bi:b][:c]"},
        {"sizes and colours from the table; \\plain resets",
         R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green128\blue0;}\fs32 big\cf1 red\cf2 green\cf0 auto\plain  x})",
         "c[s32:big][s32#ff0000:red][s32#008000:green][s32:auto][: x]"},
        {"alignment per paragraph; \\pard gives the box's centre back",
         R"({\rtf1\pard\qc T\par\pard\ql l\par\qr r\par\qj j\par\pard c})", "c[:T]|l[:l]|r[:r]|j[:j]|c[:c]"},
        {"empty paragraphs keep their line, a last paragraph mark adds none", R"({\rtf1 a\par\par b\par})",
         "c[:a]|c|c[:b]"},
        {"line breaks and tabs stay in their paragraph", R"({\rtf1 a\line b\tab c})", "c[:a\nb\tc]"},
        {"a document as a word processor writes it",
         R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}}{\colortbl ;\red0\green0\blue255;})"
         R"({\*\generator Msftedit 5.41.15.1507;}\viewkind4\uc1\pard\qc\b\f0\fs28 Stars\b0\fs20\par)"
         "\r\n"
         R"(\pard\ql Caf\'e9 \cf1\ul www.example.com\cf0\ulnone  \u8364?\par})",
         "c[bs28:Stars]|l[s20:Caf\xE9 ][us20#0000ff:www.example.com][s20: ?]"},
        {"odd sizes and colour indexes beyond the table", R"({\rtf1\fs21\cf7 a\fs99999 b})", "c[s21:a][:b]"},
        {"nesting deeper than any text needs", std::string(100000, '{') + "\\rtf1 x" + std::string(100000, '}'),
         "c[:x]"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(readRtf(c.rtf)), c.paragraphs) << c.what;
}

// The character 0 would cut the text short wherever it is taken for a C string: no spelling of
// it reaches the box.
TEST(SaverTexts, noZeroCharacterReachesTheBox) {
    EXPECT_EQ(rtfToText(R"({\rtf1 a\u0?b\u-65536?c\'00d\uc0\u0 e})"), "abcde");
    // The explicit length 11 keeps the raw zero byte that a string literal alone would end at.
    EXPECT_EQ(rtfToText(std::string("{\\rtf1 f\0g}", 11)), "fg");
    // Length 7 keeps both zeros; the trailing zero is all of the second paragraph, which is left
    // empty.
    EXPECT_EQ(describe(textBoxParagraphs(std::string("h\0i\r\n\0", 7))), "c[:hi]|c");
}

// A text beyond the limit shows a message in its place; the limit itself still shows. Within
// it, a paragraph's formats and links are bounded, and what passes the bound keeps its text.
TEST(SaverTexts, theBoxIsHandedABoundedText) {
    // One byte over kMaxPackageTextBytes replaces the whole text with tooLargeTextMessage.
    const std::vector<RtfParagraph> large = textBoxParagraphs(std::string(kMaxPackageTextBytes + 1, 'a'));
    EXPECT_EQ(describe(large), std::string("c[:") + tooLargeTextMessage + "]");
    // The 7-byte RTF header plus this body is exactly the limit, so it is still read and the text
    // is the whole body.
    EXPECT_EQ(textBoxParagraphs("{\\rtf1 " + std::string(kMaxPackageTextBytes - 7, 'b'))[0].runs[0].text.size(),
              kMaxPackageTextBytes - 7);
    EXPECT_EQ(textBoxParagraphs(std::string(kMaxPackageTextBytes, 'b'))[0].runs[0].text.size(), kMaxPackageTextBytes);

    // kMaxParagraphs + 10 newlines make kMaxParagraphs + 11 paragraphs; the list is cut to
    // kMaxParagraphs, and its last entry becomes tooManyParagraphsMessage.
    const std::vector<RtfParagraph> lines = textBoxParagraphs(std::string(kMaxParagraphs + 10, '\n'));
    ASSERT_EQ(lines.size(), kMaxParagraphs);
    EXPECT_EQ(describe({lines[kMaxParagraphs - 2], lines.back()}),
              std::string("c|c[:") + tooManyParagraphsMessage + "]");

    // Each source makes 10000 runs in one paragraph: bold on and off, or a link followed by a
    // space. The run count must land within two below kMaxRunsPerParagraph while no text is lost.
    std::string bold = "{\\rtf1 ", links;
    for (int i = 0; i < 5000; ++i) {
        bold += "\\b a\\b0 b";
        links += "www.x.org ";
    }
    for (const std::string& text : {bold, links, bold.substr(0, 500) + links}) {
        const std::vector<RtfParagraph> paragraphs = textBoxParagraphs(text);
        ASSERT_EQ(paragraphs.size(), 1u);
        EXPECT_LE(paragraphs[0].runs.size(), kMaxRunsPerParagraph) << text.substr(0, 40);
        EXPECT_GE(paragraphs[0].runs.size(), kMaxRunsPerParagraph - 2) << text.substr(0, 40);
        std::string shown;
        for (const RtfRun& r : paragraphs[0].runs) shown += r.text;
        // RTF input is compared with rtfToText of the same input, and plain input with itself.
        EXPECT_EQ(shown, text[0] == '{' ? rtfToText(text) : text) << text.substr(0, 40);
    }
}

// A text of many paragraphs is read only as far as the box shows it: a megabyte of paragraph
// marks gives what a text just past the limit gives, in about its time.
TEST(SaverTexts, aHugeTextIsReadOnlyUpToTheParagraphLimit) {
    // Processor time of this process only, so load from other processes is not counted.
    const auto cpuSeconds = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    // The shortest of a few readings, so that a busy machine does not count.
    const auto readingTime = [&](const std::string& text, std::vector<RtfParagraph>& paragraphs) {
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            const double start = cpuSeconds();
            paragraphs = textBoxParagraphs(text);
            best = std::min(best, cpuSeconds() - start);
        }
        return best;
    };
    for (const std::string unit : {"\n", "\\par "}) {
        const std::string start = unit[0] == '\\' ? "{\\rtf1 a" : "a";
        std::string justPast = start, huge = start;
        // justPast has kMaxParagraphs + 1 units, just past the limit, while huge grows until it
        // fills kMaxPackageTextBytes.
        for (size_t i = 0; i <= kMaxParagraphs; ++i) justPast += unit;
        while (huge.size() + unit.size() <= kMaxPackageTextBytes) huge += unit;
        SCOPED_TRACE(start);
        std::vector<RtfParagraph> few, many;
        const double fewTime = readingTime(justPast, few);
        const double manyTime = readingTime(huge, many);
        ASSERT_EQ(many.size(), kMaxParagraphs);
        EXPECT_EQ(describe(many), describe(few));
        EXPECT_EQ(describe({many[0], many.back()}), std::string("c[:a]|c[:") + tooManyParagraphsMessage + "]");
        // If reading stops at the limit, huge costs about what justPast does; the factor 3 plus 10
        // ms absorbs noise.
        EXPECT_LT(manyTime, 3 * fewTime + 0.01);
    }
}

// The box shows what the reader found: checked in the document Qt made.
TEST_F(SaverForms, theTextBoxShowsRtfFormatted) {
    TextBox box(nullptr, system);
    box.setPackageText(R"({\rtf1{\colortbl;\red255\green0\blue0;}\pard\qc\b\fs32 Stars\b0\par)"
                       R"(\pard\ql\i\cf1 red \ul www.example.com\par})");
    const QTextDocument* doc = box.document();
    // Masks out the vertical flags so alignment compares with a single horizontal value.
    const auto horizontal = [](const QTextBlock& b) {
        return b.blockFormat().alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify);
    };
    ASSERT_EQ(doc->blockCount(), 2);
    const QTextBlock title = doc->firstBlock();
    EXPECT_EQ(title.text(), "Stars");
    EXPECT_EQ(horizontal(title), Qt::AlignHCenter);
    const QTextCharFormat big = title.begin().fragment().charFormat();
    EXPECT_EQ(big.fontWeight(), QFont::Bold);
    // \fs32 is in half points, so the font is 16 points.
    EXPECT_EQ(big.fontPointSize(), 16);
    const QTextBlock line = title.next();
    EXPECT_EQ(line.text(), "red www.example.com");
    EXPECT_EQ(horizontal(line), Qt::AlignLeft);
    std::vector<QTextCharFormat> formats;
    for (auto it = line.begin(); !it.atEnd(); ++it) formats.push_back(it.fragment().charFormat());
    // The italic coloured text and the underlined link differ in format, so they form exactly two
    // fragments.
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_TRUE(formats[0].fontItalic());
    EXPECT_FALSE(formats[0].fontUnderline());
    EXPECT_EQ(formats[0].foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(formats[1].fontUnderline());
    EXPECT_TRUE(formats[1].isAnchor());
    EXPECT_EQ(formats[1].anchorHref(), "http://www.example.com");
}

// Hostile texts at the size limit, each laid out whole in the box, take time in proportion to
// their length: about two seconds at most each here, where such texts took from ten seconds to
// more than five minutes. The bound is generous, in processor time, so a busy machine does not matter.
TEST_F(SaverForms, textsAtTheLimitShowInBoundedTime) {
    // Appends unit while the total stays within kMaxPackageTextBytes, so each case is as large as
    // the reader still accepts.
    const auto repeated = [](std::string text, std::string_view unit) {
        while (text.size() + unit.size() <= kMaxPackageTextBytes) text += unit;
        return text;
    };
    const std::string rtf = "{\\rtf1 ";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"paragraphs", repeated(rtf, "\\par")},     {"bold on and off", repeated(rtf, "\\b a\\b0 a")},
        {"groups", repeated(rtf, "{\\i a}a")},      {"line breaks", repeated(rtf, "\\line")},
        {"addresses", repeated(rtf, "www.x.org ")}, {"plain lines of addresses", repeated("", "www.x.org\n")},
        {"plain words", repeated("", "word ")},     {"one long word", repeated("", "a")},
        {"plain lines", repeated("", "\n")},
    };
    const auto cpuSeconds = [] {
        timespec t{};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
    };
    TextBox box(nullptr, system);
    // The size of the wizard's read-me box, 376 by 213.
    box.resize(376, 213);
    box.show();
    for (const auto& c : cases) {
        const double start = cpuSeconds();
        box.setPackageText(c.text);
        // A positive height shows the document was laid out before the time was read.
        EXPECT_GT(box.document()->size().height(), 0);  // laid out whole
        QApplication::processEvents();
        EXPECT_LT(cpuSeconds() - start, 10.0) << c.what;
    }
}

// Per axis, for form 1024 and picture 100: -32768 centres at (1024-100)/2 = 462, and -1 puts the
// picture on the far edge at 924. Each further step down moves it one pixel back, so -11 gives 914
// and -32767 gives -31842. Codes from 0 place directly, and codes below -32768 pass through.
// Centring a 103-wide picture in 100 gives -3/2 = -1.
TEST(SaverOverlay, placementCodesPerAxis) {
    struct Case {
        int code, form, picture, at;
    } cases[] = {{-32768, 1024, 100, 462}, {-32768, 101, 100, 0}, {-32768, 100, 103, -1},
                 {-1, 1024, 100, 924},     {-11, 1024, 100, 914}, {-32767, 1024, 100, -31842},
                 {0, 1024, 100, 0},        {10, 1024, 100, 10},   {-32769, 1024, 100, -32769}};
    for (const Case& c : cases) EXPECT_EQ(watermarkPosition(c.code, c.form, c.picture), c.at) << c.code;
}

TEST_F(SaverForms, saverPlaysFullScreenAndClosesOnRealInputOnly) {
    withMovie();
    // -32768 centres the watermark across and -1 puts it on the bottom edge, as the geometry check
    // below expects.
    withPicture(40, 30, -32768, -1);
    frmOrvellaEngine form(package, system, true);
    EXPECT_EQ(form.flash()->movie(), qtext(package.MovieFileName));
    // Moves below are measured from this point, so (0,5) is the first one past the four-pixel
    // allowance.
    QCursor::setPos(100, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    EXPECT_EQ(form.geometry(), QRect(QPoint(0, 0), screen));
    EXPECT_TRUE(form.flash()->isPlaying());
    EXPECT_EQ(form.flash()->summary().background, 0x0000FFu);
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BlankCursor);
    ASSERT_TRUE(form.watermark()->isVisible());
    EXPECT_EQ(form.watermark()->geometry(), QRect((form.width() - 40) / 2, form.height() - 30, 40, 30));

    // Jitter of up to 4 pixels on each axis is not input.
    // Input is seen as the system queues it, on the window, whichever widget it then goes to.
    QWindow* target = form.windowHandle();
    const QPoint start(100, 100);
    QTest::mouseMove(target, start + QPoint(4, -4));
    EXPECT_TRUE(form.isVisible());
    QTest::mouseMove(target, start + QPoint(-4, 4));
    EXPECT_TRUE(form.isVisible());
    // Five pixels on one axis passes the allowance, and with no password setting the saver closes
    // at once.
    QTest::mouseMove(target, start + QPoint(0, 5));
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.hookInstalled());
    EXPECT_FALSE(form.flash()->isPlaying());
    EXPECT_FALSE(QApplication::overrideCursor());
    EXPECT_EQ(system.passwordChecks, 0);  // no password setting: closes at once

    // Each kind of press closes it; shown again it starts from the first frame.
    for (int i = 0; i < 3; ++i) {
        // Showing again installs the hook again and rewinds the movie to frame 0.
        form.show();
        ASSERT_TRUE(form.hookInstalled());
        EXPECT_EQ(form.flash()->currentFrame(), 0);
        if (i == 0) QTest::keyClick(target, Qt::Key_Space);
        // Right and middle presses close the saver as well, not only the left button.
        if (i == 1) QTest::mousePress(target, Qt::RightButton, {}, start);
        if (i == 2) QTest::mousePress(target, Qt::MiddleButton, {}, start);
        EXPECT_FALSE(form.isVisible()) << i;
    }
}

TEST_F(SaverForms, passwordCheckDecidesOnlyForTheSaverItself) {
    // Any nonzero setting asks for the password; the answers are used in order, false first and
    // then true.
    system.usePassword = 1;
    system.passwordAnswers = {false, true};
    frmOrvellaEngine saver(package, system, true);
    saver.show();
    // The refused password keeps the saver shown and its hook installed.
    QTest::keyPress(saver.windowHandle(), Qt::Key_A);
    EXPECT_TRUE(saver.isVisible());
    EXPECT_TRUE(saver.hookInstalled());
    // The second check answers true, so the saver closes after two checks in all.
    QTest::mousePress(saver.windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(saver.isVisible());
    EXPECT_EQ(system.passwordChecks, 2);

    // No checker on the system: the saver may close.
    system.passwordChecks = 0;
    saver.show();
    // With the answers used up the fake returns no answer, and the saver closes after a single
    // check.
    QTest::keyPress(saver.windowHandle(), Qt::Key_A);
    EXPECT_FALSE(saver.isVisible());
    EXPECT_EQ(system.passwordChecks, 1);

    // The wizard's preview never asks.
    system.usePassword = 7;
    system.passwordChecks = 0;
    // false marks the wizard's preview, which closes on input without checking, whatever
    // usePassword says.
    frmOrvellaEngine preview(package, system, false);
    preview.show();
    QTest::keyClick(preview.windowHandle(), Qt::Key_A);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_EQ(system.passwordChecks, 0);
}

TEST_F(SaverForms, wizardInstallsTheProgramAsScreenSaver) {
    // Folder paths now point into the temporary root, so the copy into SYSTEM32 really happens.
    system.root = root;
    package.caption(WizardCaption);
    package.captions[WizardCaption] = "Setup";
    package.ReadMeText = "Welcome to www.example.com";
    const std::string program = root + "/programs/Stars.exe";
    std::ofstream(program, std::ios::binary) << "program and package";

    // Each shortcut setting runs against cleared entries and shortcut records.
    for (bool shortcut : {true, false}) {
        system.entries.clear();
        system.shortcuts.clear();
        frmOrvellaEngine player(package, system, false);
        frmInstallWizard wizard(package, system, &player, program);
        wizard.show();
        EXPECT_EQ(wizard.windowTitle(), "Setup");
        EXPECT_EQ(wizard.size(), QSize(400, 300));
        // The read-me box fills the 400 by 300 form apart from margins of 12 on the sides and top.
        EXPECT_EQ(wizard.redReadMe->geometry(), QRect(12, 12, 376, 213));
        EXPECT_EQ(wizard.redReadMe->toPlainText(), "Welcome to www.example.com");
        EXPECT_EQ(wizard.chkCreateDesktopShortcut->text(), "Create Desktop shortcut");
        EXPECT_EQ(wizard.btnInstall->text(), "Install");
        EXPECT_TRUE(wizard.btnInstall->isDefault());
        EXPECT_TRUE(wizard.chkCreateDesktopShortcut->isChecked());

        // Preview shows the player handed to the wizard, and Escape closes it again.
        QTest::mouseClick(wizard.btnPreview, Qt::LeftButton);
        EXPECT_TRUE(player.isVisible());
        QTest::keyClick(player.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(player.isVisible());

        wizard.chkCreateDesktopShortcut->setChecked(shortcut);
        QTest::mouseClick(wizard.btnInstall, Qt::LeftButton);
        // The program file is copied byte for byte into SYSTEM32 under the saver's name with .scr.
        const std::string target = root + "/SYSTEM32/Stars.scr";
        EXPECT_EQ(readFile(target), "program and package");
        // The entry is keyed by SaverName, and its UninstallString runs the installed .scr with
        // /UNINSTALL.
        const SaverSystem::Values values = {
            {"DisplayName", "Stars"}, {"Stars", "Stars"}, {"UninstallString", "Stars.scr /UNINSTALL"}};
        EXPECT_EQ(system.entries["Stars"], values);
        if (shortcut) {
            ASSERT_EQ(system.shortcuts.size(), 1u);
            EXPECT_EQ(system.shortcuts[0], std::make_pair(target, root + "/Desktop/Stars.lnk"));
        } else {
            EXPECT_TRUE(system.shortcuts.empty());
        }
        EXPECT_EQ(system.installed.back(), target);
        EXPECT_FALSE(wizard.isVisible());
        EXPECT_EQ(dialogs.count(ScriptedDialogs::Kind::Error), 0);
    }

    // A shortcut that cannot be made is reported; the saver is installed all the same.
    {
        // The failed attempt is still recorded, and the install goes ahead.
        system.shortcutFails = true;
        frmOrvellaEngine player(package, system, false);
        frmInstallWizard wizard(package, system, &player, program);
        wizard.show();
        QTest::mouseClick(wizard.btnInstall, Qt::LeftButton);
        EXPECT_EQ(dialogs.lastError().toStdString(), "The desktop shortcut for Stars could not be made in " + root +
                                                         "/Desktop. The screen saver is installed.");
        EXPECT_EQ(system.installed.back(), root + "/SYSTEM32/Stars.scr");
        system.shortcutFails = false;
    }

    // The installed copy installing itself keeps its file.
    {
        // Copying the installed file onto itself must leave its contents as they were.
        const std::string installed = root + "/SYSTEM32/Stars.scr";
        frmInstallWizard self(package, system, nullptr, installed);
        self.show();
        self.btnInstallClick();
        EXPECT_EQ(readFile(installed), "program and package");
        EXPECT_EQ(system.installed.back(), installed);
    }

    // A program that cannot be copied closes the wizard and registers nothing.
    system.entries.clear();
    // A missing source makes the copy fail: the wizard closes and writes no entry.
    frmInstallWizard wizard(package, system, nullptr, root + "/programs/missing.exe");
    wizard.show();
    wizard.btnInstallClick();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_TRUE(system.entries.empty());
}

TEST_F(SaverForms, aboutDialogAndLinksInTheTexts) {
    package.AboutText = R"({\rtf1\ansi Made by http://example.org\par 2026})";
    package.captions[OKCaption] = "Fine";
    // frmConfig shows AboutText as RTF and the OK caption on its button.
    frmConfig about(package, system);
    about.show();
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.size(), QSize(246, 253));
    EXPECT_EQ(about.btnOK->text(), "Fine");
    EXPECT_EQ(about.redConfig->toPlainText(), "Made by http://example.org\n2026");
    // Only openable links reach system.links; the file link is refused as in the link table above.
    about.redConfig->linkClicked(QUrl("http://example.org"));
    about.redConfig->linkClicked(QUrl("file:///etc/passwd"));
    EXPECT_EQ(system.links, std::vector<std::string>{"http://example.org"});
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
    // Escape hides the dialog without accepting; Return accepts it.
    about.show();
    QTest::keyClick(&about, Qt::Key_Return);
    EXPECT_EQ(about.result(), QDialog::Accepted);
}

TEST_F(SaverForms, uninstallAsksRemovesTheEntryAndLeavesTheScript) {
    // With this root the desktop folder is C:\WINDOWS/Desktop, which is the value the script below
    // is built with.
    system.root = "C:\\WINDOWS";
    system.entries["Stars"] = {{"DisplayName", "Stars"}};
    const std::string program = root + "/programs/Stars.scr";
    // Refusing the warning leaves the entry in place and writes no script.
    dialogs.answer(false);
    EXPECT_FALSE(uninstall(program, package, system));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].kind, ScriptedDialogs::Kind::WarningOkCancel);
    EXPECT_EQ(dialogs.calls[0].title, "Uninstall");
    EXPECT_EQ(dialogs.calls[0].text, "Are you sure you want to uninstall this screen saver?");
    EXPECT_EQ(system.entries.count("Stars"), 1u);
    EXPECT_FALSE(std::filesystem::exists(root + "/programs/Stars.bat"));

    dialogs.answer(true);
    EXPECT_TRUE(uninstall(program, package, system));
    EXPECT_EQ(system.entries.count("Stars"), 0u);
    // The script goes beside the program under uninstallScriptName and is handed to runHidden. The
    // fake only records it, so the file remains to be read.
    EXPECT_EQ(system.scriptsRun, std::vector<std::string>{root + "/programs/Stars.bat"});
    EXPECT_EQ(readFile(root + "/programs/Stars.bat"), windowsUninstallScript(program, "C:\\WINDOWS/Desktop", "Stars"));

    // Each delete loops until its file is gone, and the last line deletes the script itself
    // through %0.
    EXPECT_EQ(windowsUninstallScript("C:\\WINDOWS\\SYSTEM32\\Stars.scr", "C:\\Documents\\Desktop", "Stars"),
              "@echo off\r\n:L1\r\ndel \"C:\\WINDOWS\\SYSTEM32\\Stars.scr\" > nul\r\n"
              "if exist \"C:\\WINDOWS\\SYSTEM32\\Stars.scr\" goto L1\r\n:L2\r\n"
              "del \"C:\\Documents\\Desktop\\Stars.lnk\" > nul\r\n"
              "if exist \"C:\\Documents\\Desktop\\Stars.lnk\" goto L2\r\ndel %0 > nul\r\n");
}

TEST_F(SaverForms, previewPlaysInTheGivenWindowUntilItIsHidden) {
    withMovie();
    QWindow host;
    host.resize(152, 112);
    // Only handle 77 maps to the host window.
    system.previewHandle = 77;
    system.previewHost = &host;
    // Unknown handles and text that is no number end at once.
    for (const char* handle : {"78", "x77", "77 ", ""}) runPreview(handle, package, system);

    // The host becomes visible only once runPreview is inside its loop, and hiding it at 400 ms is
    // what ends that loop.
    QTimer::singleShot(100, [&host] { host.show(); });
    TSimpleShockwaveFlash* seen = nullptr;
    // The player is a top-level TSimpleShockwaveFlash whose native window is reparented into the
    // host and sized to it.
    QTimer::singleShot(400, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TSimpleShockwaveFlash*>(w)) seen = f;
        if (seen) {
            EXPECT_EQ(seen->size(), QSize(152, 112));
            EXPECT_TRUE(seen->isPlaying());
            EXPECT_EQ(seen->summary().background, 0x0000FFu);
            EXPECT_EQ(seen->windowHandle()->parent(), &host);
        }
        host.hide();
    });
    runPreview("77", package, system);
    // If the timer never found the player, seen stays null and the test fails here.
    EXPECT_TRUE(seen);
}

TEST_F(SaverForms, desktopStandInKeepsEntriesAndItsScriptRemovesOddNames) {
    // Entries are kept under root/data. The name carries a quote, $( ) and backticks, so it tests
    // the quoting in both the launcher and the script.
    DesktopSaverSystem desktop(root + "/data");
    const std::string odd = "it's $(touch pwned) `x`";
    ASSERT_TRUE(desktop.writeUninstallEntry(odd, {{"DisplayName", odd}, {"UninstallString", "a /UNINSTALL"}}));
    const auto entry = desktop.uninstallEntry(odd);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->size(), 2u);
    desktop.deleteUninstallEntry(odd);
    EXPECT_FALSE(desktop.uninstallEntry(odd));
    EXPECT_FALSE(desktop.screenSaveUsePassword());

    const std::string program = root + "/programs/" + odd + ".scr";
    std::ofstream(program) << "x";
    // The shortcut is a desktop launcher, made in a desktop folder that does not exist yet.
    const std::string launcher = root + "/Bureau/" + odd + ".desktop";
    // A .lnk path becomes a .desktop launcher beside it, and the missing Bureau folder is created
    // on the way.
    ASSERT_TRUE(desktop.createShortcut(program, root + "/Bureau/" + odd + ".lnk"));
    ASSERT_TRUE(std::filesystem::exists(launcher));
    EXPECT_NE(std::filesystem::status(launcher).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);
    std::map<std::string, std::string> fields;
    std::ifstream in(launcher);
    std::string line;
    // The first line must be the group header; each later line is split at its first = into key
    // and value.
    std::getline(in, line);
    EXPECT_EQ(line, "[Desktop Entry]");
    while (std::getline(in, line)) fields[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    EXPECT_EQ(fields["Type"], "Application");
    EXPECT_EQ(fields["Name"], odd);
    EXPECT_EQ(fields["Path"], root + "/programs");
    // Exec quotes as the POSIX shell's double quotes do (after the value's own "\\" escape): a
    // shell that reads it sees the one argument, the program, and runs nothing of the name.
    std::string exec;
    const std::string& value = fields["Exec"];
    for (std::size_t i = 0; i < value.size(); ++i) {
        exec += value[i];
        if ((value[i] == '\\' || value[i] == '%') && i + 1 < value.size() && value[i + 1] == value[i]) ++i;
    }
    QProcess shell;
    shell.setWorkingDirectory(qtext(root));
    // printf prints each argument the shell produced followed by |, so a single | shows the name
    // split into no extra words.
    shell.start("/bin/sh", {"-c", qtext("printf '%s|' " + exec)});
    ASSERT_TRUE(shell.waitForFinished(5000));
    EXPECT_EQ(latin1(QString::fromLocal8Bit(shell.readAllStandardOutput())), program + "|");

    const std::string script = root + "/programs/" + desktop.uninstallScriptName(odd);
    std::ofstream(script) << desktop.uninstallScript(program, root + "/Bureau", odd);
    // The script must remove the program, the launcher and itself, and the $(touch pwned) in the
    // name must create no file in programs or in the current folder.
    ASSERT_EQ(QProcess::execute("/bin/sh", {qtext(script)}), 0);
    EXPECT_FALSE(std::filesystem::exists(program));
    EXPECT_FALSE(std::filesystem::exists(launcher));
    EXPECT_FALSE(std::filesystem::exists(script));
    EXPECT_FALSE(std::filesystem::exists(root + "/programs/pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// The desktop folder is the one the desktop names (xdg-user-dir), whatever its name.
TEST_F(SaverForms, desktopStandInUsesTheDesktopsOwnFolder) {
    // HOME and XDG_CONFIG_HOME are saved and restored around the call, and XDG_CONFIG_HOME is
    // unset again if it was unset, so later tests see the real environment.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    std::filesystem::create_directories(root + "/config");
    // $HOME in this file is resolved against the HOME set just below.
    std::ofstream(root + "/config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    qputenv("HOME", QByteArray::fromStdString(root));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root + "/config"));
    DesktopSaverSystem desktop(root + "/data");
    const std::string folder = desktop.desktopFolder();
    qputenv("HOME", home);
    if (config.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
    EXPECT_EQ(folder, root + "/Schreibtisch");
}

// A saver installed under a name beyond ASCII uninstalls: its script is written beside it and
// run under a name the file system lists, and removes the program. The name may be UTF-8 (as a
// file chooser gives it) or 8-bit text (as older generations wrote it, bytes that are no UTF-8).
TEST_F(SaverForms, uninstallRemovesASaverNamedBeyondAscii) {
    DesktopSaverSystem desktop(root + "/data");
    std::filesystem::create_directories(root + "/programs");
    for (const std::string name : {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9 \xFC"}) {
        SCOPED_TRACE(name);
        const std::string program = root + "/programs/" + name + ".scr";
        std::ofstream(program) << "x";
        package.SaverName = name;
        dialogs.answer(true);
        ASSERT_TRUE(uninstall(program, package, desktop));
        const std::string script = root + "/programs/" + desktop.uninstallScriptName(name);
        // Right after uninstall, either the script exists or it has already run and removed the
        // program.
        ASSERT_TRUE(std::filesystem::exists(script) || !std::filesystem::exists(program));
        // The script runs on its own, so this waits up to 10 s (200 times 50 ms) for both files to
        // vanish.
        for (int i = 0; i < 200 && (std::filesystem::exists(program) || std::filesystem::exists(script)); ++i)
            QThread::msleep(50);
        EXPECT_FALSE(std::filesystem::exists(program));
        EXPECT_FALSE(std::filesystem::exists(script));
    }
}

// Each mode's main form ends the program when it closes, also the wizard that installing has
// hidden first: a run loop left waiting would keep the process and its temporary movie around.
TEST_F(SaverForms, eachModeEndsWhenItsMainFormCloses) {
    system.root = root;
    const std::string program = root + "/programs/Stars.exe";
    std::ofstream(program, std::ios::binary) << "program and package";
    // Finds a shown top-level form by object name, so each case can reach the form that
    // runSaverProgram made.
    auto visible = [](const char* name) -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible()) return w;
        return nullptr;
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string program;
        std::function<void()> close;
    } cases[] = {
        {"install",
         {},
         program,
         [&] {
             QTest::mouseClick(visible("frmInstallWizard")->findChild<QPushButton*>("btnInstall"), Qt::LeftButton);
         }},
        {"cancel",
         {},
         program,
         [&] { QTest::mouseClick(visible("frmInstallWizard")->findChild<QPushButton*>("btnCancel"), Qt::LeftButton); }},
        {"about", {"/c"}, root + "/programs/Stars.scr", [&] { QTest::keyClick(visible("frmConfig"), Qt::Key_Return); }},
        {"saver",
         {"/s"},
         root + "/programs/Stars.scr",
         [&] { QTest::keyClick(visible("frmOrvellaEngine")->windowHandle(), Qt::Key_Space); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // action fires the case's close 200 ms into the run loop. The watchdog exits the loop with
        // 99 after 5 s, so a form that fails to end the program gives 99 instead of 0 rather than
        // hanging.
        QTimer action, watchdog;
        action.setSingleShot(true);
        watchdog.setSingleShot(true);
        QObject::connect(&action, &QTimer::timeout, c.close);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        action.start(200);
        watchdog.start(5000);
        EXPECT_EQ(runSaverProgram(c.args, c.program, package, system), 0);
    }
    // Of the four cases only the install case installs, and it does so once.
    EXPECT_EQ(system.installed, std::vector<std::string>{root + "/SYSTEM32/Stars.scr"});
}
