#pragma once
// Judges whether the player's page is loaded again. A slow machine takes long but keeps moving
// (parts of the page, the player and the movie arrive, stages are passed, the player compiles);
// a load that stopped is seen by its silence, and one that never gets to its first frame at all
// by an outer limit. The set-up of the player's renderer is known to be silent for long: asking
// the engine for WebGL, and, once its code is compiled, building its renderer and instance take
// seconds on a quiet machine without a GPU and many more under load, with nothing to report in
// between. Times are milliseconds on any steady clock the caller keeps.

#include <cstdint>

namespace saverstub {

class LoadWatchdog {
public:
    static constexpr std::int64_t kStalledMs = 10000;
    static constexpr std::int64_t kSetUpMs = 30000;
    static constexpr std::int64_t kFirstFrameLimitMs = 90000;
    static constexpr int kMaxReloads = 3;

    // A load of the page starts.
    void start(std::int64_t now);
    // The load came a step further.
    void progress(std::int64_t now);
    // A part of the player's set-up begins and ends; both are progress, and silence in between
    // is judged by kSetUpMs.
    void setUpBegins(std::int64_t now);
    void setUpEnds(std::int64_t now);
    // The first frame is up, or the movie stopped: nothing more to judge.
    void stop() { watching = false; }

    // Whether the page must be loaded again at `now`.
    bool due(std::int64_t now) const;
    // When `due` may next become true (only while watching).
    std::int64_t nextJudgement() const;
    // Counts a reload and watches the new load from `now`; false (and no more watching) when the
    // reloads are used up.
    bool reload(std::int64_t now);

    bool isWatching() const { return watching; }
    int reloads() const { return done; }

private:
    std::int64_t allowance() const { return settingUp ? kSetUpMs : kStalledMs; }

    bool watching = false;
    bool settingUp = false;
    std::int64_t started = 0, lastStep = 0;
    int done = 0;
};

}  // namespace saverstub
