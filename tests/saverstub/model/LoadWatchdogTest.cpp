#include "saverstub/model/LoadWatchdog.h"

#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

using saverstub::LoadWatchdog;

namespace {

// Drives one load on a clock of its own in steps of 100 ms: the steps the page makes, when the
// first frame shows (if ever), and when the watchdog first wants the page loaded again; the
// player's set-up, if it is reported, runs from `setUp.first` to `setUp.second` (if it ends).
struct Load {
    const char* what;
    std::vector<std::int64_t> steps;
    std::optional<std::int64_t> firstFrame;
    std::optional<std::int64_t> reloadAt;
    std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> setUp = {};
};

std::vector<std::int64_t> every(std::int64_t interval, std::int64_t until) {
    std::vector<std::int64_t> out;
    for (std::int64_t t = interval; t <= until; t += interval) out.push_back(t);
    return out;
}

std::optional<std::int64_t> firstReload(const Load& load) {
    LoadWatchdog watch;
    watch.start(0);
    size_t next = 0;
    for (std::int64_t now = 0; now <= 200000; now += 100) {
        while (next < load.steps.size() && load.steps[next] <= now) watch.progress(load.steps[next++]);
        if (load.setUp.first == now) watch.setUpBegins(now);
        if (load.setUp.second == now) watch.setUpEnds(now);
        if (load.firstFrame && *load.firstFrame <= now) watch.stop();
        // Whoever keeps the timer asks no earlier than the watchdog says.
        if (watch.isWatching() && watch.due(now) != (now >= watch.nextJudgement())) {
            ADD_FAILURE() << "the next judgement is not when the reload becomes due, at " << now;
            return std::nullopt;
        }
        if (watch.due(now)) return now;
    }
    return std::nullopt;
}

TEST(LoadWatchdog, judgesByProgressAndByTheFirstFrameLimit) {
    const Load loads[] = {
        {"nothing arrives", {}, {}, 10000},
        {"a slow machine that keeps moving gets its first frame late", every(5000, 85000), 85000, {}},
        {"steps just under the silence limit apart", every(9900, 85000), 88000, {}},
        {"moving, then silent", every(2000, 30000), {}, 40000},
        {"moving for ever without a first frame", every(1000, 200000), {}, 90000},
        {"first frame, then silence", {1000}, 3000, {}},
        // Under load the player was seen silent for more than ten seconds after its code had
        // compiled, while it set up its renderer.
        {"a set-up silent for 25 s", every(1000, 5000), 32000, {}, {5000, 30000}},
        {"a set-up silent beyond its allowance", every(1000, 5000), {}, 35000, {5000, {}}},
        {"after the set-up, silence is judged as before", every(1000, 5000), {}, 18000, {5000, 8000}},
        {"a set-up never ends: the first-frame limit still holds", every(20000, 200000), {}, 90000, {5000, {}}},
    };
    for (const Load& load : loads) {
        SCOPED_TRACE(load.what);
        EXPECT_EQ(firstReload(load), load.reloadAt);
    }
}

TEST(LoadWatchdog, eachReloadIsWatchedAfreshUntilTheReloadsAreUsedUp) {
    LoadWatchdog watch;
    watch.start(0);
    watch.progress(60000);
    std::int64_t now = 70000;
    for (int i = 1; i <= LoadWatchdog::kMaxReloads; ++i) {
        ASSERT_TRUE(watch.due(now));
        ASSERT_TRUE(watch.reload(now));
        EXPECT_EQ(watch.reloads(), i);
        // The new load has its own silence and its own limit.
        EXPECT_FALSE(watch.due(now + 9999));
        watch.progress(now + 9000);
        EXPECT_FALSE(watch.due(now + 18999));
        now += 19000;
    }
    EXPECT_TRUE(watch.due(now));
    EXPECT_FALSE(watch.reload(now));
    EXPECT_FALSE(watch.isWatching());
    EXPECT_FALSE(watch.due(now + 100000));
}

TEST(LoadWatchdog, aReloadForgetsTheSetUpUnderWay) {
    LoadWatchdog watch;
    watch.start(0);
    watch.setUpBegins(1000);
    EXPECT_FALSE(watch.due(30999));
    ASSERT_TRUE(watch.due(31000));
    ASSERT_TRUE(watch.reload(31000));
    EXPECT_FALSE(watch.due(40999));
    EXPECT_TRUE(watch.due(41000));
}

TEST(LoadWatchdog, aStoppedMovieIsNotJudgedAndProgressDoesNotWakeIt) {
    LoadWatchdog watch;
    watch.start(0);
    watch.stop();
    watch.progress(5000);
    EXPECT_FALSE(watch.due(100000));
    watch.start(200000);
    EXPECT_FALSE(watch.due(209999));
    EXPECT_TRUE(watch.due(210000));
}

}  // namespace
