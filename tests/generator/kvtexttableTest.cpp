/*
 * Checks that kvtexttable stores, replaces, hashes, grows and enumerates keys the way
 * java.util.Hashtable does. Each OrderCase is turned into a table by build(), which feeds the
 * pieces() of its key string to put(), and the resulting keys() are compared through joined() with
 * the recorded order. Further tests pin replacement, the string hash, the growth step and chains
 * of colliding keys. The last test reruns the Java reference over the same cases when a JDK is
 * present, so orderCases is the one input both sides read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "generator/kvtexttable.h"
#include "generator/kvutil.h"

namespace {

// Enumeration orders printed by java.util.Hashtable, whose chaining, growth and enumeration are
// the rules this table has to follow. Made once with
//   java tests/data/generator/texttable/TextTableOrder.java cases.txt --cpp
// (capacity "-" means the default). Keys are separated by "|"; an empty piece is an empty key.
struct OrderCase {
    const char* capacity;
    const char* keys;
    const char* expected;
};

// The order of the entries here is also the order of lines the reference program writes back,
// which TableMatchesTheLiveReference relies on.
const OrderCase orderCases[] = {
    {"-", "b|a", "b|a"},
    {"-", "a|b|c|d|e|f|g|h", "b|a|h|g|f|e|d|c"},
    {"-", "a|b|c|d|e|f|g|h|i", "i|h|g|f|e|d|c|b|a"},
    {"-", "x|y|x|z|y", "x|z|y"},
    {"-", "a|l|w", "w|l|a"},
    {"-", "Aa|BB|C#", "C#|BB|Aa"},
    {"-", "\351|\374|\377|\306|a|\351t\351", "\374|\351t\351|a|\377|\351|\306"},
    {"-", "polygenelubricants|backgroundcolor|parameterstorage|menuitem_GS|scrollerfonttext_GS|width|height",
     "height|scrollerfonttext_GS|menuitem_GS|parameterstorage|width|backgroundcolor|polygenelubricants"},
    {"-", "a||b|", "b|a|"},
    {"-",
     "item0|item1|item2|item3|item4|item5|item6|item7|item8|item9|item10|item11|item12|item13|item14|item15|item16|"
     "item17|item18|item19|item20|item21|item22|item23|item24|item25|item26|item27|item28|item29|item30|item31|item32|"
     "item33|item34|item35|item36|item37|item38|item39",
     "item9|item8|item39|item7|item38|item6|item37|item5|item36|item4|item35|item3|item2|item34|item1|item33|item32|"
     "item0|item31|item30|item29|item28|item27|item26|item25|item24|item23|item22|item21|item20|item19|item18|item17|"
     "item16|item15|item14|item13|item12|item11|item10"},
    {"-",
     "k0|k1|k2|k3|k4|k5|k6|k7|k8|k9|k10|k11|k12|k13|k14|k15|k16|k17|k18|k19|k20|k21|k22|k23|k24|k25|k26|k27|k28|k29|"
     "k30|k31|k32|k33|k34|k35|k36|k37|k38|k39|k40|k41|k42|k43|k44|k45|k46|k47|k48|k49|k50|k51|k52|k53|k54|k55|k56|k57|"
     "k58|k59|k60|k61|k62|k63|k64|k65|k66|k67|k68|k69|k70|k71|k72|k73|k74|k75|k76|k77|k78|k79|k80|k81|k82|k83|k84|k85|"
     "k86|k87|k88|k89|k90|k91|k92|k93|k94|k95|k96|k97|k98|k99",
     "k39|k38|k37|k36|k35|k99|k34|k98|k33|k97|k32|k96|k31|k95|k30|k94|k93|k92|k91|k90|k29|k28|k27|k26|k25|k89|k24|k88|"
     "k23|k87|k22|k86|k21|k85|k20|k84|k83|k82|k81|k80|k9|k8|k7|k6|k5|k4|k3|k2|k1|k0|k19|k18|k17|k16|k15|k79|k14|k78|"
     "k13|k77|k12|k76|k11|k75|k10|k74|k73|k72|k71|k70|k69|k68|k67|k66|k65|k64|k63|k62|k61|k60|k59|k58|k57|k56|k55|k54|"
     "k53|k52|k51|k50|k49|k48|k47|k46|k45|k44|k43|k42|k41|k40"},
    {"-",
     "width|height|quality|mode|backgroundcolor|text1|text1_GS|font1|font1_GS|image|image_GS|speed|delay|textcolor|"
     "menu|menu_GS|menu_0|menu_1|menu_0_0|sound|sound_GS|x|y|alpha",
     "menu_GS|menu|menu_1|menu_0|menu_0_0|alpha|image_GS|sound_GS|y|x|text1|quality|sound|mode|font1_GS|height|image|"
     "width|font1|speed|delay|textcolor|backgroundcolor|text1_GS"},
    {"0", "a|b|c", "a|c|b"},
    {"1", "q|r|s|t", "t|s|r|q"},
    {"5", "one|two|three|four|five|six", "five|six|two|one|three|four"},
};

// Splits on every '|' and keeps empty pieces: the loop also stops at i == size so the last piece
// is pushed, and "a||b|" yields "a", "", "b", "" (four pieces).
std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '|') {
            out.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// Each key gets its insertion index as value, so a repeated key is put again with a later number;
// "x|y|x|z|y" leaves three keys.
kvtexttable<int> build(const OrderCase& c) {
    kvtexttable<int> table =
        std::string(c.capacity) == "-" ? kvtexttable<int>() : kvtexttable<int>(std::atoi(c.capacity));
    int n = 0;
    for (const std::string& key : pieces(c.keys)) table.put(key, n++);
    return table;
}

std::string joined(const std::vector<std::string>& keys) {
    std::string out;
    // The inverse of pieces(): no separator before the first key, so an empty last key shows as a
    // trailing '|', as in "b|a|".
    for (std::size_t i = 0; i < keys.size(); ++i) out += (i ? "|" : "") + keys[i];
    return out;
}

TEST(kvtexttable, EnumeratesAsTheReferenceTable) {
    for (const OrderCase& c : orderCases) {
        const kvtexttable<int> table = build(c);
        EXPECT_EQ(joined(table.keys()), c.expected) << "keys: " << c.keys;

        // Values come out in the same order, and iteration agrees with keys().
        std::vector<std::string> iterated;
        // Iteration yields key/value pairs, and each value must be the one get() finds for that
        // key.
        for (const auto& [key, value] : table) {
            iterated.push_back(key);
            EXPECT_EQ(*table.get(key), value);
        }
        EXPECT_EQ(joined(iterated), c.expected);
        // values() must hold one entry per key, whatever the order of the keys.
        EXPECT_EQ(table.values().size(), table.size());
    }
}

TEST(kvtexttable, ReplacingKeepsThePlaceAndTakesTheNewValue) {
    kvtexttable<std::string> table;
    table.put("x", "1");
    table.put("y", "2");
    table.put("x", "3");
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(*table.get("x"), "3");
    EXPECT_EQ(table.get("z"), nullptr);
    EXPECT_FALSE(table.contains("X"));
    EXPECT_EQ(joined(table.keys()), "x|y");  // buckets 10 and 0
    EXPECT_EQ(table.values(), (std::vector<std::string>{"3", "2"}));
}

TEST(kvtexttable, HashUsesUnsignedCharacterCodes) {
    // The hash is the Java string hash: 'a' is 97 and 'b' is 98, so 97 * 31 + 98 = 3105. A byte
    // 0xE9 counts as 233, not as a negative char.
    EXPECT_EQ(kvtexttable<int>::hashOf("ab"), 3105);
    EXPECT_EQ(kvtexttable<int>::hashOf("\xe9"), 233);
    EXPECT_EQ(kvtexttable<int>::hashOf("polygenelubricants"), INT32_MIN);
}

// With the default capacity of 11, eight keys still fit; the ninth put grows the table to 2 * 11 +
// 1 = 23.
TEST(kvtexttable, GrowsAtTheThreshold) {
    kvtexttable<int> table;
    for (int i = 0; i < 8; ++i) table.put(std::string(1, static_cast<char>('a' + i)), i);
    EXPECT_EQ(table.capacity(), 11u);
    table.put("i", 8);
    EXPECT_EQ(table.capacity(), 23u);
}

// Keys that all share one chain must not make storing quadratic.
TEST(kvtexttable, CollidingKeysStayFast) {
    // "Aa" and "BB" hash alike, so every text made of n such pairs has the same hash.
    std::vector<std::string> keys{""};
    // Fifteen doubling rounds give 2^15 = 32768 keys. "Aa" and "BB" both hash to 2112 (65 * 31 +
    // 97 and 66 * 31 + 66), so every key of the same length lands in one chain.
    for (int round = 0; round < 15; ++round) {
        std::vector<std::string> next;
        for (const std::string& k : keys) {
            next.push_back(k + "Aa");
            next.push_back(k + "BB");
        }
        keys.swap(next);
    }
    kvtexttable<int> table;
    for (std::size_t i = 0; i < keys.size(); ++i) table.put(keys[i], static_cast<int>(i));
    for (std::size_t i = 0; i < keys.size(); ++i) ASSERT_EQ(*table.get(keys[i]), static_cast<int>(i));
    EXPECT_EQ(table.size(), keys.size());
    // A new key goes to the head of its chain, so the last key stored is the first enumerated.
    EXPECT_EQ(table.keys().front(), keys.back());  // one chain, newest first
}

// Runs the reference program over the table's inputs when a JDK is at hand, so the committed
// expectations cannot drift from what the reference says.
TEST(kvtexttable, TableMatchesTheLiveReference) {
    if (std::system("javac -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no JDK";
    // The directory name carries the process id, so concurrent runs of the test do not share
    // files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kvtexttable-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string cases;
    // One line per case: the capacity, a tab, then the '|'-separated keys.
    for (const OrderCase& c : orderCases) cases += std::string(c.capacity) + "\t" + c.keys + "\n";
    ASSERT_TRUE(kvutil::saveFile((dir / "cases.txt").string(), cases));

    const std::string tool = std::string(VELUMO_TEST_DATA_DIR) + "/generator/texttable/TextTableOrder.java";
    const std::string out = (dir / "orders.txt").string();
    // The paths are single-quoted so that the shell takes each one as one word.
    const std::string command = "java '" + tool + "' '" + (dir / "cases.txt").string() + "' > '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    // If the output file cannot be read, the stream is empty and the first getline fails its
    // ASSERT.
    std::istringstream lines(kvutil::readFileLocal(out).value_or(""));
    std::string line;
    for (const OrderCase& c : orderCases) {
        // The reference writes one line per case in the same order, each in the '|' form of the
        // expected field.
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, c.expected) << "keys: " << c.keys;
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
