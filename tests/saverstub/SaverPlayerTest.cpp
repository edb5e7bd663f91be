/*
 * Checks that the Flash widget, given a player folder without its script, shows a label naming the
 * missing file across the whole widget and creates no web view.
 */
#include <fstream>

#include <QLabel>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "qtconvert/Latin1.h"
#include "saverstub/SimpleShockwaveFlash.h"
#include "support/MovieBuilder.h"

namespace {

using saverstub::TSimpleShockwaveFlash;

// A saver whose player folder lacks the player says so on screen instead of showing a blank
// one, and starts no web view.
TEST(SaverPlayer, missingPlayerFilesAreSaidOnScreen) {
    QTemporaryDir dir;
    const QString movie = dir.path() + "/movie.swf";
    velumo_test::TagList tags;
    // A minimal one-frame movie is written so that setMovie gets a real file and only the player
    // is absent.
    tags.tag(9, {0x00, 0x00, 0xFF}).showFrame().end();
    const velumo_test::Bytes swf = tags.movie(1);
    std::ofstream(latin1(movie), std::ios::binary)
        .write(reinterpret_cast<const char*>(swf.data()), static_cast<std::streamsize>(swf.size()));

    // The player folder is never created, so the widget cannot find its script there.
    TSimpleShockwaveFlash flash(nullptr, dir.path() + "/player/");
    flash.setMovie(movie);
    flash.resize(640, 480);
    flash.show();
    // Rewind and Play are still requested, and the label must remain what shows.
    flash.Rewind();
    flash.Play();
    auto* label = flash.findChild<QLabel*>("playerMissing");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), "The movie player is missing: " + dir.path() +
                                 "/player/ruffle.js was not found. Install the screen saver again with the player "
                                 "folder beside it.");
    // The label covers the whole widget, not just a part of it.
    EXPECT_EQ(label->geometry(), flash.rect());
    EXPECT_FALSE(flash.findChild<QWebEngineView*>());
}

}  // namespace
