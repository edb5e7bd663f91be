#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "flash/api/AlphaColor.h"
#include "flash/util/Int32.h"

namespace flash {

class FlashBuffer;
class QEUrl;

// The SWF library's static helpers: lenient conversions of property and parameter texts,
// little-endian byte decoding, bit widths for the packed SWF records, 16.16 fixed point,
// hexadecimal text and paths bound to the install directory.
//
// Texts that may be missing are taken as std::optional<std::string_view>; a std::string, a
// literal or a std::optional<std::string> converts to it, and std::nullopt means "no text".
class Util {
public:
    using Text = std::optional<std::string_view>;

    // --- Install directory and separators ---

    // Finds the install directory (process-wide property com.qe.flash.installDir, else
    // qe.flash.installDir, else the location of the program's code) and calls init(folder).
    // Without any, prints a hint to standard error and ends the process with exit code 2.
    static void init();
    // Sets the install directory, the platform's separators, then loads the properties.
    static void init(std::string_view folder);

    static std::optional<std::string> installDir();
    static char fileSeparator();
    static std::string lineSeparator();

    // The install directory that a code location yields ("file:.../lib/x" or ".../classes/x"),
    // or nullopt when it holds no marker.
    static std::optional<std::string> installDirFromCodeLocation(std::string_view location);

    // Back to the state before the first init: no install directory, '/' and LF (tests only).
    static void resetForTests();
    // Lets tests run the Windows path rules on any platform.
    static void setSeparatorsForTests(char fileSeparator, std::string lineSeparator);
    // Replaces the code location that init() falls back on (tests only; nullopt: none).
    static void setCodeLocationForTests(std::optional<std::string> location);

    // --- Text conversions (a missing text gives the default) ---

    // Decimal 32-bit integer: optional '-', then digits only; anything else gives the default.
    static std::int32_t toInt(Text text, std::int32_t def);
    static std::int64_t toLong(Text text, std::int64_t def);
    // Floating point as the number syntax of property files: blanks around it, a sign, digits
    // with point and exponent, a trailing f/F/d/D, NaN and Infinity.
    static double toDouble(Text text, double def);
    // TRUE, YES, 1 or ON in any case; any other present text is false.
    static bool toBool(Text text, bool def);

    // "#" + up to six hex digits: opaque 0xRRGGBB (no short forms: "#FFF" is 0xFF000FFF); "#" +
    // seven or eight: 0xAARRGGBB; else a name of AlphaColor's named-colour table. Anything else
    // (no digits, more than eight, non-hex, an unknown name, no or the empty text): the default.
    static std::optional<AlphaColor> toColor(Text text, std::optional<AlphaColor> def);

    // Reads a decimal 32-bit integer (optional '-', then digits); nullopt when it is none.
    static std::optional<std::int32_t> parseInt(std::string_view text);

    // --- Byte decoding (file order, low byte first) ---

    static std::int32_t getUByte(std::uint8_t b) { return b; }
    static std::int32_t getWord(std::uint8_t lo, std::uint8_t hi) {
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(hi << 8 | lo));
    }
    static std::int32_t getUWord(std::uint8_t lo, std::uint8_t hi) { return hi << 8 | lo; }
    static std::int32_t getUDWord(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
        return static_cast<std::int32_t>(std::uint32_t{b0} | std::uint32_t{b1} << 8 | std::uint32_t{b2} << 16 |
                                         std::uint32_t{b3} << 24);
    }

    // --- Numbers for SWF records ---

    // The largest of the first n values; n <= 0 gives INT32_MIN. n beyond the span is cut to it.
    static std::int32_t getMax(std::span<const std::int32_t> values, std::int32_t n);
    // The largest absolute value (with 32-bit wrap: the absolute value of INT32_MIN stays negative).
    static std::int32_t getMax(std::int32_t a, std::int32_t b);
    static std::int32_t getMax(std::int32_t a, std::int32_t b, std::int32_t c);
    static std::int32_t getMax(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d);
    // Significant bits of v taken as unsigned 32-bit.
    static std::int32_t getMinBitsU(std::int32_t v);
    // Width of a signed bit field that holds v.
    static std::int32_t getMinBitsS(std::int32_t v);
    static double fixed2double(std::int32_t v) { return v / 65536.0; }
    static std::int32_t double2fixed(double d) { return saturateToInt32(d * 65536.0); }
    // Two lower-case hexadecimal digits of the low byte of b.
    static std::string b2h(std::int32_t b);
    static bool hasVar(Text text) { return text && text->find('{') != std::string_view::npos; }

    // The value of a hexadecimal digit (either case), or -1.
    static int hexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Drops leading and trailing characters with codes up to 32.
    static std::string_view trim(std::string_view text);

    // --- Paths ---

    // Every separator made the current fileSeparator.
    static std::string translatePath(std::string_view path);
    // Absolute by the current separator: "X:" + separator, two leading separators, or (with '/')
    // one leading '/'.
    static bool isAbsolutePath(std::string_view path);
    // The name's file: unchanged when absolute, else inside the install directory.
    static std::string getSysFile(std::string_view name);

    // --- Data ---

    // The whole content of a data source; errors of opening and reading reach the caller.
    static FlashBuffer readUrl(QEUrl& url);
};

}  // namespace flash
