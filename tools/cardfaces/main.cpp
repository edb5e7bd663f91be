// cardfaces: draws the memory game's sample card faces, card1.png to card8.png, into a folder.
// Usage: cardfaces <folder>. Each face is a bold shape in a strong colour on a light ground,
// smoothed by drawing at four times the size and averaging. Exit code 0, or 1 with a message.
#include <png.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// kSize is the side of each square image in pixels. kSub is the number of samples per axis, so
// each pixel averages kSub * kSub = 16 tests of the shape.
constexpr int kSize = 120, kSub = 4;

// ground and ink are 0xRRGGBB values, split into bytes by the shifts in main. inside gets a sample
// point of the square from -1 to 1 and says whether it belongs to the shape.
struct Face {
    unsigned ground, ink;
    std::function<bool(double, double)> inside;  // x and y from -1 to 1, y downwards
};

// Writes kSize rows of kSize * 3 bytes as 8-bit RGB. A libpng error jumps back to the setjmp,
// which then yields non-zero, so ok becomes false and the structs are still destroyed and the file
// closed. The result is true only when writing and fclose both succeed.
bool writePng(const std::string& path, const std::vector<unsigned char>& rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, kSize, kSize, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < kSize; ++y) png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * kSize * 3);
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cardfaces <folder>\n");
        return 1;
    }
    // The faces are written in this order as card1 to card8: disc, square, triangle with its apex
    // up (y grows downwards), diamond, ring, plus, star and a disc with a bite taken out.
    const std::vector<Face> faces = {
        {0xFDEBD0, 0xD35400, [](double x, double y) { return x * x + y * y < 0.42; }},
        {0xD6EAF8, 0x1F618D, [](double x, double y) { return std::fabs(x) < 0.52 && std::fabs(y) < 0.52; }},
        {0xD5F5E3, 0x1E8449, [](double x, double y) { return y < 0.5 && y > -0.62 + 1.9 * std::fabs(x); }},
        {0xFADBD8, 0xB03A2E, [](double x, double y) { return std::fabs(x) + std::fabs(y) < 0.72; }},
        {0xE8DAEF, 0x6C3483, [](double x, double y) { return x * x + y * y < 0.45 && x * x + y * y > 0.16; }},
        {0xFCF3CF, 0xB7950B,
         [](double x, double y) {
             // Two bars 0.4 wide and 1.32 long cross at the centre.
             return (std::fabs(x) < 0.2 && std::fabs(y) < 0.66) || (std::fabs(y) < 0.2 && std::fabs(x) < 0.66);
         }},
        {0xD1F2EB, 0x117A65,
         [](double x, double y) {
             // A five-pointed star.
             const double r = std::hypot(x, y), a = std::atan2(x, -y);
             // The angle a is measured from straight up, so one point of the star is at the top.
             // |cos(2.5a)| peaks five times per turn, and the fourth power sharpens the peaks. The
             // radius runs from 0.3 between points to 0.72 at a point.
             return r < 0.3 + 0.42 * std::pow(std::fabs(std::cos(a * 2.5)), 4);
         }},
        {0xEBEDEF, 0x283747,
         [](double x, double y) {
             // A disc of radius²0.42, minus a disc of radius²0.3 shifted right and up to (0.28,
             // -0.12), leaves a crescent opening to the upper right.
             return x * x + y * y < 0.42 && (x - 0.28) * (x - 0.28) + (y + 0.12) * (y + 0.12) > 0.3;
         }},
    };
    for (std::size_t i = 0; i < faces.size(); ++i) {
        const Face& face = faces[i];
        // A fresh buffer for each face, so nothing of the previous face carries over.
        std::vector<unsigned char> rgb(static_cast<std::size_t>(kSize) * kSize * 3);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSub; ++sy)
                    for (int sx = 0; sx < kSub; ++sx) {
                        // Each sample sits in the middle of its sub-cell: pixel coordinate plus (s
                        // + 0.5) / kSub, mapped from 0..kSize to -1..1. For x = 0 and sx = 0 this
                        // gives (0.125 / 120) * 2 - 1 ≈ -0.998.
                        const double u = ((x + (sx + 0.5) / kSub) / kSize) * 2 - 1;
                        const double v = ((y + (sy + 0.5) / kSub) / kSize) * 2 - 1;
                        hits += face.inside(u, v) ? 1 : 0;
                    }
                // t is the covered fraction of the pixel, from 0 to 1. Each channel moves from
                // ground towards ink by t, so 8 hits of 16 give the exact midpoint of the two
                // colours.
                const double t = static_cast<double>(hits) / (kSub * kSub);
                for (int c = 0; c < 3; ++c) {
                    // Shifts of 16, 8 and 0 take the red, green and blue bytes of a 0xRRGGBB
                    // value.
                    const int shift = 16 - 8 * c;
                    const double g = (face.ground >> shift) & 0xFF, k = (face.ink >> shift) & 0xFF;
                    rgb[(static_cast<std::size_t>(y) * kSize + x) * 3 + c] =
                        static_cast<unsigned char>(std::lround(g + (k - g) * t));
                }
            }
        // The folder is not created here. If it is missing, fopen fails and the program exits with
        // 1, keeping the faces already written.
        const std::string path = std::string(argv[1]) + "/card" + std::to_string(i + 1) + ".png";
        if (!writePng(path, rgb)) {
            std::fprintf(stderr, "cardfaces: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
