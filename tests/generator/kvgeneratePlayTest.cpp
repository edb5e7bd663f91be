#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generator/GenerationFixture.h"
#include "generator/kvgenerate.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/MoviePlayer.h"

// Generated movies played in the real player.

namespace {

using velumo_test::Bytes;
using velumo_test::TagList;

// A template of the given version: the movie area, and a two-frame variableholder clip whose
// second frame traces the first element of the array the generator defines when it loads.
Bytes templateMovie(int version) {
    const Bytes traceFirstText = {0x96, 0x07, 0x00, 0x00, 't',  'e',  'x',  't',  's', 0x00,  // push "texts"
                                  0x1C,                                                       // get variable
                                  0x96, 0x05, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00,             // push 0
                                  0x4E, 0x26, 0x07, 0x00};                                    // member, trace, stop
    TagList area;
    area.showFrame().end();
    TagList holder;
    holder.showFrame().tag(12, traceFirstText).showFrame().end();
    TagList tags;
    tags.templateMarker()
        .sprite(1, 1, area)
        .sprite(2, 2, holder)
        .place2(1, 1, "moviearea")
        .place2(2, 2, "variableholder");
    tags.showFrame().end();
    return tags.movie(1, version);
}

const std::string kEffectData =
    "<APPLETINFO>\r\nappletname=demo\r\napplettype=flash\r\nappletfilename=Played.swf\r\n</APPLETINFO>\r\n"
    "<HTML>\r\nbackgroundcolor=3366cc\r\n</HTML>\r\n<GENERATED>\r\nwidth=200\r\nheight=100\r\n</GENERATED>\r\n";

}  // namespace

// The load handler the generator gives the variableholder has the form of the template's
// version, so the player runs it in later movies as in version 5 ones.
TEST(GeneratedMoviePlays, VariableholderArraysExistInEveryTemplateVersion) {
    for (int version : {5, 6, 7}) {
        SCOPED_TRACE(version);
        auto system = velumo_test::InstallDir::withShippedMessages();
        const std::string templates = system.file("templates") + "/";
        const std::string work = system.file("projects") + "/";
        std::filesystem::create_directories(work);
        const Bytes swt = templateMovie(version);
        system.write("templates/demo.swt", std::string(swt.begin(), swt.end()));

        generatortest::arraygenerator g({"first text"});
        g.initGenerator(system.path().string(), templates, work, work, work, kEffectData, "");
        ASSERT_EQ(g.generateFile(), "Played.swf") << g.log;
        const std::string movie = system.read("projects/Played.swf");
        ASSERT_EQ(static_cast<int>(static_cast<unsigned char>(movie.at(3))), version);

        auto r = MoviePlayer::instance().play(Bytes(movie.begin(), movie.end()), {PlayStep::wait(400)});
        EXPECT_EQ(r.trace, std::vector<std::string>{"first text"}) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
    }
}
