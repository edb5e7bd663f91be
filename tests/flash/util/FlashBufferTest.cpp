/*
 * Tests FlashBuffer, a growable byte buffer with a cursor and a used size, which writes and reads
 * little-endian integers, strings, bit fields and tag headers. Every write case is checked against
 * golden bytes at several starting capacities, so growth must not change the output. Read tests
 * check the values, the position of bit fields, and that any read beyond the used size raises
 * QEException even when the storage holds more bytes. Further tests cover the growth rule,
 * borrowed storage, loading a whole std::istream, the stream adapters and copying between buffers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "flash/util/FlashBuffer.h"
#include "flash/util/FlashBufferStream.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

using flash::FlashBuffer;
using flash::QEException;
using Bytes = std::vector<uint8_t>;

namespace {

// Pairs a name and a writer with the bytes that toBytes must return afterwards.
struct WriteCase {
    const char* name;
    std::function<void(FlashBuffer&)> write;
    Bytes expected;
};

const WriteCase kWrites[] = {
    {"byte keeps low 8 bits", [](FlashBuffer& b) { b.writeByte(0x1FF); }, {0xFF}},
    {"word little-endian", [](FlashBuffer& b) { b.writeWord(0x12345); }, {0x45, 0x23}},
    {"dword little-endian", [](FlashBuffer& b) { b.writeDWord(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
    {"stringZ low bits", [](FlashBuffer& b) { b.writeStringZ("A\xE9"); }, {0x41, 0xE9, 0x00}},
    {"stringL", [](FlashBuffer& b) { b.writeStringL("ab"); }, {0x02, 'a', 'b'}},
    {"3+1 bits flushed",
     [](FlashBuffer& b) {
         // Bits are packed from the high end of each byte: 101 followed by 1 gives 1011 0000,
         // which is 0xB0.
         b.writeBits(5, 3);
         b.writeBit(true);
         b.flushBits();
     },
     {0xB0}},
    {"full byte stays pending",
     [](FlashBuffer& b) {
         // A byte that has just been filled with bits is not counted in the size until flushBits
         // or further bits write it out.
         b.writeBits(0xFF, 8);
         EXPECT_EQ(b.getSize(), 0);
         b.flushBits();
     },
     {0xFF}},
    {"pending byte emitted by next bits",
     [](FlashBuffer& b) {
         b.writeBits(0xAB, 8);
         b.writeBits(1, 1);
         b.flushBits();
     },
     {0xAB, 0x80}},
    {"flush with nothing pending", [](FlashBuffer& b) { b.flushBits(); }, {}},
    {"32 bits across bytes",
     [](FlashBuffer& b) {
         // Traced: 001, then 1 followed by 30 zeros and a final 1, gives 0011 0000 as the first
         // byte, three zero bytes, and then 0010 0000, which is 0x20.
         b.writeBits(1, 3);
         b.writeBits(static_cast<int>(0x80000001u), 32);
         b.flushBits();
     },
     {0x30, 0x00, 0x00, 0x00, 0x20}},
    {"32 bits after a full pending byte",
     [](FlashBuffer& b) {
         b.writeBits(0xFF, 8);
         b.writeBits(0x01020304, 32);
         b.flushBits();
     },
     {0xFF, 0x01, 0x02, 0x03, 0x04}},
    {"value masked to bit count",
     [](FlashBuffer& b) {
         // -1 is masked to its low four bits, 1111, which padding turns into 0xF0.
         b.writeBits(-1, 4);
         b.flushBits();
     },
     {0xF0}},
    {"short tag at 62", [](FlashBuffer& b) { b.writeTag(26, 62); }, {0xBE, 0x06}},
    {"long tag at 63", [](FlashBuffer& b) { b.writeTag(26, 63); }, {0xBF, 0x06, 63, 0, 0, 0}},
    {"long tag forced", [](FlashBuffer& b) { b.writeLongTag(39, 5); }, {0xFF, 0x09, 5, 0, 0, 0}},
    {"patched headers",
     [](FlashBuffer& b) {
         // setPos(8) raises the size to 8 first, so both patches land inside the data. A header
         // word is type<<6 | length: 1<<6 | 0 gives 0x0040, and 43<<6 | 63 gives 0x0AFF, followed
         // by the 32-bit length 62.
         b.setPos(8);
         b.writeShortTagAt(1, 0, 0);
         b.writeLongTagAt(43, 62, 2);
     },
     {0x40, 0x00, 0xFF, 0x0A, 62, 0, 0, 0}},
    {"word/dword at",
     [](FlashBuffer& b) {
         // The At writers patch earlier bytes without moving the cursor, which stays at 5 after
         // five bytes were written.
         b.writeDWord(0);
         b.writeByte(9);
         b.writeWordAt(0x0102, 0);
         b.writeDWordAt(0x0A0B0C0D, 1);
         EXPECT_EQ(b.getPos(), 5);
     },
     {0x02, 0x0D, 0x0C, 0x0B, 0x0A}},
    {"cursor past size raises size",
     [](FlashBuffer& b) {
         b.writeByte(1);
         // Skipping past the end raises the size, and the gap reads back as zeros.
         b.skip(2);
     },
     {1, 0, 0}},
    {"cursor moved back keeps size",
     [](FlashBuffer& b) {
         b.writeDWord(0x04030201);
         // Writing after moving the cursor back overwrites in place, and the size keeps its high
         // mark of 4.
         b.setPos(1);
         b.writeByte(9);
     },
     {1, 9, 3, 4}},
};

}  // namespace

TEST(FlashBuffer, WritesGoldenBytes) {
    for (const auto& c : kWrites) {
        SCOPED_TRACE(c.name);
        // Capacities 0, 1 and 64 run each write with growth from nothing, growth after one byte,
        // and no growth at all.
        for (int capacity : {0, 1, 64}) {
            FlashBuffer b(capacity);
            c.write(b);
            EXPECT_EQ(b.toBytes(), c.expected);
        }
    }
}

TEST(FlashBuffer, ReadsIntegersBitsAndStrings) {
    FlashBuffer b(
        Bytes{0xFE, 0xFF, 0xFE, 0xFF, 0x01, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0x80, 'h', 'i', 0, 'x', 'y', 'z'});
    EXPECT_EQ(b.getWord(), -2);
    EXPECT_EQ(b.getUWord(), 0xFFFE);
    EXPECT_EQ(b.getUByte(), 1);
    // getByteAt reads a signed byte and leaves the cursor where it was, so the next getUByte still
    // reads index 5.
    EXPECT_EQ(b.getByteAt(5), -128);
    EXPECT_EQ(b.getUByte(), 0x80);
    EXPECT_EQ(b.getUDWord(), -1);
    b.initBits();
    // At index 10, 0xF8 is 11111000, and its top five bits sign-extend to -1.
    EXPECT_EQ(b.getSBits(5), -1);  // 11111
    b.initBits();
    b.setPos(10);
    EXPECT_EQ(b.getBits(5), 31);
    EXPECT_EQ(b.getBits(4), 1);  // 000 + 1 from the next byte
    // Skipping 7 bits consumes the rest of 0x80, leaving the cursor on the string at index 12.
    b.skipBits(7);
    EXPECT_EQ(b.getString(), "hi");
    EXPECT_EQ(b.getString(2), "xy");
    EXPECT_EQ(b.getPos(), 17);
}

TEST(FlashBuffer, BitsRoundTripAtEveryWidth) {
    FlashBuffer w(0);
    // Each width writes a fixed pattern and then -n, so fields of 1 to 32 bits start at many
    // different bit offsets. Reading back masks the pattern to n bits and sign-extends -n.
    for (int n = 1; n <= 32; ++n) {
        w.writeBits(static_cast<int>(0xA5A5A5A5u), n);
        w.writeBits(-n, n);
    }
    w.flushBits();
    FlashBuffer r(w.toBytes());
    for (int n = 1; n <= 32; ++n) {
        uint32_t mask = n == 32 ? ~0u : (1u << n) - 1;
        EXPECT_EQ(static_cast<uint32_t>(r.getBits(n)), 0xA5A5A5A5u & mask) << n;
        EXPECT_EQ(r.getSBits(n), -n) << n;
    }
}

TEST(FlashBuffer, ReadsPastUsedSizeFail) {
    // The array is larger than the data: stale bytes beyond size must not be read.
    Bytes arr(16, 0x41);
    // Each case starts on a buffer whose used size is 3 of its 16 bytes. Every case needs index 3
    // or beyond, or uses a negative position or length, or skips by an amount that overflows, and
    // must raise QEException.
    const std::vector<std::pair<const char*, std::function<void(FlashBuffer&)>>> reads = {
        {"byte",
         [](FlashBuffer& b) {
             b.setPos(3);
             b.getUByte();
         }},
        {"word",
         [](FlashBuffer& b) {
             b.setPos(2);
             b.getUWord();
         }},
        {"dword", [](FlashBuffer& b) { b.getUDWord(); }},
        {"bits", [](FlashBuffer& b) { b.getBits(25); }},
        {"skipBits", [](FlashBuffer& b) { b.skipBits(25); }},
        {"byteAt", [](FlashBuffer& b) { b.getByteAt(3); }},
        {"string without zero", [](FlashBuffer& b) { b.getString(); }},
        {"string len", [](FlashBuffer& b) { b.getString(4); }},
        {"negative len", [](FlashBuffer& b) { b.getString(-1); }},
        {"getTo",
         [](FlashBuffer& b) {
             FlashBuffer d(0);
             b.getTo(d, 4);
         }},
        {"wordAt", [](FlashBuffer& b) { b.writeWordAt(0, 2); }},
        {"negative pos", [](FlashBuffer& b) { b.setPos(-1); }},
        {"skip overflow",
         [](FlashBuffer& b) {
             b.setPos(2);
             b.skip(INT32_MAX);
         }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        // Each case gets a fresh buffer, so a failed read leaves no state behind for the next
        // case.
        FlashBuffer b(arr, 0, 3);
        EXPECT_THROW(read(b), QEException);
    }
}

TEST(FlashBuffer, UnencodableValuesFail) {
    FlashBuffer b(0);
    // The length of writeStringL fits in one byte, so 255 is the longest string it accepts.
    EXPECT_THROW(b.writeStringL(std::string(256, 'x')), QEException);
    b.writeStringL(std::string(255, 'x'));
    b.setPos(10);
    // A short header cannot hold length 63, type 1024 does not fit in the header word, and more
    // than 32 bits is refused. A cursor of 5 past a size of 4 is refused too.
    EXPECT_THROW(b.writeShortTagAt(26, 63, 0), QEException);
    EXPECT_THROW(b.writeTag(1024, 0), QEException);
    EXPECT_THROW(b.writeBits(0, 33), QEException);
    EXPECT_THROW(FlashBuffer(Bytes(4), 5, 4), QEException);
}

TEST(FlashBuffer, GrowthSizes) {
    struct Case {
        int capacity;
        int index;
        int expected;
    };
    // Capacity is kept while the index is below it. Otherwise it doubles, to at least 4096, and
    // when doubling still falls short it becomes the index plus 10, so 5000 with index 20000 gives
    // 20010.
    const Case cases[] = {
        {0, 0, 4096}, {10, 9, 10}, {10, 10, 4096}, {4096, 4096, 8192}, {5000, 20000, 20010}, {16384, 16384, 32768},
    };
    for (const auto& c : cases) {
        FlashBuffer b(c.capacity);
        b.ensureCapacity(c.index);
        EXPECT_EQ(b.getCapacity(), c.expected) << c.capacity << " " << c.index;
    }
    // setPos beyond the array grows it so the raised size stays inside.
    FlashBuffer b(4);
    // Moving the cursor past the end raises the size to 5000 and zero-fills the gap.
    b.setPos(5000);
    EXPECT_GE(b.getCapacity(), 5000);
    EXPECT_EQ(b.getSize(), 5000);
    EXPECT_EQ(b.getByteAt(4999), 0);
}

// A buffer over borrowed storage reads it in place; copies, and the buffer itself once it grows,
// have storage of their own, and none of them frees the borrowed bytes.
TEST(FlashBuffer, BorrowedStorage) {
    Bytes storage = {1, 2, 3, 4};
    FlashBuffer b(std::span<uint8_t>(storage), FlashBuffer::Borrowed{});
    EXPECT_EQ(b.getBuf(), storage.data());
    EXPECT_EQ(b.getUDWord(), 0x04030201);
    // A copy gets storage of its own, whereas moving keeps the borrowed pointer.
    FlashBuffer copy = b;
    EXPECT_NE(copy.getBuf(), storage.data());
    EXPECT_EQ(copy.toBytes(), storage);
    FlashBuffer moved = std::move(b);
    EXPECT_EQ(moved.getBuf(), storage.data());
    moved.writeByte(5);  // past the borrowed bytes: grows into storage of its own
    EXPECT_NE(moved.getBuf(), storage.data());
    EXPECT_EQ(moved.toBytes(), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(storage, (Bytes{1, 2, 3, 4}));
    // Assigning a borrowing buffer and then a copy replaces the borrowed view with the copy's own
    // bytes.
    moved = FlashBuffer(std::span<uint8_t>(storage), FlashBuffer::Borrowed{});
    moved = copy;
    EXPECT_EQ(moved.toBytes(), storage);
}

namespace {
// A stream that never says how much is available and hands out its bytes in pieces.
class OpaqueBuf : public std::streambuf {
public:
    explicit OpaqueBuf(size_t n) : data_(n) {
        // Fills the stream with i*7 truncated to char, the pattern checked at index 4999.
        for (size_t i = 0; i < n; ++i) data_[i] = static_cast<char>(i * 7);
    }

protected:
    // Reporting nothing as available gives the reader no hint about the stream's length.
    std::streamsize showmanyc() override { return 0; }
    int_type underflow() override {
        if (next_ >= data_.size()) return traits_type::eof();
        // Each underflow hands out at most 1000 bytes, so reading 5000 bytes takes several
        // refills.
        size_t piece = std::min<size_t>(1000, data_.size() - next_);
        setg(data_.data() + next_, data_.data() + next_, data_.data() + next_ + piece);
        next_ += piece;
        return traits_type::to_int_type(*gptr());
    }

private:
    std::vector<char> data_;
    size_t next_ = 0;
};
}  // namespace

TEST(FlashBuffer, ReadsWholeStream) {
    OpaqueBuf sb(5000);
    std::istream in(&sb);
    FlashBuffer b(in);
    EXPECT_EQ(b.getSize(), 5000);
    EXPECT_EQ(b.getCapacity(), 20490);
    EXPECT_EQ(b.getPos(), 0);
    EXPECT_EQ(b.getByteAt(4999), static_cast<int8_t>(4999 * 7));

    // A stream of known length yields exactly its 100 bytes.
    std::istringstream known(std::string(100, 'q'));
    FlashBuffer k(known);
    EXPECT_EQ(k.getSize(), 100);
}

TEST(FlashBuffer, StreamAdapters) {
    FlashBuffer b(0);
    {
        flash::FlashBufferOutputStream out(b);
        out << "abc";
        out.put('d');
    }
    EXPECT_EQ(b.toBytes(), (Bytes{'a', 'b', 'c', 'd'}));
    b.setPos(0);  // the input stream has its own position
    flash::FlashBufferInputStream in(b);
    EXPECT_EQ(in.available(), 4);
    char two[2];
    in.read(two, 2);
    EXPECT_EQ(std::string(two, 2), "ab");
    EXPECT_EQ(in.get(), 'c');
    b.setPos(b.getSize());
    b.writeArray(Bytes{'e'});  // the buffer may grow between reads
    std::string rest;
    in >> rest;
    // The input stream also sees the byte appended after it was created, so it reads up to the
    // buffer's current size rather than the size at construction.
    EXPECT_EQ(rest, "de");
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
}

TEST(FlashBuffer, WriteFOBAndGetTo) {
    FlashBuffer a(Bytes{1, 2, 3}, 2, 3);
    FlashBuffer b(0);
    b.writeByte(9);
    b.writeFOB(a);  // from index 0 whatever the cursor
    // Writing a buffer into itself appends its four bytes as they were before the write.
    b.writeFOB(b);
    EXPECT_EQ(b.toBytes(), (Bytes{9, 1, 2, 3, 9, 1, 2, 3}));
    FlashBuffer c(0);
    b.setPos(1);
    // getTo copies 3 bytes starting at b's cursor, index 1, into c and moves b's cursor on to 4.
    b.getTo(c, 3);
    EXPECT_EQ(c.toBytes(), (Bytes{1, 2, 3}));
    EXPECT_EQ(b.getPos(), 4);
}
