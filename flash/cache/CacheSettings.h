/*
 * Holds one cache's tunables with plain getters and setters. By default there is no size budget
 * and no default expiry, recycling is on, and forcing and modified-since checks are off.
 */
#pragma once

#include <cstdint>

namespace flash {

// The tunables of one cache. The properties file refreshes them at every load.
class CacheSettings {
public:
    std::int32_t getMaxSize() const { return maxSize_; }
    std::int64_t getDefaultExpire() const { return defaultExpire_; }
    bool isRecycle() const { return recycle_; }
    bool isForce() const { return force_; }
    bool isCheckModifiedSince() const { return checkModifiedSince_; }

    void setMaxSize(std::int32_t v) { maxSize_ = v; }
    void setDefaultExpire(std::int64_t millis) { defaultExpire_ = millis; }
    void setRecycle(bool v) { recycle_ = v; }
    void setForce(bool v) { force_ = v; }
    void setCheckModifiedSince(bool v) { checkModifiedSince_ = v; }

private:
    // Compared with the items' size shares, so it is in the same units as CacheItem::size.
    std::int32_t maxSize_ = 0;
    std::int64_t defaultExpire_ = 0;  // milliseconds
    bool recycle_ = true;
    bool force_ = false;
    bool checkModifiedSince_ = false;
};

}  // namespace flash
