#include <gtest/gtest.h>

#include <chrono>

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
#include "flash/api/button/Button.h"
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
    for (auto [x, y] : {std::pair{40, 30}, {21, 11}, {58, 48}}) EXPECT_LE(shot.distance(x, y, kRed), 8) << x << "," << y;
    for (auto [x, y] : {std::pair{150, 80}, {18, 30}, {62, 30}, {40, 8}, {40, 52}, {0, 0}, {199, 99}})
        EXPECT_LE(shot.distance(x, y, kBlue), 8) << x << "," << y;
    EXPECT_EQ(r.trace, (std::vector<std::string>{"hello", "caf\xE9"}));
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    EXPECT_TRUE(r.opened.empty()) << r.describe();
}

TEST(MoviePlayer, ReportsAddressesTheMovieOpens) {
    Bytes swf = movie({std::make_shared<DoAction>(program(
        {getURL("http://www.example.com/a?b=1", "_blank"), getURL("http://www.example.com/c", "frameName")}))});
    auto r = MoviePlayer::instance().play(swf, {PlayStep::wait(300)});
    EXPECT_EQ(r.opened, (std::vector<OpenedUrl>{{"http://www.example.com/a?b=1", "_blank"},
                                                 {"http://www.example.com/c", "frameName"}}))
        << r.describe();
}
