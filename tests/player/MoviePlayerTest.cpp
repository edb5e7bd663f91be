#include <gtest/gtest.h>

#include <algorithm>

#include "flash/api/AlphaColor.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/api/action/ClipAction.h"
#include "flash/api/action/ClipActions.h"
#include "flash/api/action/DoAction.h"
#include "flash/api/action/Program.h"
#include "flash/api/button/ActionCondition.h"
#include "flash/api/button/Button.h"
#include "flash/api/button/ButtonRecord.h"
#include "flash/api/shape/FillStyle.h"
#include "flash/api/shape/Shape.h"
#include "flash/util/FlashOutput.h"
#include "support/MoviePlayer.h"

using namespace flash;
using Bytes = std::vector<uint8_t>;

namespace {

constexpr uint32_t kBlue = 0x0000FF, kRed = 0xFF0000;

// Version 5 action records, spelled out.
Bytes push(const std::string& s) {
    Bytes b = {0x96, static_cast<uint8_t>(s.size() + 2), 0, 0};
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return b;
}
Bytes trace(const std::string& s) {
    Bytes b = push(s);
    b.push_back(0x26);
    return b;
}
Bytes getURL(const std::string& url, const std::string& target) {
    Bytes data(url.begin(), url.end());
    data.push_back(0);
    data.insert(data.end(), target.begin(), target.end());
    data.push_back(0);
    Bytes b = {0x83, static_cast<uint8_t>(data.size()), static_cast<uint8_t>(data.size() >> 8)};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}
std::shared_ptr<Program> program(std::initializer_list<Bytes> actions) {
    Bytes all;
    for (const Bytes& a : actions) all.insert(all.end(), a.begin(), a.end());
    all.push_back(0);  // End
    return std::make_shared<Program>(all);
}

std::shared_ptr<Shape> rectangle(int x1, int y1, int x2, int y2, uint32_t rgb) {
    auto s = std::make_shared<Shape>();
    s->setFillStyle0(FillStyle::newSolid(AlphaColor(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF)));
    s->rectangle(x1 * 20, y1 * 20, x2 * 20, y2 * 20);
    s->setBounds(Rect(x1 * 20, y1 * 20, x2 * 20, y2 * 20));
    return s;
}

// A 200 x 100 blue movie, 12 frames a second, one frame of the given objects.
Bytes movie(const std::vector<std::shared_ptr<FlashObject>>& objects, int version = 5) {
    FlashFile f;
    f.setVersion(version);
    f.setFrameSize(Rect(0, 0, 200 * 20, 100 * 20));
    f.setFrameRate(12 << 8);
    auto main = std::make_shared<Script>(1);
    main->setBackgroundColor(std::make_shared<SetBackgroundColor>(Color(0x0000FF)));
    auto frame = main->newFrame();
    for (const auto& o : objects) frame->addFlashObject(o);
    f.setMainScript(main);
    return f.generate()->toBytes();
}

std::shared_ptr<Instance> place(std::shared_ptr<FlashDef> def, int depth) {
    auto i = std::make_shared<Instance>();
    i->def = std::move(def);
    i->depth = depth;
    i->matrix = Matrix();
    return i;
}

}  // namespace

TEST(MoviePlayer, ShowsShapesAndBackgroundAndReportsTrace) {
    Bytes swf = movie({place(rectangle(20, 10, 60, 50, kRed), 1),
                       std::make_shared<DoAction>(program({trace("hello"), trace("caf\xE9")}))});
    auto r = MoviePlayer::instance().play(swf, {PlayStep::wait(100), PlayStep::shot()});
    ASSERT_EQ(r.shots.size(), 1u) << r.describe();
    const Image& shot = r.shots[0];
    EXPECT_EQ(shot.width, 200);
    EXPECT_EQ(shot.height, 100);
    // Inside the rectangle, near its corners, and around it.
    for (auto [x, y] : {std::pair{40, 30}, {21, 11}, {58, 48}})
        EXPECT_LE(shot.distance(x, y, kRed), 8) << x << "," << y;
    for (auto [x, y] : {std::pair{150, 80}, {18, 30}, {62, 30}, {40, 8}, {40, 52}, {0, 0}, {199, 99}})
        EXPECT_LE(shot.distance(x, y, kBlue), 8) << x << "," << y;
    EXPECT_EQ(r.trace, (std::vector<std::string>{"hello", "caf\xE9"}));
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    EXPECT_TRUE(r.opened.empty()) << r.describe();

    // In a player twice the movie's size the movie is scaled to fill it.
    auto big = MoviePlayer::instance().play(swf, {PlayStep::wait(100), PlayStep::shot()}, 400, 200);
    ASSERT_EQ(big.shots.size(), 1u) << big.describe();
    EXPECT_EQ(big.shots[0].width, 400);
    EXPECT_LE(big.shots[0].distance(80, 60, kRed), 8);
    EXPECT_LE(big.shots[0].distance(130, 60, kBlue), 8);
}

TEST(MoviePlayer, ReportsAddressesTheMovieOpens) {
    // The page itself ("" is the movie's own window) is reported as "_self" and stays, so the
    // movie goes on running: "after" is traced.
    Bytes swf = movie({std::make_shared<DoAction>(
        program({getURL("http://www.example.com/a?b=1", "_blank"), getURL("http://www.example.com/c", "frameName"),
                 getURL("http://www.example.com/self", ""), trace("after")}))});
    auto r = MoviePlayer::instance().play(swf, {PlayStep::wait(300)});
    EXPECT_EQ(r.opened, (std::vector<OpenedUrl>{{"http://www.example.com/a?b=1", "_blank"},
                                                {"http://www.example.com/c", "frameName"},
                                                {"http://www.example.com/self", "_self"}}))
        << r.describe();
    EXPECT_EQ(r.trace, std::vector<std::string>{"after"}) << r.describe();
    EXPECT_TRUE(r.errors.empty()) << r.describe();
}

TEST(MoviePlayer, ClickOnAButtonOpensItsAddress) {
    const auto buttonMovie = [](const std::string& target) {
        auto button = std::make_shared<Button2>();
        button->addButtonRecord(std::make_shared<ButtonRecord>(
            ButtonRecord::UP | ButtonRecord::OVER | ButtonRecord::DOWN | ButtonRecord::HIT_TEST,
            rectangle(20, 10, 60, 50, kRed), 1, Matrix(), CXForm()));
        constexpr int kOverDownToOverUp = 0x0008;  // released over the button
        button->addActionCondition(std::make_shared<ActionCondition>(
            kOverDownToOverUp, program({getURL("http://www.example.com/link", target)})));
        return movie({place(button, 1)});
    };
    const Bytes swf = buttonMovie("_blank");

    auto& player = MoviePlayer::instance();
    // A click beside the button opens nothing; one on it opens the address once.
    auto beside = player.play(swf, {PlayStep::wait(100), PlayStep::click(100, 30), PlayStep::wait(200)});
    EXPECT_TRUE(beside.opened.empty()) << beside.describe();
    auto on = player.play(swf, {PlayStep::wait(100), PlayStep::click(40, 30), PlayStep::wait(200)});
    EXPECT_EQ(on.opened, (std::vector<OpenedUrl>{{"http://www.example.com/link", "_blank"}})) << on.describe();
    EXPECT_TRUE(on.errors.empty()) << on.describe();
    // A click as the last step, or followed by no time at all: what it opens still reaches the
    // harness, a new window through the page's script and the page's own navigation over the
    // network, however long the browser takes.
    for (const auto& [target, shown] : {std::pair{"_blank", "_blank"}, {"", "_self"}}) {
        for (const auto& steps :
             {std::vector<PlayStep>{PlayStep::wait(100), PlayStep::click(40, 30)},
              {PlayStep::wait(100), PlayStep::click(40, 30), PlayStep::wait(0), PlayStep::shot()}}) {
            auto last = player.play(buttonMovie(target), steps);
            EXPECT_EQ(last.opened, (std::vector<OpenedUrl>{{"http://www.example.com/link", shown}}))
                << target << " " << steps.size() << "\n"
                << last.describe();
        }
    }
}

TEST(MoviePlayer, MouseAndKeyStepsReachTheMovie) {
    // Clip event flags of a version 5 movie.
    constexpr int kMouseDown = 0x10, kMouseUp = 0x20, kKeyDown = 0x40;
    auto sprite = std::make_shared<Script>(1);
    sprite->newFrame()->addInstance(rectangle(0, 0, 10, 10, kRed), 1, Matrix(), std::nullopt);
    auto clip = place(sprite, 1);
    clip->actions = std::make_shared<ClipActions>();
    clip->actions->setMask(kMouseDown | kMouseUp | kKeyDown);
    clip->actions->addAction(std::make_shared<ClipAction>(kMouseDown, program({trace("down")})));
    clip->actions->addAction(std::make_shared<ClipAction>(kMouseUp, program({trace("up")})));
    clip->actions->addAction(std::make_shared<ClipAction>(kKeyDown, program({trace("key")})));
    Bytes swf = movie({clip});

    auto r = MoviePlayer::instance().play(
        swf, {PlayStep::wait(100), PlayStep::mouseMove(150, 50), PlayStep::mouseDown(), PlayStep::wait(100),
              PlayStep::mouseUp(), PlayStep::wait(100), PlayStep::keyPress("a"), PlayStep::wait(200)});
    EXPECT_EQ(r.trace, (std::vector<std::string>{"down", "up", "key"})) << r.describe();
    EXPECT_TRUE(r.errors.empty()) << r.describe();
}

// Clip actions of version 6 and later movies hold 32-bit event flags (and a key code for the
// key-press event); the player runs them only when they are written in that form.
TEST(MoviePlayer, ClipActionsOfLaterMoviesRun) {
    auto sprite = std::make_shared<Script>(1);
    sprite->newFrame();
    auto holder = place(sprite, 1);
    holder->name = "variableholder";
    holder->actions = std::make_shared<ClipActions>();
    holder->actions->setMask(ClipAction::LOAD | ClipAction::KEY_PRESS);
    holder->actions->addAction(std::make_shared<ClipAction>(ClipAction::LOAD, program({trace("loaded")})));
    holder->actions->addAction(std::make_shared<ClipAction>(ClipAction::KEY_PRESS, program({trace("a pressed")}), 'a'));
    auto& player = MoviePlayer::instance();
    const std::vector<PlayStep> steps = {PlayStep::wait(100), PlayStep::keyPress("b"), PlayStep::keyPress("a"),
                                         PlayStep::wait(200)};
    for (int version : {6, 8}) {
        auto r = player.play(movie({holder}, version), steps);
        EXPECT_EQ(r.trace, (std::vector<std::string>{"loaded", "a pressed"})) << version << "\n" << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
    }
    // The version 5 form of the load handler alone, in a version 6 movie, is what the player
    // misreads.
    holder->actions = std::make_shared<ClipActions>();
    holder->actions->setMask(ClipAction::LOAD);
    holder->actions->addAction(std::make_shared<ClipAction>(ClipAction::LOAD, program({trace("loaded")})));
    Bytes shortForm = movie({holder}, 5);
    shortForm[3] = 6;
    auto r = player.play(shortForm, {PlayStep::wait(300)});
    EXPECT_TRUE(r.trace.empty()) << r.describe();
    EXPECT_TRUE(std::any_of(r.errors.begin(), r.errors.end(), [](const std::string& e) {
        return e.find("PlaceObject2") != std::string::npos;
    })) << r.describe();
}

// Steps count movie time: the frames a wait gives do not depend on how long the steps between
// take, and the movie stands still between steps and after the last.
TEST(MoviePlayer, WaitsAreMovieTime) {
    constexpr int kEnterFrame = 0x02;  // version 5 clip event flag
    auto sprite = std::make_shared<Script>(1);
    sprite->newFrame();
    auto clip = place(sprite, 1);
    clip->actions = std::make_shared<ClipActions>();
    clip->actions->setMask(kEnterFrame);
    clip->actions->addAction(std::make_shared<ClipAction>(kEnterFrame, program({trace("f")})));
    const Bytes swf = movie({clip});  // 12 frames a second
    auto& player = MoviePlayer::instance();

    const auto second = player.play(swf, {PlayStep::wait(1000)});
    EXPECT_GE(second.trace.size(), 11u) << second.describe();
    EXPECT_LE(second.trace.size(), 13u) << second.describe();
    // The same second with many real-time steps in its middle.
    std::vector<PlayStep> split = {PlayStep::wait(500)};
    for (int i = 0; i < 40; ++i) split.push_back(PlayStep::mouseMove(5 * i, 50));
    split.push_back(PlayStep::shot());
    split.push_back(PlayStep::wait(500));
    const auto interrupted = player.play(swf, split);
    // Give or take the one frame by which the player's start may differ from movie to movie;
    // real time leaking in would add several (each input step takes real time, more when busy).
    EXPECT_NEAR(static_cast<double>(interrupted.trace.size()), static_cast<double>(second.trace.size()), 1.0)
        << interrupted.describe();
    const auto two = player.play(swf, {PlayStep::wait(2000)});
    EXPECT_NEAR(static_cast<double>(two.trace.size() - second.trace.size()), 12.0, 2.0) << two.describe();
    // Waiting for trace lines stops at the frame that traces the last one.
    const auto five = player.play(swf, {PlayStep::traces(5), PlayStep::shot()});
    EXPECT_EQ(five.trace.size(), 5u) << five.describe();
    for (const auto* r : {&second, &interrupted, &two, &five}) EXPECT_TRUE(r->errors.empty()) << r->describe();
}

TEST(MoviePlayer, ReportsAMovieThePlayerCannotRead) {
    Bytes garbage = {'F', 'W', 'S', 5, 30, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    auto r = MoviePlayer::instance().play(garbage, {PlayStep::wait(300), PlayStep::shot()}, 100, 100);
    // The player's error panel comes up and its own log says why.
    EXPECT_TRUE(std::any_of(r.errors.begin(), r.errors.end(), [](const std::string& e) {
        return e.starts_with("panic: ");
    })) << r.describe();
    EXPECT_TRUE(std::any_of(r.errors.begin(), r.errors.end(), [](const std::string& e) {
        return e.starts_with("player: ");
    })) << r.describe();
    // The player stays usable for the next movie.
    auto next = MoviePlayer::instance().play(movie({std::make_shared<DoAction>(program({trace("next")}))}),
                                             {PlayStep::wait(100)});
    EXPECT_EQ(next.trace, std::vector<std::string>{"next"}) << next.describe();
    EXPECT_TRUE(next.errors.empty()) << next.describe();
}

TEST(MoviePlayer, OpensPagesAndReportsTheirLinksAndErrors) {
    const std::string page =
        "data:text/html,<body style='margin:0;background:%2300ff00'>"
        "<a href='http://www.example.com/same' style='position:absolute;left:0;top:0;width:100px;height:50px'>a</a>"
        "<a href='http://www.example.com/new' target='_blank' "
        "style='position:absolute;left:0;top:100px;width:100px;height:50px'>b</a>"
        "<script>console.error('broken page')</script></body>";
    auto r = MoviePlayer::instance().openPage(
        page,
        {PlayStep::shot(), PlayStep::click(20, 20), PlayStep::wait(100), PlayStep::click(20, 120), PlayStep::wait(300)},
        300, 200);
    ASSERT_EQ(r.shots.size(), 1u) << r.describe();
    EXPECT_EQ(r.shots[0].width, 300);
    EXPECT_LE(r.shots[0].distance(250, 150, 0x00FF00), 8);
    EXPECT_EQ(r.opened, (std::vector<OpenedUrl>{{"http://www.example.com/same", "_self"},
                                                {"http://www.example.com/new", "_blank"}}))
        << r.describe();
    EXPECT_EQ(r.errors, std::vector<std::string>{"console: broken page"}) << r.describe();
    // A link clicked as the last step is reported as well: the harness waits for its window or
    // navigation to arrive, however long the browser takes.
    for (const OpenedUrl& link :
         {OpenedUrl{"http://www.example.com/new", "_blank"}, OpenedUrl{"http://www.example.com/same", "_self"}}) {
        auto last =
            MoviePlayer::instance().openPage(page, {PlayStep::click(20, link.target == "_self" ? 20 : 120)}, 300, 200);
        EXPECT_EQ(last.opened, std::vector<OpenedUrl>{link}) << last.describe();
    }
}

// A harness that cannot run says why instead of hanging.
TEST(MoviePlayer, MissingBrowserIsAClearFailure) {
    setenv("VELUMO_CHROMIUM", "/nonexistent/chromium", 1);
    MoviePlayer own;
    std::string message;
    try {
        own.play(movie({}), {PlayStep::wait(10)});
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    unsetenv("VELUMO_CHROMIUM");
    EXPECT_NE(message.find("chromium not found at /nonexistent/chromium"), std::string::npos) << message;
}
