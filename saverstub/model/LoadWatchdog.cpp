/*
 * start resets both clocks; progress and the set-up calls move the last step forward. due fires
 * after 10 s of silence (30 s during set-up) or 90 s in all, and reload restarts watching at most
 * three times.
 */
#include "saverstub/model/LoadWatchdog.h"

#include <algorithm>

namespace saverstub {

void LoadWatchdog::start(std::int64_t now) {
    watching = true;
    settingUp = false;
    started = lastStep = now;
}

void LoadWatchdog::progress(std::int64_t now) {
    if (watching) lastStep = std::max(lastStep, now);
}

void LoadWatchdog::setUpBegins(std::int64_t now) {
    progress(now);
    settingUp = true;
}

void LoadWatchdog::setUpEnds(std::int64_t now) {
    progress(now);
    settingUp = false;
}

bool LoadWatchdog::due(std::int64_t now) const {
    return watching && (now - lastStep >= allowance() || now - started >= kFirstFrameLimitMs);
}

std::int64_t LoadWatchdog::nextJudgement() const {
    return std::min(lastStep + allowance(), started + kFirstFrameLimitMs);
}

bool LoadWatchdog::reload(std::int64_t now) {
    // done is only ever increased, so the three reloads count over the watchdog's whole life.
    if (done >= kMaxReloads) {
        watching = false;
        return false;
    }
    ++done;
    start(now);
    return true;
}

}  // namespace saverstub
