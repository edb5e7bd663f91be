/*
 * Writes and reads a byte buffer in SWF encodings: little-endian words and tags, bit fields packed
 * most significant first, and zero-terminated or length-prefixed strings. It stores them in an
 * owned or borrowed byte array (detail::ByteArray) that grows by doubling. Appending writes ensure
 * capacity, copy, then advance the cursor; reads check against the used size and fail through the
 * two throw helpers with QEException "readPastEnd" or "valueOutOfRange". Bits pending between
 * calls sit in bitBuf and bitPos: the reading side keeps the unread low bits of the current byte,
 * and the writing side keeps up to seven bits until flushBits pads them into a byte.
 */
#include "flash/util/FlashBuffer.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <istream>
#include <new>
#include <utility>

#include "flash/util/FlashBufferStream.h"
#include "flash/util/QEException.h"

namespace flash {

// The message parameters are the position, the byte count wanted and the data size, as decimal
// texts.
void throwReadPastEnd(int pos, int count, int size) {
    throw QEException("readPastEnd",
                      QEException::Parameters{std::to_string(pos), std::to_string(count), std::to_string(size)});
}

void throwBadValue(const char* field, long long value) {
    throw QEException("valueOutOfRange", QEException::Parameters{field, std::to_string(value)});
}

namespace detail {

ByteArray::ByteArray(std::span<const uint8_t> bytes) {
    // An empty span leaves a null array of size 0, without allocating.
    if (bytes.empty()) return;
    p = static_cast<uint8_t*>(std::malloc(bytes.size()));
    if (p == nullptr) throw std::bad_alloc();
    n = bytes.size();
    std::memcpy(p, bytes.data(), n);
}

ByteArray& ByteArray::operator=(const ByteArray& other) {
    // Copy-constructs, then move-assigns, so a failed allocation leaves this array unchanged.
    if (this != &other) *this = ByteArray(other);
    return *this;
}

ByteArray& ByteArray::operator=(ByteArray&& other) noexcept {
    if (this != &other) {
        if (owned) std::free(p);
        p = std::exchange(other.p, nullptr);
        n = std::exchange(other.n, 0);
        // The source is left null and marked owned, so its destructor's free of null does nothing.
        owned = std::exchange(other.owned, true);
    }
    return *this;
}

ByteArray::~ByteArray() {
    if (owned) std::free(p);
}

ByteArray ByteArray::zeroed(size_t size) {
    ByteArray a;
    if (size == 0) return a;
    // calloc gives the zero bytes a fresh buffer must read as.
    a.p = static_cast<uint8_t*>(std::calloc(size, 1));
    if (a.p == nullptr) throw std::bad_alloc();
    a.n = size;
    return a;
}

void ByteArray::grow(size_t newSize) {
    if (newSize <= n) return;
    // Borrowed storage is copied into a fresh block and never reallocated or freed; the borrowed
    // bytes keep their contents.
    if (!owned) {
        auto* q = static_cast<uint8_t*>(std::malloc(newSize));
        if (q == nullptr) throw std::bad_alloc();
        if (n > 0) std::memcpy(q, p, n);
        p = q;
        n = newSize;
        owned = true;
        return;
    }
    auto* q = static_cast<uint8_t*>(std::realloc(p, newSize));
    // q is checked before p is replaced, so a failed realloc leaves the old block held and valid.
    if (q == nullptr) throw std::bad_alloc();
    p = q;
    n = newSize;
}

}  // namespace detail

FlashBuffer::FlashBuffer(std::vector<uint8_t> b, int p, int s) { init(std::move(b), p, s); }

FlashBuffer::FlashBuffer(std::vector<uint8_t> b) {
    // The size is taken before the vector is moved. Inside one call the argument order is
    // unspecified, and the move could come first.
    int s = checkedLength(b.size());
    init(std::move(b), 0, s);
}

FlashBuffer::FlashBuffer(std::span<const uint8_t> bytes) : buf(bytes), size(checkedLength(bytes.size())) {}

FlashBuffer::FlashBuffer(std::span<uint8_t> storage, Borrowed)
    : buf(storage.data(), storage.size()), size(checkedLength(storage.size())) {}

FlashBuffer::FlashBuffer(int capacity) {
    if (capacity < 0) throwBadValue("capacity", capacity);
    buf = detail::ByteArray::zeroed(static_cast<size_t>(capacity));
}

FlashBuffer::FlashBuffer(std::istream& in) {
    // in_avail serves as a first guess of the stream's length; without one, 4096 bytes.
    std::streamsize avail = in.rdbuf() ? in.rdbuf()->in_avail() : 0;
    int capacity = avail > 0 && avail < INT32_MAX ? static_cast<int>(avail) : 4096;
    buf.grow(static_cast<size_t>(capacity));
    for (;;) {
        if (size == getCapacity()) ensureCapacity(checkedAdd(getCapacity(), 16384));
        std::streamsize want = getCapacity() - size;
        in.read(reinterpret_cast<char*>(buf.data() + size), want);
        std::streamsize got = in.gcount();
        size += static_cast<int>(got);
        if (in.bad()) throw std::ios_base::failure("error while reading a stream");
        // A short read means the end of the stream; bad() alone is an error, since reaching the
        // end also sets failbit.
        if (got < want) break;  // end of stream
    }
    pos = 0;
}

void FlashBuffer::init(std::vector<uint8_t> b, int p, int s) {
    // Sizes and positions are ints, so the data must fit INT32_MAX.
    if (b.size() > static_cast<size_t>(INT32_MAX)) throwBadValue("length", static_cast<long long>(b.size()));
    if (s < 0 || static_cast<size_t>(s) > b.size()) throwBadValue("size", s);
    if (p < 0 || p > s) throwBadValue("position", p);
    buf = detail::ByteArray(b);
    pos = p;
    size = s;
    bitBuf = 0;
    bitPos = 0;
}

// Doubling keeps appends amortised linear; 4096 keeps small writers from growing byte by byte.
void FlashBuffer::grow(int n) {
    if (n < 0) throwBadValue("capacity", n);
    // Capacity 5000 with n 12000: doubling gives 10000, too small, so 12010. Capacity 1000 with n
    // 1500 gives 2000, raised to the 4096 floor. Past INT32_MAX it is capped, and a request of
    // INT32_MAX itself is refused, reported as INT32_MAX + 1.
    long long capacity = static_cast<long long>(buf.size()) * 2;
    if (capacity < n) capacity = static_cast<long long>(n) + 10;
    capacity = std::max<long long>(capacity, 4096);
    if (capacity > INT32_MAX) {
        if (n == INT32_MAX) throwBadValue("capacity", static_cast<long long>(n) + 1);
        capacity = INT32_MAX;
    }
    buf.grow(static_cast<size_t>(capacity));
}

// A cursor moved past the used bytes takes the size with it, and the array must cover it. The
// bytes passed over read as zeros, as in a fresh array.
void FlashBuffer::raiseSize(int p) {
    // A fixed-size buffer cannot grow past its data.
    if (fixedSize) throwReadPastEnd(pos, p - pos, size);
    if (p > getCapacity()) ensureCapacity(p - 1);
    // realloc does not zero new bytes, so the gap between the old size and p is cleared here.
    std::memset(buf.data() + size, 0, static_cast<size_t>(p - size));
    size = p;
}

void FlashBuffer::writeArray(const uint8_t* b, int off, int len) {
    // A zero length does nothing, even with a bad offset.
    if (len <= 0) {
        if (len < 0) throwBadValue("length", len);
        return;
    }
    if (off < 0) throwBadValue("offset", off);
    ensureCapacity(checkedAdd(pos, len));
    std::memcpy(buf.data() + pos, b + off, static_cast<size_t>(len));
    advance(len);
}

void FlashBuffer::writeFOB(const FlashBuffer& other) {
    // Copy first: other may be this buffer, whose array moves when it grows.
    if (&other == this) {
        std::vector<uint8_t> copy = toBytes();
        writeArray(copy.data(), 0, checkedLength(copy.size()));
        return;
    }
    // Grows once up front for the whole copy.
    ensureCapacity(checkedAdd(pos, other.size));
    writeArray(other.buf.data(), 0, other.size);
}

void FlashBuffer::writeStringZ(std::string_view s) {
    int len = checkedLength(s.size());
    // One byte more for the terminator. Zero bytes inside s are written as they are, so a reader
    // stops at the first one.
    ensureCapacity(checkedAdd(pos, len + 1));
    std::memcpy(buf.data() + pos, s.data(), s.size());
    buf[static_cast<size_t>(pos + len)] = 0;
    advance(len + 1);
}

void FlashBuffer::writeStringL(std::string_view s) {
    // The length goes in one byte, so 255 at most.
    if (s.size() > 255) throwBadValue("string length", static_cast<long long>(s.size()));
    int len = static_cast<int>(s.size());
    ensureCapacity(checkedAdd(pos, len + 1));
    buf[static_cast<size_t>(pos)] = static_cast<uint8_t>(len);
    std::memcpy(buf.data() + pos + 1, s.data(), s.size());
    advance(len + 1);
}

// The pending bits and the new ones (at most 7 + 32) meet in one 64-bit word; the whole bytes
// go out at once.
void FlashBuffer::writeBitsAcross(int value, int n) {
    if (n < 0 || n > 32) throwBadValue("bit count", n);
    // At most 39 bits meet, so at most four whole bytes go out, leaving up to seven pending.
    ensureCapacity(checkedAdd(pos, 4));
    // Bits of value above n are dropped. For n = 32 the shift stays valid in 64 bits.
    const uint64_t v = static_cast<uint64_t>(static_cast<uint32_t>(value)) & ((uint64_t{1} << n) - 1);
    const uint64_t bits = (static_cast<uint64_t>(static_cast<uint32_t>(bitBuf)) << n) | v;
    int total = bitPos + n;
    uint8_t* out = buf.data() + pos;
    int written = 0;
    while (total >= 8) {
        total -= 8;
        // Pending 10110 (bitPos 5) plus 0011 (n 4) gives nine bits, 101100011: the byte 0xB1 goes
        // out and 1 stays pending with bitPos 1.
        out[written++] = static_cast<uint8_t>(bits >> total);
    }
    advance(written);
    bitBuf = static_cast<int32_t>(bits & ((uint64_t{1} << total) - 1));
    bitPos = total;
}

void FlashBuffer::flushBits() {
    // The pending bits go in the top of the byte, and the low bits are padded with zeros.
    if (bitPos > 0) writeByte(static_cast<int>(static_cast<uint32_t>(bitBuf) << (8 - bitPos)));
    bitBuf = 0;
    bitPos = 0;
}

void FlashBuffer::writeWordAt(int w, int p) {
    // Only bytes already written can be patched (the check is against size, not capacity); the low
    // byte comes first.
    if (p < 0 || p > size - 2) throwReadPastEnd(p, 2, size);
    buf[static_cast<size_t>(p)] = static_cast<uint8_t>(w);
    buf[static_cast<size_t>(p) + 1] = static_cast<uint8_t>(w >> 8);
}

void FlashBuffer::writeDWordAt(int d, int p) {
    if (p < 0 || p > size - 4) throwReadPastEnd(p, 4, size);
    putDWord(buf.data() + p, d);
}

static void checkTagCode(int code) {
    // The code must fit the ten bits above the six-bit length.
    if (code < 0 || code > 1023) throwBadValue("tag code", code);
}

void FlashBuffer::writeTag(int code, int len) {
    // Lengths of 63 and more, and negative ones, take the long form, where a negative length
    // throws.
    if (len < 63 && len >= 0) {
        checkTagCode(code);
        writeWord(code << 6 | len);
    } else {
        writeLongTag(code, len);
    }
}

void FlashBuffer::writeLongTag(int code, int len) {
    checkTagCode(code);
    if (len < 0) throwBadValue("tag length", len);
    writeWord(code << 6 | 0x3F);
    writeDWord(len);
}

void FlashBuffer::writeShortTagAt(int code, int len, int p) {
    checkTagCode(code);
    // 63 would read as the long-form marker and corrupt every following tag.
    if (len < 0 || len >= 63) throwBadValue("tag length", len);
    writeWordAt(code << 6 | len, p);
}

void FlashBuffer::writeLongTagAt(int code, int len, int p) {
    checkTagCode(code);
    if (len < 0) throwBadValue("tag length", len);
    writeWordAt(code << 6 | 0x3F, p);
    // The six header bytes at p must already be written.
    writeDWordAt(len, p + 2);
}

int FlashBuffer::getBitsAcross(int n) {
    if (n < 0 || n > 32) throwBadValue("bit count", n);
    uint32_t result = 0;
    uint32_t bits = static_cast<uint32_t>(bitBuf);
    while (n > bitPos) {
        n -= bitPos;
        // A shift by 32 would be undefined. It happens only with no bits pending, whose masked
        // value is 0 and adds nothing.
        if (n < 32) result |= bits << n;
        bits = static_cast<uint32_t>(getUByte());
        bitBuf = static_cast<int32_t>(bits);
        bitPos = 8;
    }
    bitPos -= n;
    // Pending 101 (bitPos 3), n 5, next byte 0xC0: the result is 10100 | 11 = 23, and six bits of
    // 0xC0 stay pending.
    result |= bits >> bitPos;
    // Keeps only the unread low bits pending, which the next read assumes.
    bits &= (1u << bitPos) - 1;
    bitBuf = static_cast<int32_t>(bits);
    return static_cast<int32_t>(result);
}

int FlashBuffer::getSBits(int n) {
    uint32_t r = static_cast<uint32_t>(getBits(n));
    // For n 4, the bits 1110 extend to -2.
    if (n > 0 && n < 32 && (r & (1u << (n - 1))) != 0) r |= ~0u << n;
    return static_cast<int32_t>(r);
}

void FlashBuffer::skipBitsAcross(int n) {
    if (n < 0) throwBadValue("bit count", n);
    while (n > bitPos) {
        n -= bitPos;
        bitBuf = getUByte();
        bitPos = 8;
    }
    bitPos -= n;
    // Clears the consumed bits, so the pending value holds only the unread ones.
    bitBuf &= (1 << bitPos) - 1;
}

std::string FlashBuffer::getString() {
    const uint8_t* start = buf.data() + pos;
    // The search stops at the used size. Without a terminator the error asks for one byte more
    // than remains.
    const void* zero = std::memchr(start, 0, static_cast<size_t>(size - pos));
    if (zero == nullptr) throwReadPastEnd(pos, size - pos + 1, size);
    size_t len = static_cast<const uint8_t*>(zero) - start;
    std::string s(reinterpret_cast<const char*>(start), len);
    // The cursor moves past the terminator too.
    pos += static_cast<int>(len) + 1;
    return s;
}

std::string FlashBuffer::getString(int len) {
    if (len < 0 || len > size - pos) throwReadPastEnd(pos, len, size);
    std::string s(reinterpret_cast<const char*>(buf.data() + pos), static_cast<size_t>(len));
    pos += len;
    return s;
}

void FlashBuffer::getTo(FlashBuffer& dest, int len) {
    if (len < 0 || len > size - pos) throwReadPastEnd(pos, len, size);
    if (&dest == this) {
        // Reading from itself: the bytes are copied out first, because writeArray may grow and
        // move the array, and the write goes at the cursor just advanced.
        std::vector<uint8_t> copy(buf.data() + pos, buf.data() + pos + len);
        pos += len;
        dest.writeArray(copy.data(), 0, len);
        return;
    }
    dest.writeArray(buf.data(), pos, len);
    pos += len;
}

std::unique_ptr<FlashBufferInputStream> FlashBuffer::getInputStream() {
    return std::make_unique<FlashBufferInputStream>(*this);
}

std::unique_ptr<FlashBufferOutputStream> FlashBuffer::getOutputStream() {
    return std::make_unique<FlashBufferOutputStream>(*this);
}

}  // namespace flash
