/*
 * Drives MovieSetCommand from end to end. Each test builds a template whose placement carries the
 * command text, parses it with FlashFile, and fixes a 640 by 480 frame at 12 frames per second. It
 * then runs processFile and checks the movie's rate, frame size and background, or the lines the
 * collecting logger received. rateWord is also tested on its own, and a failing substitution is
 * shown to stop the command without stopping the movie.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flash/api/FlashFile.h"
#include "flash/api/Script.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/commands/MovieSetCommand.h"
#include "flash/util/Context.h"
#include "flash/util/FlashOutput.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/SwfCheck.h"

using namespace flash;
using velumo_test::Bytes;
using velumo_test::TagList;

namespace {

// Each message renders as its key and parameters, so tests can compare what was logged.
constexpr const char* kKeyMessages =
    "invalRateValue, 0, invalRateValue &0\n"
    "cmdNotFound, 0, cmdNotFound &0\n"
    "errDoCmd, 0, errDoCmd &3\n";

class MovieSetCommandTest : public ::testing::Test {
protected:
    // init prepares the install directory before the collecting logger is taken, and gtest builds
    // a new fixture for each test, so no test sees another's lines.
    void SetUp() override {
        dir.init();
        log = dir.collectLog();
    }

    // A template whose one placement carries the command string; 640 x 480 at 12 frames per
    // second with a black background until the command says otherwise.
    std::shared_ptr<FlashFile> processed(const std::string& command, Context* context = nullptr) {
        Bytes swf = TagList()
                        .templateMarker()
                        .background(0, 0, 0)
                        .shape(1)
                        .place(1, 1)
                        .command(0, command)
                        .showFrame()
                        .end()
                        .movie(1);
        auto file =
            FlashFile::parse("t.swt", std::make_unique<std::istringstream>(std::string(swf.begin(), swf.end())));
        // Sizes are in twips, 20 to a pixel, so 640 * 20 = 12800 and 480 * 20 = 9600; later
        // expectations of an unchanged size compare against these numbers.
        file->setFrameSize(Rect(0, 0, 640 * 20, 480 * 20));
        // The rate is an 8.8 fixed-point word: 12 << 8 = 3072 means 12 frames per second.
        file->setFrameRate(12 << 8);
        // The context, when given, supplies values for {name} placeholders in the command text;
        // the command runs here, after the rate and size above are set, so it can override them.
        file->processFile(context);
        return file;
    }

    std::vector<std::string> logged() const { return log->lines; }

    // The fixture's message file is kKeyMessages, so errDoCmd renders its fourth parameter (&3),
    // which the last test expects to be the command name.
    velumo_test::InstallDir dir{kKeyMessages};
    std::shared_ptr<velumo_test::CollectingLogger> log;
};

// Worked numbers: {rate} becomes 24, giving 24 << 8 = 0x1800; 400 and 300 pixels become 8000 and
// 6000 twips; #FF0000 becomes red 255 with no green or blue.
TEST_F(MovieSetCommandTest, authoringToolCommandSetsRateSizeAndBackgroundOfTheWrittenMovie) {
    StandardContext context;
    context.setValue("rate", "24");
    auto file = processed(
        "com.macromedia.generator.commands.MovieSetCommand rate={rate} width=400 height=300 color=#FF0000", &context);
    EXPECT_EQ(logged(), std::vector<std::string>{});

    auto checked = SwfCheck::checkMovie(file->generate()->toBytes());
    ASSERT_TRUE(checked.ok) << checked.error;
    const Json& header = checked.movie()["header"];
    EXPECT_EQ(header["frameRate"]["epsilons"].integer(), 0x1800) << checked.json;
    EXPECT_EQ(header["frameSize"]["xMax"].integer(), 8000);
    EXPECT_EQ(header["frameSize"]["yMax"].integer(), 6000);
    // Exactly one SetBackgroundColor must be written, so the command replaces the template's black
    // background rather than adding a second one.
    int backgrounds = 0;
    for (const Json& t : checked.tags().items()) {
        if (t["type"].str() != "SetBackgroundColor") continue;
        ++backgrounds;
        EXPECT_EQ(t["color"]["r"].integer(), 255) << checked.json;
        EXPECT_EQ(t["color"]["g"].integer(), 0);
        EXPECT_EQ(t["color"]["b"].integer(), 0);
    }
    EXPECT_EQ(backgrounds, 1) << checked.json;
}

TEST_F(MovieSetCommandTest, absentWrongCaseAndUnreadableParametersKeepOrDefault) {
    struct Case {
        const char* parameters;
        int rate, xmax, ymax;
        int rgb;  // -1: the template's black stays
    } cases[] = {
        {"Rate=30 WIDTH=1", 12 << 8, 12800, 9600, -1},
        {"width=default height=DEFAULT color=Default", 12 << 8, 11000, 8000, 0xFFFFFF},
        {"width=abc height=12.5 color=nocolour", 12 << 8, 11000, 8000, 0xFFFFFF},
        {"rate=default color=#0000ff", 12 << 8, 12800, 9600, 0x0000FF},
        {"rate=120 width=-5 color=red", 120 << 8, -100, 9600, 0xFF0000},
    };
    // "Rate" and "WIDTH" are not recognised and leave the template as it was. "default" in any
    // case, or a size or colour that cannot be read, gives 11000 by 8000 twips (550 by 400 pixels)
    // and white, without a log line. A named colour such as red is accepted, and width -5 becomes
    // -100 twips.
    for (const Case& c : cases) {
        log->lines.clear();
        auto file = processed(std::string(MovieSetCommand::kClassName) + " " + c.parameters);
        EXPECT_EQ(logged(), std::vector<std::string>{}) << c.parameters;
        EXPECT_EQ(file->getFrameRate(), c.rate) << c.parameters;
        EXPECT_EQ(file->getFrameSize(), Rect(0, 0, c.xmax, c.ymax)) << c.parameters;
        const auto& background = file->getMainScript()->getBackgroundColor();
        ASSERT_TRUE(background) << c.parameters;
        const Color& got = background->getColor();
        // A negative expected colour means the template's black, so it is compared as 0.
        const int rgb = c.rgb < 0 ? 0 : c.rgb;
        EXPECT_EQ((got.getRed() << 16) | (got.getGreen() << 8) | got.getBlue(), rgb) << c.parameters;
    }
}

TEST_F(MovieSetCommandTest, ratesOutsideOneTo120OrNotNumbersAreLoggedAndGive12) {
    struct Case {
        const char* text;
        int word;
        bool logged;
    } cases[] = {
        {"24", 24 << 8, false},      {"120", 120 << 8, false}, {"12.9", 12 << 8, false}, {"0.5", 0, false},
        {"DEFAULT", 12 << 8, false}, {"0", 12 << 8, true},     {"121", 12 << 8, true},   {"abc", 12 << 8, true},
        {"-3", 12 << 8, true},       {"NaN", 12 << 8, true},   {"", 12 << 8, true},      {"1e400", 12 << 8, true},
    };
    // "24" and "120" are kept, and "12.9" gives 12 << 8 because the fraction is dropped. "0.5"
    // gives 0 without a log line. "0", "121", negatives, non-numbers, the empty text and the
    // overflowing "1e400" log invalRateValue with the text and give 12 << 8. "DEFAULT" gives 12 <<
    // 8 silently.
    for (const Case& c : cases) {
        log->lines.clear();
        EXPECT_EQ(MovieSetCommand::rateWord(c.text), c.word) << c.text;
        EXPECT_EQ(logged(), c.logged ? std::vector<std::string>{std::string("invalRateValue ") + c.text}
                                     : std::vector<std::string>{})
            << c.text;
    }
}

// Template texts are outside input: a parameter that cannot be substituted fails the command
// the way any failing command does, and the placement no longer shows what it held.
TEST_F(MovieSetCommandTest, unsubstitutableParameterFailsOnlyTheCommand) {
    // "width={" opens a placeholder that is never closed, so substitution fails and the command is
    // abandoned.
    auto file = processed(std::string(MovieSetCommand::kClassName) + " rate=24 width={");
    // The failure, then its cause (and whatever the stand-in for the placement logs).
    ASSERT_GE(logged().size(), 2u);
    // The first line is errDoCmd with the command name and the second is the substitution error.
    // The test expects the rate to be 24 already, while the size keeps the template's 12800 by
    // 9600 twips, and the movie must still generate and pass the check.
    EXPECT_EQ(logged()[0], "errDoCmd MovieSetCommand");
    EXPECT_EQ(logged()[1], "template text ends with an unpaired \"{\"\n");
    EXPECT_EQ(file->getFrameRate(), 24 << 8);
    EXPECT_EQ(file->getFrameSize(), Rect(0, 0, 12800, 9600));
    auto checked = SwfCheck::checkMovie(file->generate()->toBytes());
    EXPECT_TRUE(checked.ok) << checked.error;
}

}  // namespace
