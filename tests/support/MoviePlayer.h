#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Plays movies in a real player for the tests: the shipped movie player package in headless
// chromium, driven by tests/support/js/player.js over a loopback HTTP server. One browser serves
// a whole test program (started on first use), so a movie costs a fraction of a second.
//
//     auto r = MoviePlayer::instance().play(swf, {PlayStep::wait(200), PlayStep::shot()});
//     EXPECT_EQ(r.shots[0].pixel(30, 20), 0xFF0000u);
//     EXPECT_EQ(r.trace, std::vector<std::string>{"hello"});
//     EXPECT_TRUE(r.errors.empty()) << r.describe();
//
// Times are movie time: the page's clock is held from the moment the movie has loaded and moves
// only through the steps' waits, a frame at a time, and never while a load the movie started is
// in flight. A shot after wait(2500) shows what 2500 ms of the movie give on any machine. A mouse
// or key step ends once the page has run what it queued by then (a clicked javascript: link
// runs there), so a busy machine cannot move that past the next step.
//
// The movie is shown at its own size at the top left of the page with the player's start-up
// screens, overlays and menus off, so movie pixel (x, y) is screenshot pixel (x, y). A missing
// player or browser, a movie that never starts and any step that does not finish in time throw
// std::runtime_error with the reason (a failed test, never a hang). Use a player from one thread.
//
// Starting the browser and compiling the player in it costs about 25 CPU-seconds. CTest runs a
// TEST in a process of its own unless its program runs as shards (VELUMO_TEST_SHARDS), so many
// movies belong in one TEST driven by a table of cases, each further movie then costing about a
// quarter of a second.

struct PlayStep {
    enum class Kind { Wait, Shot, MouseMove, MouseDown, MouseUp, Click, Key, Traces };
    Kind kind = Kind::Wait;
    int ms = 0;        // Wait; Traces: the longest wait
    int count = 0;     // Traces
    int x = 0, y = 0;  // MouseMove, Click: movie pixels (page pixels for openPage)
    std::string key;   // Key: a browser key name ("Enter", "ArrowLeft", "a", "Shift+A")

    static PlayStep wait(int ms) { return make(Kind::Wait, ms); }
    static PlayStep shot() { return make(Kind::Shot); }
    static PlayStep mouseMove(int x, int y) { return make(Kind::MouseMove, 0, x, y); }
    static PlayStep mouseDown() { return make(Kind::MouseDown); }
    static PlayStep mouseUp() { return make(Kind::MouseUp); }
    static PlayStep click(int x, int y) { return make(Kind::Click, 0, x, y); }
    static PlayStep keyPress(std::string name) { return make(Kind::Key, 0, 0, 0, std::move(name)); }
    // Plays on until the movie has traced `count` lines in all, at most `limitMs` of movie time.
    static PlayStep traces(int count, int limitMs = 10000) {
        PlayStep s = make(Kind::Traces, limitMs);
        s.count = count;
        return s;
    }

private:
    static PlayStep make(Kind kind, int ms = 0, int x = 0, int y = 0, std::string key = {}) {
        PlayStep s;
        s.kind = kind;
        s.ms = ms;
        s.x = x;
        s.y = y;
        s.key = std::move(key);
        return s;
    }
};

// A screenshot, decoded by libpng.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
    std::vector<uint8_t> png;   // the screenshot file as the browser made it

    // 0xRRGGBB (screenshots are opaque); 0 outside the image.
    uint32_t pixel(int x, int y) const;
    // Largest difference of one channel between the pixel and 0xRRGGBB: the player smooths
    // edges, so checks away from edges compare with a small tolerance.
    int distance(int x, int y, uint32_t rgb) const;
    // How many pixels differ from `other` (images of another size differ everywhere).
    long long countDifferent(const Image& other, int tolerance = 0) const;
    void savePng(const std::string& path) const;

    static Image decodePng(std::span<const uint8_t> png);  // throws std::runtime_error
};

struct OpenedUrl {
    std::string url;     // as the player asked for it (resolved against the page for relative ones)
    std::string target;  // window name: "_blank", "_self" (the page navigated), a frame name...
    bool operator==(const OpenedUrl&) const = default;
};

struct PlayResult {
    std::vector<Image> shots;        // one per Shot step, in order
    std::vector<std::string> trace;  // trace() output of the movie, one entry per call
    // What went wrong: "player: ..." (the player's own error log), "console: ..." (other console
    // errors), "page: ..." (uncaught script errors), "panic: ..." (the player's error panel).
    std::vector<std::string> errors;
    std::vector<std::string> warnings;  // the player's warnings ("player: ..."), other console warnings
    std::vector<OpenedUrl> opened;      // addresses the movie asked to open, in order
    int width = 0, height = 0;          // the player's size on the page
    std::string title, text;            // openPage: the page's title and body text as shown, in UTF-8

    // Trace, errors, warnings and opened addresses as text, for failure messages.
    std::string describe() const;
};

class MoviePlayer {
public:
    // The one player of the test program; its browser starts on first use.
    static MoviePlayer& instance();
    // A player of one's own (its own browser), for tests of the harness itself. The shared
    // player's browser lets pages start sound at once; with `userAutoplayRule` the browser keeps
    // the rule a user's browser has, that a page starts no sound before a click or key press
    // there, under which a player left to its own settings waits behind its play button.
    explicit MoviePlayer(bool userAutoplayRule = false) : userAutoplayRule_(userAutoplayRule) {}
    ~MoviePlayer();

    // Plays a movie and runs the steps from the moment it has loaded. width/height 0: the
    // movie's own size; otherwise the player's size, the movie scaled to fit and centred (step
    // coordinates stay in movie pixels).
    // clock: the page's local time when the movie starts ("2026-12-14T10:08:30"; it runs on from
    // there), for movies that show the time; empty: the machine's clock.
    PlayResult play(std::span<const uint8_t> swf, const std::vector<PlayStep>& steps, int width = 0, int height = 0,
                    const std::string& clock = {});
    // Opens any http page at the given viewport size and runs the steps from its load event (from
    // the moment its movie has loaded, for a page with a movie player; the page's clock is held
    // from then on as for play()). Coordinates are page pixels; trace output is not collected there.
    PlayResult openPage(const std::string& url, const std::vector<PlayStep>& steps, int width = 1024, int height = 768);

    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

private:
    void start();
    void stop();
    std::string request(const std::string& line, int timeoutMs);
    PlayResult run(const std::string& line, int timeoutMs);

    bool userAutoplayRule_ = false;
    pid_t pid_ = -1;
    int toChild_ = -1;     // the driver's stdin
    int fromChild_ = -1;   // its stdout
    std::string errFile_;  // its stderr, quoted in failures
    std::string pending_;  // read but not yet answered
};
