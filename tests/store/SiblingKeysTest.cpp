#include "store/SiblingKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrine {
namespace {

using store::kKeyGap;
using store::kKeyLimit;

struct KeyCase {
    const char* name;
    std::vector<std::int64_t> keys;  // the siblings that stay
    int at;                          // the run goes before this one of them
    int count;                       // keys in the run
    int first, last;                 // the siblings that must be keyed anew with it
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
    return out << c.name;
}

class SiblingKeys : public ::testing::TestWithParam<KeyCase> {};

// The keys of the run and of the respaced window rise strictly and fit between the siblings
// around the window, and no sibling outside the window is touched.
TEST_P(SiblingKeys, RunsFitBetweenTheirNeighboursAndRespaceOnlyTheirWindow) {
    const KeyCase& c = GetParam();
    const store::KeyedRun run = store::keyRun(c.keys, c.at, c.count);
    EXPECT_EQ(run.first, c.first);
    EXPECT_EQ(run.last, c.last);
    ASSERT_EQ(run.keys.size(), static_cast<size_t>(run.last - run.first + c.count));
    std::vector<std::int64_t> all(c.keys.begin(), c.keys.begin() + run.first);
    all.insert(all.end(), run.keys.begin(), run.keys.end());
    all.insert(all.end(), c.keys.begin() + run.last, c.keys.end());
    for (size_t k = 0; k < all.size(); ++k) {
        EXPECT_GT(all[k], 0) << k;
        EXPECT_LT(all[k], kKeyLimit) << k;
        if (k > 0) {
            EXPECT_LT(all[k - 1], all[k]) << k;
        }
    }
}

const std::int64_t g = kKeyGap;
INSTANTIATE_TEST_SUITE_P(
    Cases, SiblingKeys,
    ::testing::Values(
        KeyCase{"first child", {}, 0, 1, 0, 0},
        KeyCase{"append", {g, 2 * g}, 2, 1, 2, 2},
        KeyCase{"between two", {g, 2 * g}, 1, 1, 1, 1},
        KeyCase{"before the first", {g, 2 * g}, 0, 1, 0, 0},
        KeyCase{"a branch's children", {}, 0, 100, 0, 0},
        KeyCase{"neighbours one apart", {g, 2 * g, 2 * g + 1, 3 * g, 4 * g}, 2, 1, 1, 3},
        KeyCase{"equal keys (broken data)", {g, 5, 5, 5 * g}, 2, 1, 1, 3},
        KeyCase{"near the limit", {kKeyLimit - 2, kKeyLimit - 1}, 2, 1, 0, 2},
        KeyCase{"one key into a gap of 50", {g, g + 50, 3 * g}, 1, 1, 1, 1},
        KeyCase{"three keys into a gap of 50", {g, g + 50, 3 * g}, 1, 3, 1, 1},
        KeyCase{"a hundred keys into a gap of 50", {g, g + 50, 3 * g, 4 * g}, 1, 100, 0, 2},
        KeyCase{"keys below zero (broken data)", {-5, -4}, 1, 1, 0, 2}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// Thirty-two inserts at one spot fit before a respacing, and the respacing then keys a few
// neighbours, not all the siblings.
TEST(SiblingKeysRepeated, InsertsAtOneSpotRespaceRarelyAndLocally) {
    std::vector<std::int64_t> keys;
    for (int k = 1; k <= 1000; ++k) keys.push_back(k * kKeyGap);
    int respacings = 0, widest = 0;
    for (int insert = 0; insert < 200; ++insert) {
        const store::KeyedRun run = store::keyRun(keys, 500, 1);
        if (run.first != run.last) {
            ++respacings;
            widest = std::max(widest, run.last - run.first);
        }
        keys.erase(keys.begin() + run.first, keys.begin() + run.last);
        keys.insert(keys.begin() + run.first, run.keys.begin(), run.keys.end());
        ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end())) << insert;
        ASSERT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << insert;
    }
    EXPECT_LE(respacings, 200 / 16);
    EXPECT_LT(widest, 1000);
}

}  // namespace
}  // namespace tavrine
