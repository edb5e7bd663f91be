#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "flash/util/MovieArena.h"

using namespace flash;

namespace {

struct Chunk {
    std::array<char, 1000> bytes{};
};

}  // namespace

// Memory handed out after a mark comes back for the next objects once they are all gone, across
// the blocks added since; while one of them lives, nothing is given back.
TEST(MovieArena, RewindReusesWhatWasFreedOnlyWhenAllOfItIs) {
    ArenaRef arena;
    auto before = arena.make<Chunk>();  // made before the mark: stays
    const MovieArena::Mark mark = arena.mark();

    std::vector<std::shared_ptr<Chunk>> made;
    for (int i = 0; i < 40; ++i) made.push_back(arena.make<Chunk>());  // several blocks
    const Chunk* first = made.front().get();
    auto survivor = made.back();
    made.clear();
    EXPECT_FALSE(arena.rewind(mark)) << "one object made since the mark is alive";
    EXPECT_NE(arena.make<Chunk>().get(), first);

    survivor.reset();
    ASSERT_TRUE(arena.rewind(mark));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 40; ++i) made.push_back(arena.make<Chunk>());
        EXPECT_EQ(made.front().get(), first) << "round " << round;
        made.back()->bytes[999] = 'x';
        made.clear();
        ASSERT_TRUE(arena.rewind(mark));
    }
    before->bytes[0] = 'y';
    EXPECT_EQ(before->bytes[0], 'y');
}

#ifdef VELUMO_ARENA_ASAN
// In the sanitizer build, memory given back by a rewind cannot be read until it is handed out.
TEST(MovieArenaDeathTest, RewoundMemoryIsPoisoned) {
    ArenaRef arena;
    const MovieArena::Mark mark = arena.mark();
    const char* stale = arena.make<Chunk>()->bytes.data();
    ASSERT_TRUE(arena.rewind(mark));
    EXPECT_DEATH({ [[maybe_unused]] volatile char c = stale[10]; }, "use-after-poison");
}
#endif
