#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "flash/util/PointerMap.h"

using namespace flash;

// Random entries, look-ups of present and absent keys, and changed values, against the standard
// map, through many growths; neighbouring addresses and the null key included.
TEST(PointerMap, AgreesWithAStandardMap) {
    std::vector<char> objects(5000);
    std::unordered_map<const void*, int> expected;
    PointerMap map;
    std::mt19937 rng(7);
    for (int step = 0; step < 20000; ++step) {
        const void* key = step % 997 == 0 ? nullptr : &objects[rng() % objects.size()];
        int value = static_cast<int>(rng() % 1000);
        auto [at, added] = map.tryEmplace(key, value);
        auto [want, wantAdded] = expected.try_emplace(key, value);
        ASSERT_EQ(added, wantAdded);
        ASSERT_EQ(*at, want->second);
        if (step % 3 == 0) *at = want->second = value + 1;
        const void* probe = &objects[rng() % objects.size()];
        const int* found = map.find(probe);
        auto it = expected.find(probe);
        ASSERT_EQ(found != nullptr, it != expected.end());
        if (found) {
            ASSERT_EQ(*found, it->second);
        }
    }
    EXPECT_EQ(map.size(), expected.size());
    EXPECT_FALSE(PointerMap().contains(&objects[0]));
    EXPECT_FALSE(PointerMap().contains(nullptr));
}
