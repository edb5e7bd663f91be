#pragma once
// The package that a builder appends to a copy of saverstub: the installer's and the About
// dialog's texts, an optional overlay picture and the movie. Its writer (the shell's builder)
// and its reader (saverstub at every start) are both here. Plain C++ (no Qt) so that the reader
// can be fuzzed on its own.
//
// Layout, from the end of the program image, integers little-endian:
//   1  32-bit value, not used
//   2..10  captions (string: signed 32-bit length N, then N bytes; N <= 0 is the empty text)
//   11, 12 overlay placement codes, signed 32-bit
//   13, 14 read-me and about texts (strings)
//   15 overlay picture (blob: unsigned 32-bit size S, then S bytes; a BMP or JPEG file)
//   16 the movie (blob)
// The package is outside input (a screen saver travels by e-mail): every length is checked
// against what the file still holds before anything is taken.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace saverstub {

enum class PictureKind { None, Bitmap, Jpeg };

// The captions in package order (fields 2 to 10) and the text each takes when left empty.
enum Caption {
    WizardCaption,
    ShortcutCaption,
    PreviewCaption,
    InstallCaption,
    CancelCaption,
    UninstallCaption,
    UninstallText,
    AboutCaption,
    OKCaption,
    CaptionCount
};
extern const std::array<const char*, CaptionCount> captionDefaults;

// The texts and the picture's placement: what a builder writes, a reader finds and a saver
// shows, in package order (fields 2 to 14).
struct PackageTexts {
    std::array<std::string, CaptionCount> captions;
    std::int32_t WatermarkLeft = 0;
    std::int32_t WatermarkTop = 0;
    std::string ReadMeText;
    std::string AboutText;
};

// What a read of a package finds.
struct PackageContents : PackageTexts {
    PictureKind pictureKind = PictureKind::None;
    std::string pictureBytes;        // the whole picture file when pictureKind is not None
    bool movieFieldReached = false;  // the read got as far as field 16
    std::string_view movie;          // the movie's bytes inside the input; empty: no movie
    // Empty when the package was read whole; otherwise says which field ran past the end of
    // the file. The fields before it are kept, the later ones stay absent.
    std::string damage;
};

// What a builder puts into a package. A caption left empty is written empty, and the reader
// then takes its default.
struct PackageFields : PackageTexts {
    std::string picture;  // a whole BMP or JPEG file, or empty
    std::string movie;
};

// The package's bytes; throws std::length_error when a part does not fit its 32-bit length.
std::string writePackage(const PackageFields& fields);

// Reads the package that starts at `offset` of `file`. Never reads outside `file`.
PackageContents readPackage(std::string_view file, std::uint64_t offset);

// Where the program image of `file` ends: for a Windows image the end of its furthest section,
// for an ELF image the end of its furthest header table, segment or section; 0 when the headers
// are not those of a program or point outside the file.
std::uint64_t GetExeSize(std::string_view file);

}  // namespace saverstub
