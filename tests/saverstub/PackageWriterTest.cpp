// The package the shell's builder writes, read back by saverstub's reader.
#include <gtest/gtest.h>

#include "platform/ScreensaverBuilder.h"
#include "saverstub/model/PackageData.h"
#include "support/MovieBuilder.h"

using namespace saverstub;
using velumo_test::Bytes;
using velumo_test::cat;
using velumo_test::u32;

namespace {

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }
// Encodes a string as the package stores its texts: a 32-bit length, then the bytes. For example,
// "Read" becomes u32(4) followed by its four characters.
Bytes text(const std::string& s) { return cat({u32(static_cast<uint32_t>(s.size())), Bytes(s.begin(), s.end())}); }

}  // namespace

TEST(PackageData, writerLaysOutEveryFieldAsSaverstubReadsIt) {
    platform::ScreensaverPackage p;
    p.captions[0] = "Setup";
    p.captions[8] = "Fine";
    // -32768 and -1 are written as their 32-bit two's complement, which is why 0xFFFF8000 and
    // 0xFFFFFFFF appear in the expected bytes.
    p.watermarkLeft = -32768;
    p.watermarkTop = -1;
    p.readMe = "Read";
    p.picture = "BMxy";
    p.movie = "FWS";
    // Captions 1 to 7 are left empty and are written as zero lengths. The zero between "Read" and
    // "BMxy" is the empty About text.
    const Bytes expected =
        cat({u32(0), text("Setup"), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0), text("Fine"),
             u32(0xFFFF8000), u32(0xFFFFFFFF), text("Read"), u32(0), text("BMxy"), text("FWS")});
    EXPECT_EQ(platform::packageBytes(p), str(expected));

    const std::string file = "prefix" + str(expected);  // the movie is read in place
    // The offset 6 is the length of "prefix", so the package is read from where it starts behind
    // other bytes.
    const PackageContents c = readPackage(file, 6);
    EXPECT_EQ(c.damage, "");
    // Captions left empty come back as the reader's defaults, while the two that were set keep
    // their text.
    const std::array<std::string, 9> captions = {"Setup",
                                                 "Create Desktop shortcut",
                                                 "Preview",
                                                 "Install",
                                                 "Cancel",
                                                 "Uninstall",
                                                 "Are you sure you want to uninstall this screen saver?",
                                                 "About",
                                                 "Fine"};
    EXPECT_EQ(c.captions, captions);
    EXPECT_EQ(c.WatermarkLeft, -32768);
    EXPECT_EQ(c.WatermarkTop, -1);
    EXPECT_EQ(c.ReadMeText, "Read");
    EXPECT_EQ(c.AboutText, "");  // no default for the texts
    EXPECT_EQ(c.pictureKind, PictureKind::Bitmap);
    EXPECT_EQ(c.pictureBytes, "BMxy");
    EXPECT_TRUE(c.movieFieldReached);
    EXPECT_EQ(c.movie, "FWS");
}
