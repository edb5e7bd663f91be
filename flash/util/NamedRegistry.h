#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace flash {

// Objects created by name from factories the host program registers: templates may only name
// what was registered, never load code. Safe to use from any thread.
template <class T>
class NamedRegistry {
public:
    using Factory = std::function<std::shared_ptr<T>()>;

    void add(std::string name, Factory factory) {
        std::lock_guard g(lock_);
        factories_.insert_or_assign(std::move(name), std::move(factory));
    }

    void remove(std::string_view name) {
        std::lock_guard g(lock_);
        if (auto it = factories_.find(name); it != factories_.end()) factories_.erase(it);
    }

    // The factory of that name, or an empty one.
    Factory find(std::string_view name) const {
        std::lock_guard g(lock_);
        auto it = factories_.find(name);
        return it == factories_.end() ? Factory() : it->second;
    }

    bool contains(std::string_view name) const { return static_cast<bool>(find(name)); }

    // A new object, or null for an unknown name; a failing factory's exception passes through.
    std::shared_ptr<T> create(std::string_view name) const {
        Factory f = find(name);
        return f ? f() : nullptr;
    }

    void clear() {
        std::lock_guard g(lock_);
        factories_.clear();
    }

private:
    mutable std::mutex lock_;
    std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace flash
