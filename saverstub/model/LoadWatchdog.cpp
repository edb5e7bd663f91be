#include "saverstub/model/LoadWatchdog.h"

#include <algorithm>

namespace saverstub {

void LoadWatchdog::start(std::int64_t now) {
    watching = true;
    started = lastStep = now;
}

void LoadWatchdog::progress(std::int64_t now) {
    if (watching) lastStep = std::max(lastStep, now);
}

bool LoadWatchdog::due(std::int64_t now) const {
    return watching && (now - lastStep >= kStalledMs || now - started >= kFirstFrameLimitMs);
}

std::int64_t LoadWatchdog::nextJudgement() const {
    return std::min(lastStep + kStalledMs, started + kFirstFrameLimitMs);
}

bool LoadWatchdog::reload(std::int64_t now) {
    if (done >= kMaxReloads) {
        watching = false;
        return false;
    }
    ++done;
    start(now);
    return true;
}

}  // namespace saverstub
