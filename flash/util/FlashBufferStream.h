#pragma once

#include <istream>
#include <ostream>
#include <streambuf>

#include "flash/util/FlashBuffer.h"

namespace flash {

// Reads the used bytes of a buffer from its own position (independent of the buffer's cursor).
// The position is kept as an index, not as pointers, so the buffer may grow between reads.
class FlashBufferInputStreamBuf : public std::streambuf {
public:
    explicit FlashBufferInputStreamBuf(FlashBuffer& fob) : fob_(fob) {}
    int available() const { return fob_.getSize() - position_; }

protected:
    int_type underflow() override {
        return position_ < fob_.getSize() ? traits_type::to_int_type(static_cast<char>(fob_.getBuf()[position_]))
                                          : traits_type::eof();
    }
    int_type uflow() override {
        int_type c = underflow();
        if (c != traits_type::eof()) ++position_;
        return c;
    }
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    std::streamsize showmanyc() override { return available() > 0 ? available() : -1; }

private:
    FlashBuffer& fob_;
    int position_ = 0;
};

class FlashBufferInputStream : public std::istream {
public:
    explicit FlashBufferInputStream(FlashBuffer& fob) : std::istream(nullptr), sb_(fob) { rdbuf(&sb_); }
    int available() const { return sb_.available(); }

private:
    FlashBufferInputStreamBuf sb_;
};

// Appends to a buffer at its cursor (writeByte / writeArray).
class FlashBufferOutputStreamBuf : public std::streambuf {
public:
    explicit FlashBufferOutputStreamBuf(FlashBuffer& fob) : fob_(fob) {}

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) fob_.writeByte(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    FlashBuffer& fob_;
};

class FlashBufferOutputStream : public std::ostream {
public:
    explicit FlashBufferOutputStream(FlashBuffer& fob) : std::ostream(nullptr), sb_(fob) { rdbuf(&sb_); }

private:
    FlashBufferOutputStreamBuf sb_;
};

}  // namespace flash
