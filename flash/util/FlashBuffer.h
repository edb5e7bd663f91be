#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace flash {

class FlashBufferInputStream;
class FlashBufferOutputStream;

// Raised by the buffer for reads beyond the used bytes and for values that do not fit their
// field; kept out of line so the inline accessors stay small.
[[noreturn]] void throwReadPastEnd(int pos, int count, int size);
[[noreturn]] void throwBadValue(const char* field, long long value);

namespace detail {

// Storage for FlashBuffer. Grows with realloc: large blocks are moved by remapping instead of
// being copied and faulted in again, which dominates the cost of writing a big movie. The tail
// added by a growth is not initialised; FlashBuffer never lets a byte beyond its size be read.
class ByteArray {
public:
    ByteArray() = default;
    explicit ByteArray(std::span<const uint8_t> bytes);
    // Uses storage that someone else owns and keeps while this array lives; a growth moves the
    // bytes into storage of its own.
    ByteArray(uint8_t* storage, size_t size) : p(storage), n(size), owned(false) {}
    ByteArray(const ByteArray& other) : ByteArray(std::span<const uint8_t>(other.p, other.n)) {}
    ByteArray& operator=(const ByteArray& other);
    ByteArray(ByteArray&& other) noexcept : p(other.p), n(other.n), owned(other.owned) {
        other.p = nullptr;
        other.n = 0;
        other.owned = true;
    }
    ByteArray& operator=(ByteArray&& other) noexcept;
    ~ByteArray();

    static ByteArray zeroed(size_t n);
    void grow(size_t newSize);

    uint8_t* data() { return p; }
    const uint8_t* data() const { return p; }
    size_t size() const { return n; }
    uint8_t& operator[](size_t i) { return p[i]; }
    const uint8_t& operator[](size_t i) const { return p[i]; }

private:
    uint8_t* p = nullptr;
    size_t n = 0;
    bool owned = true;
};

}  // namespace detail

// The one byte container of the library: a growable array with a cursor, a bit accumulator,
// little-endian integers, MSB-first bit fields, 8-bit strings and SWF tag headers. The array's
// length is the capacity; the first `size` bytes are the data.
class FlashBuffer {
public:
    // Takes the bytes of the array (one copy into the growable storage); pos and size must lie
    // inside it.
    FlashBuffer(std::vector<uint8_t> buf, int pos, int size);
    FlashBuffer(std::vector<uint8_t> buf, int size) : FlashBuffer(std::move(buf), 0, size) {}
    explicit FlashBuffer(std::vector<uint8_t> buf);
    // Copies the bytes straight into the storage (no vector in between); capacity = their count.
    explicit FlashBuffer(std::span<const uint8_t> bytes);
    // Reads (and may write) storage that the caller keeps alive as long as the buffer, instead of
    // a copy; the buffer takes storage of its own when it grows.
    struct Borrowed {};
    FlashBuffer(std::span<uint8_t> storage, Borrowed);
    // A zeroed array of exactly this capacity, empty.
    explicit FlashBuffer(int capacity = 0);
    // Reads the whole stream. A stream that reports a read failure raises std::ios_base::failure.
    explicit FlashBuffer(std::istream& in);
    virtual ~FlashBuffer() = default;

    FlashBuffer(const FlashBuffer&) = default;
    FlashBuffer& operator=(const FlashBuffer&) = default;
    FlashBuffer(FlashBuffer&&) noexcept = default;
    FlashBuffer& operator=(FlashBuffer&&) noexcept = default;

    void init(std::vector<uint8_t> buf, int pos, int size);

    // --- position and raw access
    int getPos() const { return pos; }
    int getSize() const { return size; }
    int getCapacity() const { return static_cast<int>(buf.size()); }
    uint8_t* getBuf() { return buf.data(); }
    const uint8_t* getBuf() const { return buf.data(); }
    // The used bytes.
    std::span<const uint8_t> bytes() const { return {buf.data(), static_cast<size_t>(size)}; }
    std::vector<uint8_t> toBytes() const { return {buf.data(), buf.data() + size}; }

    void setPos(int p) {
        if (p < 0) throwBadValue("position", p);
        if (p > size) raiseSize(p);
        pos = p;
    }
    void incPos() { skip(1); }
    void skip(int n) { setPos(checkedAdd(pos, n)); }
    // For readers: steps over n bytes of data, failing when fewer remain (skip would raise size).
    void skipData(int n) {
        if (n < 0 || n > size - pos) throwReadPastEnd(pos, n, size);
        pos += n;
    }
    // Signed byte at i; the cursor stays.
    int getByteAt(int i) const {
        if (i < 0 || i >= size) throwReadPastEnd(i, 1, size);
        return static_cast<int8_t>(buf[static_cast<size_t>(i)]);
    }
    // Capacity for n bytes in all, for a writer that knows about how much it will write: the
    // bytes then need no growth, which copies them. The new bytes are not set (nothing reads
    // beyond the size).
    void reserve(int n) {
        if (n < 0) throwBadValue("capacity", n);
        if (n > getCapacity()) buf.grow(static_cast<size_t>(n));
    }
    // Makes index n usable (see the growth rule in the .cpp).
    void ensureCapacity(int n) {
        if (n >= static_cast<int>(buf.size())) grow(n);
    }

    // --- writing at the cursor
    void writeByte(int b) {
        ensureCapacity(pos);
        buf[static_cast<size_t>(pos++)] = static_cast<uint8_t>(b);
        if (pos > size) size = pos;
    }
    void writeWord(int w) {
        ensureCapacity(checkedAdd(pos, 1));
        uint8_t* p = buf.data() + pos;
        p[0] = static_cast<uint8_t>(w);
        p[1] = static_cast<uint8_t>(w >> 8);
        advance(2);
    }
    void writeDWord(int d) {
        ensureCapacity(checkedAdd(pos, 3));
        putDWord(buf.data() + pos, d);
        advance(4);
    }
    // Room for up to n bytes at the cursor, for a record assembled in place; `wrote` then moves
    // the cursor past the bytes put there.
    uint8_t* room(int n) {
        ensureCapacity(checkedAdd(pos, n));
        return buf.data() + pos;
    }
    void wrote(int n) { advance(n); }
    void writeArray(const uint8_t* b, int off, int len);
    void writeArray(std::span<const uint8_t> b) { writeArray(b.data(), 0, checkedLength(b.size())); }
    void writeFOB(const FlashBuffer& other);
    void writeStringZ(std::string_view s);
    // Length byte then the characters; a text longer than 255 characters cannot be written.
    void writeStringL(std::string_view s);

    // Bits that fit the pending byte are handled inline: shapes and matrices are mostly
    // one- to five-bit fields.
    void writeBits(int v, int n) {
        if (n >= 0 && n <= 8 - bitPos) {
            ensureCapacity(checkedAdd(pos, 4));
            uint32_t mask = (1u << n) - 1;
            bitBuf = static_cast<int32_t>((static_cast<uint32_t>(bitBuf) << n) | (static_cast<uint32_t>(v) & mask));
            bitPos += n;
            return;
        }
        writeBitsAcross(v, n);
    }
    void writeBit(bool b) { writeBits(b ? 1 : 0, 1); }
    void writeBool(bool b) { writeBits(b ? 1 : 0, 1); }
    void flushBits();

    // Overwrite inside data already written; cursor and size stay.
    void writeWordAt(int w, int p);
    void writeDWordAt(int d, int p);

    // SWF record headers: short form when len < 63, else long form.
    void writeTag(int code, int len);
    void writeLongTag(int code, int len);
    void writeShortTagAt(int code, int len, int p);
    void writeLongTagAt(int code, int len, int p);

    // --- reading at the cursor (every read is checked against the used size)
    int getUByte() {
        if (pos >= size) throwReadPastEnd(pos, 1, size);
        return buf[static_cast<size_t>(pos++)];
    }
    int getWord() { return static_cast<int16_t>(static_cast<uint16_t>(getUWord())); }
    int getUWord() {
        if (size - pos < 2) throwReadPastEnd(pos, 2, size);
        const uint8_t* p = buf.data() + pos;
        pos += 2;
        return p[0] | (p[1] << 8);
    }
    int getUDWord() {
        if (size - pos < 4) throwReadPastEnd(pos, 4, size);
        const uint8_t* p = buf.data() + pos;
        pos += 4;
        uint32_t v = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
        return static_cast<int32_t>(v);
    }

    int getBits(int n) {
        if (n >= 0 && n <= bitPos) {
            bitPos -= n;
            uint32_t bits = static_cast<uint32_t>(bitBuf);
            bitBuf = static_cast<int32_t>(bits & ((1u << bitPos) - 1));
            return static_cast<int32_t>(bits >> bitPos);
        }
        return getBitsAcross(n);
    }
    int getSBits(int n);
    void skipBits(int n) {
        if (n >= 0 && n <= bitPos) {
            bitPos -= n;
            bitBuf &= (1 << bitPos) - 1;
            return;
        }
        skipBitsAcross(n);
    }
    // Where bit fields read through BitReader ended: the cursor after the byte that holds bit
    // `index`, that byte's unread bits pending, as getBits would have left them.
    void setBitCursor(uint64_t index) {
        pos = static_cast<int32_t>((index + 7) >> 3);
        bitPos = static_cast<int32_t>(static_cast<uint64_t>(pos) * 8 - index);
        bitBuf = bitPos == 0 ? 0 : buf[static_cast<size_t>(pos - 1)] & ((1 << bitPos) - 1);
    }
    void initBits() {
        bitBuf = 0;
        bitPos = 0;
    }

    // Bytes up to the next 0 byte (the cursor ends after it), one character per byte.
    std::string getString();
    std::string getString(int len);
    // Appends the next len bytes to dest.
    void getTo(FlashBuffer& dest, int len);

    std::unique_ptr<FlashBufferInputStream> getInputStream();
    std::unique_ptr<FlashBufferOutputStream> getOutputStream();

protected:
    static int checkedAdd(int a, int b) {
        long long r = static_cast<long long>(a) + b;
        if (r < 0 || r > INT32_MAX) throwBadValue("position", r);
        return static_cast<int>(r);
    }
    static int checkedLength(size_t n) {
        if (n > static_cast<size_t>(INT32_MAX)) throwBadValue("length", static_cast<long long>(n));
        return static_cast<int>(n);
    }
    static void putDWord(uint8_t* p, int d) {
        p[0] = static_cast<uint8_t>(d);
        p[1] = static_cast<uint8_t>(d >> 8);
        p[2] = static_cast<uint8_t>(d >> 16);
        p[3] = static_cast<uint8_t>(d >> 24);
    }
    void advance(int n) {
        pos += n;
        if (pos > size) size = pos;
    }

    int32_t bitBuf = 0;
    int32_t bitPos = 0;
    detail::ByteArray buf;
    int32_t pos = 0;
    int32_t size = 0;
    // Set by readers: a cursor moved past the data fails ("readPastEnd") instead of growing it,
    // so skipping over data can never make up bytes that are not there.
    bool fixedSize = false;

private:
    void grow(int n);
    void raiseSize(int p);
    // The general forms, for fields that reach into further bytes.
    void writeBitsAcross(int v, int n);
    int getBitsAcross(int n);
    void skipBitsAcross(int n);
};

}  // namespace flash
