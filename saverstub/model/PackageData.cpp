/*
 * Writes and reads the package that follows a program image, and finds where a Windows or ELF
 * image ends. writePackage lays the fields out in package order with little-endian 32-bit lengths.
 * readPackage walks the same order through a FieldReader, which throws the name of the first field
 * that overruns the input; the catch turns that name into the damage text and keeps what was read
 * before it. Bytes serves both the reader and the image scans, whose callers check has() before
 * each get(). GetExeSize picks the scan by the file's leading signature and gives 0 otherwise.
 */
#include "saverstub/model/PackageData.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace saverstub {

// Kept in Caption order; readPackage starts every caption from these, so an empty or unreached
// caption shows its default.
const std::array<const char*, CaptionCount> captionDefaults = {"Installation",
                                                               "Create Desktop shortcut",
                                                               "Preview",
                                                               "Install",
                                                               "Cancel",
                                                               "Uninstall",
                                                               "Are you sure you want to uninstall this screen saver?",
                                                               "About",
                                                               "OK"};

namespace {

// Bounds-checked little- or big-endian reads at absolute offsets; out of range reads as absent.
class Bytes {
public:
    explicit Bytes(std::string_view data, bool bigEndian = false) : data(data), big(bigEndian) {}

    // Testing at <= size first keeps size - at from wrapping: with size 10, at 8 and n 4, the test
    // is 4 <= 2 and fails.
    bool has(std::uint64_t at, std::uint64_t n) const { return at <= data.size() && n <= data.size() - at; }
    // Checks no bounds itself, so callers test has() first. Bytes 01 02 with n = 2 give 0x0201
    // little-endian and 0x0102 big-endian.
    std::uint64_t get(std::uint64_t at, int n) const {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t b = static_cast<unsigned char>(data[at + static_cast<std::uint64_t>(i)]);
            v |= big ? b << (8 * (n - 1 - i)) : b << (8 * i);
        }
        return v;
    }
    std::uint64_t size() const { return data.size(); }

private:
    std::string_view data;
    bool big;
};

// Sums that a hostile header can make as large as it likes saturate instead of wrapping.
std::uint64_t add(std::uint64_t a, std::uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }
// A zero factor gives 0; any product past the range gives UINT64_MAX.
std::uint64_t mul(std::uint64_t a, std::uint64_t b) { return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b; }

// Reads the PE header offset at 60 and takes the section table to start 248 bytes after the
// signature, in 40-byte entries. Each entry's end is its raw-data offset (at 20) plus its raw size
// (at 16). Two 32-bit values cannot overflow the 64-bit sum.
std::uint64_t windowsImageEnd(const Bytes& f) {
    if (!f.has(60, 4)) return 0;
    const std::uint64_t pe = f.get(60, 4);
    if (!f.has(pe, 248) || f.get(pe, 4) != 0x00004550) return 0;  // "PE\0\0"
    const std::uint64_t sections = f.get(pe + 6, 2);
    const std::uint64_t table = pe + 248;
    if (!f.has(table, sections * 40)) return 0;
    std::uint64_t end = 0;
    for (std::uint64_t i = 0; i < sections; ++i) {
        const std::uint64_t entry = table + i * 40;
        end = std::max(end, f.get(entry + 20, 4) + f.get(entry + 16, 4));
    }
    return end;
}

std::uint64_t elfImageEnd(std::string_view file) {
    if (file.size() < 6) return 0;
    // Byte 4 is the class (1: 32-bit, 2: 64-bit), byte 5 the byte order (1: little, 2: big).
    const bool wide = file[4] == 2;
    if (!wide && file[4] != 1) return 0;
    if (file[5] != 1 && file[5] != 2) return 0;
    const Bytes f(file, file[5] == 2);
    // Offsets of the header fields for the 32- and 64-bit forms.
    const int word = wide ? 8 : 4;
    const std::uint64_t header = wide ? 64 : 52;
    if (!f.has(0, header)) return 0;
    const std::uint64_t phoff = f.get(wide ? 0x20 : 0x1C, word);
    const std::uint64_t shoff = f.get(wide ? 0x28 : 0x20, word);
    const std::uint64_t phentsize = f.get(wide ? 0x36 : 0x2A, 2), phnum = f.get(wide ? 0x38 : 0x2C, 2);
    const std::uint64_t shentsize = f.get(wide ? 0x3A : 0x2E, 2), shnum = f.get(wide ? 0x3C : 0x30, 2);
    const std::uint64_t phsize = mul(phentsize, phnum), shsize = mul(shentsize, shnum);
    // Entries smaller than the standard forms are refused, and the whole tables must lie in the
    // file, so every read in the loops below stays in range.
    if ((phnum != 0 && (phentsize < (wide ? 56u : 32u) || !f.has(phoff, phsize))) ||
        (shnum != 0 && (shentsize < (wide ? 64u : 40u) || !f.has(shoff, shsize))))
        return 0;
    std::uint64_t end = header;
    // has() passed for these sums, so they cannot wrap.
    if (phnum != 0) end = std::max(end, phoff + phsize);
    if (shnum != 0) end = std::max(end, shoff + shsize);
    for (std::uint64_t i = 0; i < phnum; ++i) {
        const std::uint64_t p = phoff + i * phentsize;
        // The segment's file offset plus its file size; both come unchecked from the header, so
        // the sum saturates.
        end = std::max(end, add(f.get(p + (wide ? 8 : 4), word), f.get(p + (wide ? 0x20 : 0x10), word)));
    }
    for (std::uint64_t i = 0; i < shnum; ++i) {
        const std::uint64_t s = shoff + i * shentsize;
        if (f.get(s + 4, 4) == 8) continue;  // SHT_NOBITS takes no room in the file
        end = std::max(end, add(f.get(s + (wide ? 0x18 : 0x10), word), f.get(s + (wide ? 0x20 : 0x14), word)));
    }
    return end;
}

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Throws std::length_error rather than writing a length that wraps.
std::uint32_t length32(const std::string& part, std::uint32_t limit) {
    if (part.size() > limit) throw std::length_error("a part of the package is larger than its length field can hold");
    return static_cast<std::uint32_t>(part.size());
}

void putString(std::string& out, const std::string& text) {
    // Capped at INT32_MAX because the reader takes string lengths as signed, where a larger one
    // would read as empty.
    put32(out, length32(text, INT32_MAX));
    out += text;
}

void putBlob(std::string& out, const std::string& bytes) {
    put32(out, length32(bytes, UINT32_MAX));
    out += bytes;
}

// Reads the fields in order; the first one that runs past the end throws its own name.
class FieldReader {
public:
    FieldReader(std::string_view file, std::uint64_t at) : file(file), f(file), at(at) {}

    std::uint32_t u32(const char* field) {
        need(4, field);
        const auto v = static_cast<std::uint32_t>(f.get(at, 4));
        at += 4;
        return v;
    }
    std::int32_t s32(const char* field) { return static_cast<std::int32_t>(u32(field)); }
    std::string_view take(std::uint64_t n, const char* field) {
        need(n, field);
        const std::string_view v = file.substr(at, n);
        at += n;
        return v;
    }
    std::string string(const char* field) {
        const std::int32_t n = s32(field);
        // A zero or negative length takes no bytes and gives the empty text.
        return n <= 0 ? std::string() : std::string(take(static_cast<std::uint64_t>(n), field));
    }
    // A view into the input, not a copy.
    std::string_view blob(const char* field) { return take(u32(field), field); }

    struct Short {
        const char* field;
    };

private:
    void need(std::uint64_t n, const char* field) const {
        if (!f.has(at, n)) throw Short{field};
    }
    std::string_view file;
    Bytes f;
    std::uint64_t at;
};

// Field names for the damage text, in the same order as captionDefaults.
const std::array<const char*, CaptionCount> captionNames = {
    "wizard caption",    "shortcut caption",   "preview caption", "install caption", "cancel caption",
    "uninstall caption", "uninstall question", "about caption",   "OK caption"};

}  // namespace

std::uint64_t GetExeSize(std::string_view file) {
    // Leading "MZ" picks the Windows scan; "\x7FELF" picks the ELF scan.
    if (file.substr(0, 2) == "MZ") return windowsImageEnd(Bytes(file));
    if (file.substr(0, 4) ==
        "\x7F"
        "ELF")
        return elfImageEnd(file);
    return 0;
}

std::string writePackage(const PackageFields& p) {
    std::string out;
    out.reserve(64 + p.ReadMeText.size() + p.AboutText.size() + p.picture.size() + p.movie.size());
    // Field 1, written as 0 and skipped by the reader.
    put32(out, 0);
    for (const std::string& caption : p.captions) putString(out, caption);
    // The placement codes keep their two's-complement bits; s32 in the reader gives back the
    // signed values.
    put32(out, static_cast<std::uint32_t>(p.WatermarkLeft));
    put32(out, static_cast<std::uint32_t>(p.WatermarkTop));
    putString(out, p.ReadMeText);
    putString(out, p.AboutText);
    putBlob(out, p.picture);
    putBlob(out, p.movie);
    return out;
}

PackageContents readPackage(std::string_view file, std::uint64_t offset) {
    PackageContents p;
    // Captions not reached on a cut-short package still read as their defaults.
    for (int i = 0; i < CaptionCount; ++i) p.captions[static_cast<size_t>(i)] = captionDefaults[static_cast<size_t>(i)];
    FieldReader r(file, offset);
    try {
        r.u32("package start");
        for (int i = 0; i < CaptionCount; ++i) {
            std::string text = r.string(captionNames[static_cast<size_t>(i)]);
            // An empty caption in the package keeps the default set above.
            if (!text.empty()) p.captions[static_cast<size_t>(i)] = std::move(text);
        }
        p.WatermarkLeft = r.s32("picture placement");
        p.WatermarkTop = r.s32("picture placement");
        p.ReadMeText = r.string("read-me text");
        p.AboutText = r.string("about text");
        const std::string_view picture = r.blob("picture");
        // Only a leading "BM" or FF D8 keeps the picture; any other bytes are still consumed but
        // leave pictureKind None and pictureBytes empty.
        if (picture.substr(0, 2) == "BM")
            p.pictureKind = PictureKind::Bitmap;
        else if (picture.substr(0, 2) == "\xFF\xD8")
            p.pictureKind = PictureKind::Jpeg;
        if (p.pictureKind != PictureKind::None) p.pictureBytes = std::string(picture);
        // Set before the movie is read, so a caller can tell a movie field that ran past the end
        // from a package cut off earlier.
        p.movieFieldReached = true;
        // A view into `file`, which must outlive the result.
        p.movie = r.blob("movie");
    } catch (const FieldReader::Short& s) {
        // For example, a package ending inside field 13 gives "...its read-me text runs past the
        // end of the file."
        p.damage = std::string("The screen saver is damaged: its ") + s.field + " runs past the end of the file.";
    }
    return p;
}

}  // namespace saverstub
