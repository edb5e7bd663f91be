#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "flash/util/QEException.h"

namespace flash {

class FlashOutput;

// The library's growable list. The capacity follows the library's own rule (an index n that
// reaches the capacity makes it 2 * n), so memory use matches what callers plan for.
template <class T, class Alloc = std::allocator<T>>
class QEVector {
public:
    QEVector() : QEVector(20) {}
    explicit QEVector(int capacity, const Alloc& alloc = Alloc()) : objects(alloc) {
        objects.reserve(static_cast<size_t>(std::max(capacity, 1)));
    }
    QEVector(const QEVector& other)
        : objects(std::allocator_traits<Alloc>::select_on_container_copy_construction(other.objects.get_allocator())) {
        objects.reserve(other.objects.size() + 1);
        objects.insert(objects.end(), other.objects.begin(), other.objects.end());
    }
    QEVector& operator=(const QEVector&) = default;
    QEVector(QEVector&&) noexcept = default;
    QEVector& operator=(QEVector&&) noexcept = default;
    virtual ~QEVector() = default;

    int size() const { return static_cast<int>(objects.size()); }
    int capacity() const { return static_cast<int>(objects.capacity()); }

    const T& elementAt(int i) const {
        checkIndex(i);
        return objects[static_cast<size_t>(i)];
    }
    T& elementAt(int i) {
        checkIndex(i);
        return objects[static_cast<size_t>(i)];
    }
    void addElement(T o) {
        growFor(size());
        objects.push_back(std::move(o));
    }
    // Grows as needed; an index beyond the size raises it to index + 1.
    void setElementAt(T o, int index) {
        if (index < 0) throw QEException("indexOutOfRange", std::to_string(index) + " < 0");
        growFor(index);
        if (index >= size()) objects.resize(static_cast<size_t>(index) + 1);
        objects[static_cast<size_t>(index)] = std::move(o);
    }
    void reset() { objects.clear(); }
    // Empty, and its storage given back; it grows again by the same rule when used.
    void release() { std::vector<T, Alloc>(objects.get_allocator()).swap(objects); }

    // Writes every element in order; for lists of writable items only.
    virtual void write(FlashOutput& fob) {
        if constexpr (requires(T & t, FlashOutput & f) { t->write(f); }) {
            for (auto& o : objects) {
                if (o) o->write(fob);
            }
        } else {
            (void)fob;
            throw std::logic_error("list elements cannot be written");
        }
    }

    auto begin() { return objects.begin(); }
    auto end() { return objects.end(); }
    auto begin() const { return objects.begin(); }
    auto end() const { return objects.end(); }

protected:
    std::vector<T, Alloc> objects;

private:
    void checkIndex(int i) const {
        if (i < 0 || i >= size())
            throw QEException("indexOutOfRange", std::to_string(i) + " >= " + std::to_string(size()));
    }
    void growFor(int n) {
        if (static_cast<size_t>(n) >= objects.capacity())
            objects.reserve(std::max<size_t>(2 * static_cast<size_t>(n), 1));
    }
};

}  // namespace flash
