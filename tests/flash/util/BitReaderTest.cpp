// The fast bit reader must be indistinguishable from the buffer's own bit reading: same values,
// same failures, and the buffer's cursor left where getBits would have left it.
#include "flash/util/BitReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "flash/util/QEException.h"

namespace {

enum class Op { get, getSigned, skip };

struct Step {
    Op op;
    int n;
};

// The outcome of one step: its value, or the error it raised with its parameters.
std::string outcome(const std::function<long long()>& f) {
    try {
        return std::to_string(f());
    } catch (const flash::QEException& e) {
        std::string s = e.getMessageKey();
        for (const auto& p : e.getParameters().value_or(flash::QEException::Parameters{})) s += " " + p;
        return s;
    }
}

TEST(BitReader, ReadsLikeTheBuffer) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        const int length = static_cast<int>(rng() % 24);
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        // Data may end before the storage does, as a tag's data ends inside the movie.
        const int size = length == 0 ? 0 : static_cast<int>(rng() % (length + 1));
        const int start = size == 0 ? 0 : static_cast<int>(rng() % (size + 1));

        flash::FlashBuffer slow(bytes);
        flash::FlashBuffer fast(bytes);
        for (flash::FlashBuffer* b : {&slow, &fast}) b->init(bytes, start, size);
        flash::BitReader reader(fast);

        std::vector<Step> steps;
        for (int i = 0, count = static_cast<int>(rng() % 12); i < count; ++i) {
            const Op op = static_cast<Op>(rng() % 3);
            const int n = static_cast<int>(rng() % 40) - (rng() % 20 == 0 ? 3 : 0);
            steps.push_back({op, n});
        }
        bool failed = false;
        for (const Step& s : steps) {
            std::string expected = outcome([&]() -> long long {
                switch (s.op) {
                    case Op::get: return static_cast<uint32_t>(slow.getBits(s.n));
                    case Op::getSigned: return slow.getSBits(s.n);
                    case Op::skip: slow.skipBits(s.n); return 0;
                }
                return 0;
            });
            std::string got = outcome([&]() -> long long {
                switch (s.op) {
                    case Op::get: return reader.get(s.n);
                    case Op::getSigned: return reader.getSigned(s.n);
                    case Op::skip: reader.skip(s.n); return 0;
                }
                return 0;
            });
            ASSERT_EQ(got, expected) << "round " << round << ", " << static_cast<int>(s.op) << " of " << s.n;
            if (got.find(' ') != std::string::npos) {
                failed = true;
                break;
            }
        }
        if (failed) continue;
        // Handed back, the buffer goes on as if it had read the fields itself.
        reader.leave(fast);
        ASSERT_EQ(fast.getPos(), slow.getPos()) << "round " << round;
        for (int n : {3, 5, 8}) {
            ASSERT_EQ(outcome([&] { return fast.getBits(n); }), outcome([&] { return slow.getBits(n); }))
                << "round " << round;
        }
    }
}

}  // namespace
