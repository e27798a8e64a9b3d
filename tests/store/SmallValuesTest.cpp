/*
 * Round-trip and overwrite tests for store::SmallValues: rows go in through push_back, come back
 * out through operator[], and are compared with the plain vector they were built from.
 */
#include "store/SmallValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tavrine {
namespace {

using Values = std::vector<store::FieldValue>;

store::SmallValues packed(const Values& values) {
    store::SmallValues out;
    for (const store::FieldValue& v : values) out.push_back(v);
    return out;
}

// Reads by index up to size(), so a lost or extra value shows up as a vector of another length.
Values unpacked(const store::SmallValues& values) {
    Values out;
    for (int slot = 0; slot < values.size(); ++slot) out.push_back(values[slot]);
    return out;
}

// Short rows stay inside the object, long ones go to the heap; both read back as written.
TEST(SmallValues, KeepEveryValueOfEveryType) {
    // The explicit length 6 keeps the zero byte inside the last string; built from the literal
    // alone, it would stop after four bytes.
    const Values cases[] = {
        {},
        {std::string("item12"), std::int64_t{3}, std::int64_t{1}, false},
        {std::string(), std::int64_t{-1}, true},
        {std::string(100, 'n'), std::int64_t{std::numeric_limits<std::int32_t>::min()}, 2.5, true},
        {std::int64_t{std::numeric_limits<std::int64_t>::max()}, std::int64_t{std::numeric_limits<std::int64_t>::min()},
         -0.0, std::string("\xB4\xFA\xC2\xEB\x00\xFF", 6)},
    };
    for (const Values& c : cases) {
        const store::SmallValues values = packed(c);
        EXPECT_EQ(unpacked(values), c);
        const store::SmallValues copy = values;
        EXPECT_EQ(unpacked(copy), c);
        store::SmallValues moved = std::move(copy);
        EXPECT_EQ(unpacked(moved), c);
    }
}

// A write changes its slot alone, however its size changes, across the inline limit too.
TEST(SmallValues, AWriteChangesOneSlot) {
    store::SmallValues values = packed({std::string("a"), std::int64_t{5}, true});
    // Slot 0 grows from 1 to 60 characters while slots 1 and 2 hold values, which must still read
    // back as 5 and true.
    values[0] = std::string(60, 'x');
    EXPECT_EQ(unpacked(values), (Values{std::string(60, 'x'), std::int64_t{5}, true}));
    values[1] = std::int64_t{-123456789};
    values[2] = false;
    // Compares slots directly, without unpacking the row first.
    EXPECT_TRUE(values[1] == store::FieldValue(std::int64_t{-123456789}));
    EXPECT_FALSE(values[2] == store::FieldValue(true));
    values[0] = std::string("b");
    EXPECT_EQ(unpacked(values), (Values{std::string("b"), std::int64_t{-123456789}, false}));
    // The target already holds one value, so assignment must replace it; the later write to values
    // must not reach other, which still reads "b".
    store::SmallValues other = packed({std::int64_t{1}});
    other = values;
    values[0] = std::string("c");
    EXPECT_EQ(other[0], store::FieldValue(std::string("b")));
}

}  // namespace
}  // namespace tavrine
