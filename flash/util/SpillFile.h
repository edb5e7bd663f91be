#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace flash {

// An unnamed scratch file in the system's temporary folder that large byte runs (the data of the
// bitmaps of a slide show) move to once they are made, so that a movie of many pictures never
// holds them all in memory; the movie's writer streams them from here into the movie's file.
// The file disappears with the last piece that refers to it.
class SpillFile : public std::enable_shared_from_this<SpillFile> {
public:
    struct Piece {
        std::shared_ptr<const SpillFile> file;
        uint64_t offset = 0;
        size_t size = 0;
        // The piece's bytes from `at` on, as many as `into` holds.
        void read(size_t at, std::span<uint8_t> into) const;
    };

    // Raises IOException when no such file can be made.
    static std::shared_ptr<SpillFile> create();
    ~SpillFile();
    SpillFile(const SpillFile&) = delete;
    SpillFile& operator=(const SpillFile&) = delete;

    // Appends the bytes; callable from several threads at once. Raises IOException when they
    // cannot all be written (a full disk), and the piece is then not made.
    Piece put(std::span<const uint8_t> bytes);

private:
    explicit SpillFile(int fd) : fd(fd) {}
    int fd;
    std::atomic<uint64_t> end{0};
};

}  // namespace flash
