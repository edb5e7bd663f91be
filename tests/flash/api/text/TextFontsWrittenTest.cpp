#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "support/ErrorKey.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/MovieIO.h"
#include "support/SwfCheck.h"

using namespace velumo_test;

namespace {

// A template with font 1 and text 2 ("A" in that font), the text reached only through `tail`.
Bytes templateWith(const TagList& tail) {
    TagList t = TagList().templateMarker().font2(1).text(2, 1).genText(2, 1, "A");
    t.append(tail.bytes());
    return t.showFrame().end().movie(1);
}

Bytes fuzzCrash(const std::string& name) {
    std::ifstream in(std::string(VELUMO_TEST_DATA_DIR) + "/fuzz/swfreader/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// A text written without a placement of its own (exported, freed, shown by a button kept as its
// bytes, or inside an exported sprite) still gets its font written before it: otherwise the
// output names a font never defined and cannot be read again.
TEST(TextFontsWritten, TextsReachedWithoutPlacement) {
    InstallDir dir;
    dir.init();
    const TagList inner = TagList().place(2, 1).showFrame().end();
    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"exported text", templateWith(TagList().exportAsset(2, "t"))},
        {"exported sprite", templateWith(TagList().sprite(3, 1, inner).exportAsset(3, "s"))},
        {"freed text", templateWith(TagList().tag(3, u16(2)))},
        {"button",
         templateWith(
             TagList().tag(7, cat({u16(4), u8(0x0F), u16(2), u16(1), identityMatrix(), u8(0), u8(0)})).place(4, 1))},
        {"sound start naming the text", templateWith(TagList().tag(15, cat({u16(2), u8(0)})))},
    };
    std::vector<Bytes> outputs;
    for (const auto& [name, swf] : cases) {
        SCOPED_TRACE(name);
        ASSERT_GT(swf.size(), 21u);
        Bytes out;
        ASSERT_NO_THROW(out = rewriteMovie(swf));
        Bytes again;
        ASSERT_NO_THROW(again = rewriteMovie(out));
        EXPECT_EQ(again, out);
        outputs.push_back(out);
    }
    auto results = SwfCheck::checkMovies(outputs);
    ASSERT_EQ(results.size(), cases.size());
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        ASSERT_TRUE(results[i].ok) << results[i].error;
        auto types = SwfCheck::tagTypes(results[i].tags());
        auto font = std::find(types.begin(), types.end(), "DefineFont");
        auto text = std::find(types.begin(), types.end(), "DefineText");
        EXPECT_NE(text, types.end());
        EXPECT_LT(font, text);
    }
    // The fuzzer's movies reached their texts only through tags read beyond their end: a
    // placement cut short, and the bytes after a sprite's End inside the sprite's tag taken as
    // the main timeline's. Both now fail there.
    for (const char* name : {"crash-text-font-missing.swf", "crash-startsound-names-text.swf"}) {
        EXPECT_EQ(errorKey([&] { rewriteMovie(fuzzCrash(name)); }), "readPastEnd") << name;
    }
}
