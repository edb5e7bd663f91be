/*
 * Wraps zlib and libdeflate for the image code. compress and Compressor build zlib streams by
 * feeding deflate in slices of at most SLICE, since z_stream counts are unsigned int.
 * compressWhole and inflateWhole take the whole input at once through libdeflate objects kept per
 * thread. inflate is the bounded zlib road: it doubles its output up to maxOut and names the fault
 * on corrupt data.
 */
#include "flash/api/image/Zlib.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <map>
#include <memory>

#include "flash/api/image/WorkBuffer.h"
#include "flash/util/IOException.h"

namespace flash::zlib {

namespace {

// zlib counts in unsigned int; larger inputs are fed in slices.
constexpr size_t SLICE = UINT_MAX / 2;

}  // namespace

std::vector<uint8_t> compress(std::span<const uint8_t> bytes, int level) {
    // Passing the input size lets the constructor size the output from deflateBound, so the single
    // finish call normally never grows the buffer.
    Compressor z(level, bytes.size());
    return z.finish(bytes);
}

namespace {

struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

// A compressor's tables are made once per thread and level: making them for every picture costs
// a share of a small picture's time.
libdeflate_compressor& compressorFor(int level) {
    // One compressor per level per thread, freed when the thread ends; operator[] inserts an empty
    // pointer for a new level, filled on the next line.
    thread_local std::map<int, std::unique_ptr<libdeflate_compressor, FreeCompressor>> made;
    auto& c = made[level];
    if (!c) c.reset(libdeflate_alloc_compressor(level));
    // A failed allocation leaves the null entry in the map, so the next call for that level tries
    // again.
    if (!c) throw IOException("Cannot start compression");
    return *c;
}

}  // namespace

std::vector<uint8_t> compressWhole(std::span<const uint8_t> bytes, int level) {
    libdeflate_compressor& c = compressorFor(level);
    // The bound is the worst case for this input, so a zero return means failure rather than lack
    // of room.
    WorkBuffer out(libdeflate_zlib_compress_bound(&c, bytes.size()));
    const size_t n = libdeflate_zlib_compress(&c, bytes.data(), bytes.size(), out.data(), out.size());
    if (n == 0) throw IOException("Compression failed");
    // The stream is kept at its own size, made in memory that is filled at once.
    std::vector<uint8_t> stream;
    stream.reserve(n);
    // The huge page advice comes after reserve and before insert first writes the bytes, as
    // preferHugePages requires.
    WorkBuffer::preferHugePages(stream.data(), n);
    stream.insert(stream.end(), out.data(), out.data() + n);
    return stream;
}

struct Compressor::State {
    z_stream zs{};
};

Compressor::Compressor(int level, size_t expected) : state_(new State) {
    // A throwing constructor gets no destructor call, so State is deleted here or it would leak.
    if (deflateInit(&state_->zs, level) != Z_OK) {
        delete state_;
        throw IOException("Cannot start compression");
    }
    // Room for the whole stream when its input size is known, so one-shot compression never grows
    // its buffer.
    out_.resize(expected ? deflateBound(&state_->zs, static_cast<uLong>(std::min<size_t>(expected, ULONG_MAX))) + 16
                         : 1 << 16);
}

Compressor::~Compressor() {
    // Releases zlib's internal memory whether or not finish was called.
    deflateEnd(&state_->zs);
    delete state_;
}

void Compressor::add(std::span<const uint8_t> bytes) { run(bytes, false); }

std::vector<uint8_t> Compressor::finish(std::span<const uint8_t> last) {
    run(last, true);
    // Trims the spare room so the result is exactly the stream; out_ is moved out, so the
    // compressor cannot produce again.
    out_.resize(produced_);
    return std::move(out_);
}

void Compressor::run(std::span<const uint8_t> bytes, bool last) {
    z_stream& zs = state_->zs;
    size_t in = 0;
    for (;;) {
        // A new slice is handed over only once zlib has taken the previous one; in counts bytes
        // handed over, not bytes compressed.
        if (zs.avail_in == 0 && in < bytes.size()) {
            size_t slice = std::min(bytes.size() - in, SLICE);
            zs.next_in = const_cast<Bytef*>(bytes.data() + in);
            zs.avail_in = static_cast<uInt>(slice);
            in += slice;
        }
        // A full output buffer doubles; avail_out is capped at SLICE for the same unsigned int
        // limit as the input.
        if (produced_ == out_.size()) out_.resize(out_.size() * 2);
        zs.next_out = out_.data() + produced_;
        zs.avail_out = static_cast<uInt>(std::min(out_.size() - produced_, SLICE));
        const bool all = in == bytes.size();
        // Z_FINISH is sent only once the last slice of the last piece is in, and repeated until
        // zlib reports the stream's end.
        int rc = ::deflate(&zs, last && all ? Z_FINISH : Z_NO_FLUSH);
        produced_ = static_cast<size_t>(zs.next_out - out_.data());
        if (rc == Z_STREAM_END) return;
        // Z_BUF_ERROR only means no progress this turn, not a failure; the loop then supplies more
        // input or more output room.
        if (rc != Z_OK && rc != Z_BUF_ERROR) throw IOException("Compression failed");
        // Without the last piece, done once everything is in and zlib had room to spare.
        if (!last && all && zs.avail_in == 0 && zs.avail_out != 0) return;
    }
}

bool inflateWhole(std::span<const uint8_t> stream, std::span<uint8_t> out) {
    struct FreeDecompressor {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    // Made once per thread; if its allocation failed, every later call on that thread returns
    // false.
    thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> d(libdeflate_alloc_decompressor());
    if (!d) return false;
    size_t produced = 0;
    // With produced passed, libdeflate accepts an output shorter than out, so the size is compared
    // here; a longer one already fails for lack of space.
    return libdeflate_zlib_decompress(d.get(), stream.data(), stream.size(), out.data(), out.size(), &produced) ==
               LIBDEFLATE_SUCCESS &&
           produced == out.size();
}

std::vector<uint8_t> inflate(std::span<const uint8_t> bytes, size_t maxOut) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw IOException("Cannot start decompression");
    // The first guess is four times the input, at least 4096 bytes, never over maxOut: 10000 input
    // bytes with maxOut 1 MiB start at 40000.
    std::vector<uint8_t> out(std::min<size_t>(maxOut, std::max<size_t>(bytes.size() * 4, 4096)));
    size_t in = 0;
    size_t produced = 0;
    int rc = Z_OK;
    // The loop stops once maxOut bytes are out even if the stream goes on, which keeps the bound.
    while (produced < maxOut) {
        if (zs.avail_in == 0) {
            if (in == bytes.size()) break;
            size_t slice = std::min(bytes.size() - in, SLICE);
            zs.next_in = const_cast<Bytef*>(bytes.data() + in);
            zs.avail_in = static_cast<uInt>(slice);
            in += slice;
        }
        // Doubling stops at maxOut: with maxOut 50000 and 40000 out, the buffer grows to 50000,
        // not 80000.
        if (produced == out.size()) out.resize(std::min(maxOut, out.size() * 2));
        zs.next_out = out.data() + produced;
        zs.avail_out = static_cast<uInt>(std::min(out.size() - produced, SLICE));
        rc = ::inflate(&zs, Z_NO_FLUSH);
        produced = static_cast<size_t>(zs.next_out - out.data());
        if (rc == Z_STREAM_END) break;
        // Every byte handed in and still no end: the stream was cut short, so what it held is kept
        // rather than raising.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && in == bytes.size()) break;
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            // zs is local, so its state is freed here before the exception leaves.
            inflateEnd(&zs);
            throw IOException(std::string("Corrupt compressed data: ") + (zs.msg ? zs.msg : "unknown"));
        }
    }
    inflateEnd(&zs);
    out.resize(produced);
    return out;
}

}  // namespace flash::zlib
