#pragma once

#include <cstddef>
#include <cstdint>

namespace flash {

// Uninitialised bytes for a picture's passing work (its inflated rows, its packed pixels, the
// compressor's output), freed when done. A picture's work areas are megabytes of fresh memory,
// and on some machines touching fresh memory a small page at a time costs as much as decoding
// the picture: large buffers are therefore mapped on their own and asked for huge pages.
class WorkBuffer {
public:
    WorkBuffer() = default;
    // Raises std::bad_alloc when the memory cannot be had.
    explicit WorkBuffer(size_t size);
    ~WorkBuffer() { reset(); }
    WorkBuffer(WorkBuffer&& other) noexcept;
    WorkBuffer& operator=(WorkBuffer&& other) noexcept;
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;

    uint8_t* data() const { return bytes_; }
    size_t size() const { return size_; }
    void reset();

    // Asks for huge pages under the part of [at, at + size) that can have them, before the bytes
    // are first written; for memory allocated elsewhere that is about to be filled.
    static void preferHugePages(void* at, size_t size);

private:
    uint8_t* bytes_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;  // the mapping's length, 0 when the bytes come from the heap
};

}  // namespace flash
