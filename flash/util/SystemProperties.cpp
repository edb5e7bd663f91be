/*
 * Keeps the properties in one ordered map behind one mutex, which each call holds for its whole
 * body; Scoped records the key's value on construction and restores or removes it on destruction.
 */
#include "flash/util/SystemProperties.h"

#include <map>
#include <mutex>

namespace flash {

namespace {

struct Store {
    std::mutex lock;
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::string, std::less<>> values;
};

// Never destroyed: static destructors of other objects (the file logger's writer thread among
// them) may still ask for a property while the process ends.
Store& store() {
    static Store* s = new Store;
    return *s;
}

}  // namespace

std::optional<std::string> SystemProperties::get(std::string_view key) {
    Store& s = store();
    std::lock_guard g(s.lock);
    auto it = s.values.find(key);
    if (it == s.values.end()) return std::nullopt;
    return it->second;
}

void SystemProperties::set(std::string_view key, std::string_view value) {
    Store& s = store();
    std::lock_guard g(s.lock);
    s.values.insert_or_assign(std::string(key), std::string(value));
}

void SystemProperties::clear(std::string_view key) {
    Store& s = store();
    std::lock_guard g(s.lock);
    auto it = s.values.find(key);
    if (it != s.values.end()) s.values.erase(it);
}

void SystemProperties::resetForTests() {
    Store& s = store();
    std::lock_guard g(s.lock);
    s.values.clear();
}

SystemProperties::Scoped::Scoped(std::string key, std::optional<std::string> value)
    : key_(std::move(key)), saved_(get(key_)) {
    if (value) {
        set(key_, *value);
    } else {
        clear(key_);
    }
}

SystemProperties::Scoped::~Scoped() {
    // A key that had no value before is removed again rather than left empty.
    if (saved_) {
        set(key_, *saved_);
    } else {
        clear(key_);
    }
}

}  // namespace flash
