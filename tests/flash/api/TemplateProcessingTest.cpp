/*
 * Runs FlashFile::processFile over small template movies built in a fresh install directory and
 * checks what the pass leaves behind. Each test lays out scripts with script() and place(), then
 * hangs Probe commands on placements with attach() or on a script as global commands. Each Probe
 * counts its runs and runs a test-supplied Action. The checks then read substituted names,
 * processed flags, the process counter, the collected log and the sprite that stands in for a
 * failed command. Values come from the caller's context and from placement commands, and two tests
 * also hand the generated bytes to SwfCheck as a second reader.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "flash/api/FlashFile.h"
#include "flash/api/Instance.h"
#include "flash/api/QTMovie.h"
#include "flash/api/Script.h"
#include "flash/api/shape/Shape.h"
#include "flash/api/text/FontDef.h"
#include "flash/api/text/Text.h"
#include "flash/api/text/TextItem.h"
#include "flash/commands/GenericCommand.h"
#include "flash/util/Context.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/QEException.h"
#include "support/InstallDir.h"
#include "support/SwfCheck.h"
#include "flash/api/text/FontTestSupport.h"

using namespace flash;

namespace {

using Action = std::function<void(FlashFile&, Context&, Script&, int)>;

// Records its runs and does what the test asks.
class Probe : public GenericCommand {
public:
    // The class name carries the command package prefix, yet the failure test expects log lines
    // that name only the part after it, such as Broken.
    Probe(const std::string& name, Action action) : action(std::move(action)) {
        setClassName("com.qe.flash.commands." + name);
    }
    // The run and frame index are recorded before the action, so a command whose action throws
    // still counts as run once.
    void doCommand(FlashFile& file, Context& c, Script& parent, int frameIndex) override {
        ++runs;
        frames.push_back(frameIndex);
        if (action) action(file, c, parent, frameIndex);
    }
    // May be empty, as attach's default leaves it; doCommand then only records the call.
    Action action;
    int runs = 0;
    // The frame index of each call, in call order.
    std::vector<int> frames;
};

// A script with that many empty frames.
std::shared_ptr<Script> script(int frames) {
    // The tests call getFrameAt(i) for every i below frames, so each of those frames is added here
    // with newFrame.
    auto s = std::make_shared<Script>(frames);
    for (int i = 0; i < frames; ++i) s->newFrame();
    return s;
}

// The message is captured by value, so the action can be stored in a Probe and thrown long after
// the caller's string is gone.
Action fail(const std::string& why) {
    return [why](FlashFile&, Context&, Script&, int) { throw std::runtime_error(why); };
}

class TemplateProcessingTest : public ::testing::Test {
protected:
    // dir is declared before log, so it is constructed before collectLog is called on it; init
    // runs in the body, after both members exist.
    TemplateProcessingTest() : log(dir.collectLog()) { dir.init(); }

    std::shared_ptr<FlashFile> templateFile(std::shared_ptr<Script> main) {
        // The file lives in the test's own directory; setTemplate(true) is what makes processFile
        // act on it, as the plain-movie case in the first test shows by turning it off.
        auto file = FlashFile::newFlashFileForParse((dir.path() / "effect.swt").string());
        file->setMainScript(std::move(main));
        file->setTemplate(true);
        file->setFrameSize(Rect(0, 0, 8000, 6000));
        file->setVersion(6);
        file->setFrameRate(12 << 8);
        return file;
    }

    static std::shared_ptr<Instance> place(Script& s, int frame, std::shared_ptr<FlashDef> def, int depth,
                                           std::optional<std::string> name = std::nullopt) {
        // def may be null for placements that exist only to carry a name or a command; each
        // instance gets an identity matrix.
        auto inst = s.getFrameAt(frame)->addInstance(std::move(def), depth, Matrix(), std::nullopt);
        inst->name = std::move(name);
        return inst;
    }

    // Returns the Probe so tests can read its runs after processing and compare it with the
    // instance's command pointer.
    static std::shared_ptr<Probe> attach(Instance& inst, const std::string& name, Action action = nullptr) {
        auto cmd = std::make_shared<Probe>(name, std::move(action));
        inst.setCommand(cmd);
        return cmd;
    }

    velumo_test::InstallDir dir;
    std::shared_ptr<velumo_test::CollectingLogger> log;
};

TEST_F(TemplateProcessingTest, SubstitutesTextsAfterCommandsUnderTheRightContexts) {
    auto main = script(2);
    // Both placements share frame 0, and the setter sits at depth 2, yet named still gets the
    // setter's value: texts are substituted only after the frame's commands have run.
    auto named = place(*main, 0, nullptr, 1, "{who}_clip");
    auto commanded = place(*main, 0, nullptr, 2, "{who}_cmd");
    // A placement command may leave values for its script; a global command cannot.
    auto setter = attach(*commanded, "Setter", [](FlashFile&, Context& c, Script&, int) { c.setValue("who", "cmd"); });
    // The global command asserts it sees the caller's value, not the setter's, and its own change
    // must not reach any later substitution.
    main->addGlobalCommand(std::make_shared<Probe>("Global", [](FlashFile&, Context& c, Script&, int) {
        EXPECT_EQ(c.getValue("who"), "caller");
        c.setValue("who", "dropped");
    }));
    // Worked trace: who is cmd after the setter and missing is unset, so this becomes "cmd end",
    // an unknown key giving the empty string.
    main->getFrameAt(1)->setName("{who} {missing}end");

    StandardContext caller;
    caller.setValue("who", "caller");
    auto file = templateFile(main);
    // processFile returns the file it was called on.
    EXPECT_EQ(&file->processFile(&caller), file.get());

    EXPECT_EQ(named->name, "cmd_clip");
    EXPECT_EQ(commanded->name, "{who}_cmd");  // a placement whose command ran stays as placed
    EXPECT_EQ(commanded->command, setter);
    EXPECT_EQ(main->getFrameAt(1)->getName(), "cmd end");
    EXPECT_TRUE(main->getIsProcessed());
    // The caller's context is read by the pass but left as it was.
    EXPECT_EQ(caller.getValue("who"), "caller");
    EXPECT_TRUE(log->lines.empty());

    // A movie that is no template is left alone.
    auto plain = script(1);
    auto inst = place(*plain, 0, nullptr, 1, "{who}");
    auto movie = templateFile(plain);
    // Cleared after templateFile, which always sets it.
    movie->setTemplate(false);
    movie->processFile(&caller);
    EXPECT_EQ(inst->name, "{who}");
    EXPECT_FALSE(plain->getIsProcessed());
}

TEST_F(TemplateProcessingTest, SpritesAreProcessedOnceUnderTheFirstPlacingScript) {
    auto inner = script(1);
    auto innerName = place(*inner, 0, nullptr, 1, "{v}");
    auto innerCmd = attach(*place(*inner, 0, nullptr, 2), "Inner");

    auto outer = script(1);
    place(*outer, 0, inner, 1);
    auto outerCmd = attach(*place(*outer, 0, nullptr, 2), "Outer",
                           [](FlashFile&, Context& c, Script&, int) { c.setValue("v", "from-outer"); });

    // Outer is placed on frames 0 and 2 and inner also directly on frame 2, so both sprites are
    // reached more than once. Inner is first reached through outer at frame 0, after Outer has set
    // v, so its name gets from-outer; processed again under main, where v is unset, it would
    // become empty.
    auto main = script(3);
    place(*main, 0, outer, 1);
    place(*main, 2, outer, 1);
    place(*main, 2, inner, 2);
    auto file = templateFile(main);
    // A null context is accepted; all values then come from commands.
    file->processFile(nullptr);

    EXPECT_EQ(outerCmd->runs, 1);
    EXPECT_EQ(innerCmd->runs, 1);
    EXPECT_EQ(innerName->name, "from-outer");
    EXPECT_TRUE(inner->getIsProcessed());
    EXPECT_TRUE(outer->getIsProcessed());
    // The nesting counter is back to zero once the pass ends.
    EXPECT_EQ(file->getProcessCount(), 0);
}

TEST_F(TemplateProcessingTest, SharedDefinitionIsSubstitutedOncePerPass) {
    // User text that holds braces is put into the template escaped; placed three times (twice
    // in the main timeline, once in a sprite), it must come out as typed, and so must a value.
    auto movie = std::make_shared<QTMovie>();
    // Trace: the escaped part comes out as a{b}c{ and {plain} becomes {x}; a second substitution
    // would turn that {x} into the empty string, so the three placements must apply the definition
    // only once.
    movie->setUrl(Context::escape("a{b}c{") + "|{plain}");
    auto sprite = script(1);
    place(*sprite, 0, movie, 1);
    auto main = script(2);
    place(*main, 0, movie, 1);
    place(*main, 0, sprite, 2);
    place(*main, 1, movie, 1);

    StandardContext values;
    values.setValue("plain", "{x}");
    templateFile(main)->processFile(&values);
    EXPECT_EQ(movie->getUrl(), "a{b}c{|{x}");

    // Outside a pass every application substitutes.
    movie->setUrl("{plain}");
    movie->apply(values);
    movie->apply(values);
    EXPECT_EQ(movie->getUrl(), "");
}

TEST_F(TemplateProcessingTest, NestingIsLimitedAndTheCounterRecovers) {
    // nest(depth) builds a chain of depth scripts, each placing the next on frame 0 at depth 1,
    // with main as the first link.
    auto nest = [](int depth) {
        auto main = script(1);
        Script* at = main.get();
        for (int i = 1; i < depth; ++i) {
            auto s = script(1);
            place(*at, 0, s, 1);
            at = s.get();
        }
        return main;
    };
    // 49 levels pass and 50 fail, which pins the limit between them.
    EXPECT_NO_THROW(templateFile(nest(49))->processFile(nullptr));

    auto file = templateFile(nest(50));
    try {
        file->processFile(nullptr);
        FAIL() << "50 nested scripts processed";
    } catch (const QEException& e) {
        EXPECT_EQ(e.getMessageKey(), "infiniteLoop");
    }
    // The counter is restored even when processing leaves by an exception.
    EXPECT_EQ(file->getProcessCount(), 0);

    auto self = script(1);
    // A script placing itself never bottoms out, so processing must stop it with an exception.
    place(*self, 0, self, 1);
    auto main = script(1);
    place(*main, 0, self, 1);
    auto looping = templateFile(main);
    EXPECT_THROW(looping->processFile(nullptr), QEException);
    EXPECT_EQ(looping->getProcessCount(), 0);
    // The script holds its frame, the frame its instance and the instance the script, so shared
    // ownership alone would never free them.
    self->getFrameAt(0)->reset();  // break the cycle so the test does not leak
}

TEST_F(TemplateProcessingTest, FailedCommandsAreLoggedAndReplacedByAnErrorSprite) {
    auto main = script(3);
    main->setName("mainclip");
    // Frame index 2 is reported in the log as frame 3, while the global command's failure reports
    // frame 0.
    auto failing = place(*main, 2, nullptr, 1, "{x}");
    attach(*failing, "Broken", fail("{no substitution here"));
    auto after = attach(*place(*main, 2, nullptr, 2), "After");
    auto globalAfter = std::make_shared<Probe>("GlobalAfter", nullptr);
    // The global failure comes first in the log, and globalAfter still runs after it.
    main->addGlobalCommand(std::make_shared<Probe>("GlobalBroken", fail("bad")));
    main->addGlobalCommand(globalAfter);

    auto file = templateFile(main);
    file->processFile(nullptr);

    ASSERT_GE(log->lines.size(), 2u);
    const std::string where = "Command GlobalBroken failed in " + file->getFullName() + ", mainclip, frame 0";
    EXPECT_EQ(log->lines[0], where);
    EXPECT_EQ(log->lines[2], "Command Broken failed in " + file->getFullName() + ", mainclip, frame 3");
    EXPECT_EQ(globalAfter->runs, 1);
    EXPECT_EQ(after->runs, 1);

    // The failed command is removed, and its def is replaced by a processed one-frame sprite whose
    // first object is a box shape at depth 1.
    EXPECT_EQ(failing->command, nullptr);
    EXPECT_EQ(failing->name, "");  // now an ordinary placement: substituted
    auto sprite = std::dynamic_pointer_cast<Script>(failing->def);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getIsProcessed());
    ASSERT_EQ(sprite->getFrameCount(), 1);
    auto box = std::dynamic_pointer_cast<Instance>(sprite->getFrameAt(0)->getFlashObjectAt(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->depth, 1);
    auto shape = std::dynamic_pointer_cast<Shape>(box->def);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getShapeBounds(), Rect(-1024, -1024, 1024, 1024));

    // The movie with its error sprite is valid SWF to an independent reader.
    auto out = file->generate();
    auto checked = SwfCheck::checkMovie(out->bytes());
    ASSERT_TRUE(checked.ok) << checked.error;
    auto types = SwfCheck::tagTypes(checked.tags());
    EXPECT_NE(std::find(types.begin(), types.end(), "DefineSprite"), types.end());
}

TEST_F(TemplateProcessingTest, WithoutInlineErrorsAFailedPlacementShowsTheEmptyShape) {
    // With inline errors off, the failed placement points at the shared empty shape rather than at
    // an error sprite.
    PropertyManager::setProperty("com.qe.flash.showErrorsInline", false);
    auto main = script(1);
    auto failing = place(*main, 0, nullptr, 1);
    attach(*failing, "Broken", fail("bad"));
    templateFile(main)->processFile(nullptr);
    EXPECT_EQ(failing->def, Shape::getEmptyShape());
    EXPECT_EQ(failing->command, nullptr);
}

// With a default symbol file that holds the font "Arial", the box carries the command's name and
// the failure's message in that font; the symbol file's own font stays as it was read.
TEST_F(TemplateProcessingTest, ErrorSpriteShowsTheFailureInTheSymbolFilesArial) {
    std::vector<int> codes;
    // Codes 32 to 126, the printable ASCII range; the end of the test compares the cached font's
    // code table with this list.
    for (int c = 32; c < 127; ++c) codes.push_back(c);
    FontDef arial(fonttest::makeFont(codes, true, "ARIAL"), 1);
    arial.setWriteLayout(true);
    FlashOutput fontTag(64);
    arial.write(fontTag);
    std::vector<uint8_t> tags = fontTag.toBytes();
    tags.insert(tags.end(), {0x40, 0x00, 0x00, 0x00});  // ShowFrame, End
    // wrapTags turns the tag bytes into a whole SWF, written where the file later finds its
    // default symbol file.
    auto symbols = SwfCheck::wrapTags(tags);
    dir.write("bin/DefaultSymbolFile.swt", std::string(symbols.begin(), symbols.end()));

    auto main = script(1);
    auto failing = place(*main, 0, nullptr, 1);
    attach(*failing, "Broken", [](FlashFile&, Context&, Script&, int) { throw QEException("fileNotFound", "a.swf"); });
    auto file = templateFile(main);
    file->processFile(nullptr);

    auto sprite = std::dynamic_pointer_cast<Script>(failing->def);
    ASSERT_NE(sprite, nullptr);
    // Two objects: the box at depth 1 and the label added at depth 2.
    ASSERT_EQ(sprite->getFrameAt(0)->size(), 2);
    auto label = std::dynamic_pointer_cast<Instance>(sprite->getFrameAt(0)->getFlashObjectAt(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->depth, 2);
    ASSERT_TRUE(label->matrix);
    EXPECT_EQ(label->matrix->getTranslateX(), -1024);
    EXPECT_EQ(label->matrix->getTranslateY(), -1024);
    auto text = std::dynamic_pointer_cast<Text>(label->def);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getRect(), Rect(-1024, -1024, 1024, 1024));
    ASSERT_EQ(text->getTextItems().size(), 1);
    const TextItem& item = *text->getTextItems().elementAt(0);
    // The label joins the command's short name and the exception's message.
    EXPECT_EQ(item.text, "Broken : Cannot find a.swf");
    EXPECT_EQ(item.height, 160);
    ASSERT_NE(item.font, nullptr);
    EXPECT_EQ(item.font->fontName, "ARIAL");

    auto checked = SwfCheck::checkMovie(file->generate()->bytes());
    ASSERT_TRUE(checked.ok) << checked.error;
    auto types = SwfCheck::tagTypes(checked.tags());
    EXPECT_NE(std::find(types.begin(), types.end(), "DefineText"), types.end()) << checked.json;

    // The text drew with a copy: the cached symbol file's font is untouched by the write.
    auto cached = file->getDefaultSymbolFile();
    ASSERT_NE(cached, nullptr);
    auto original = std::dynamic_pointer_cast<FontDef>(cached->getDefsByID().get(1));
    ASSERT_NE(original, nullptr);
    // The two are different font objects, and the cached one still has the full code table, so
    // writing the label's text did not touch it.
    EXPECT_NE(original->getFont(), item.font);
    EXPECT_EQ(original->getFont()->codeTable, codes);
}

}  // namespace
