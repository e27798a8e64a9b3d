#pragma once

#include <cstdint>
#include <span>

// The GB18030 mapping as data (Gb18030Tables.cpp, written by scripts/gen-gb18030-tables.py).
// Bytes 0x00 to 0x7F are themselves; 0x80 and 0xFF alone are no character.
namespace tavrine::text::gb18030 {

// A two-byte code is a lead byte 0x81 to 0xFE and a second byte 0x40 to 0xFE but 0x7F.
inline constexpr int kLeadCount = 0xFE - 0x81 + 1;
inline constexpr int kTrailCount = 0xFE - 0x40;

// The code point of each two-byte code, by (lead - 0x81) * kTrailCount + the second byte's place
// among the 190; 0 where the code is no character.
extern const std::uint32_t kTwoByteCodePoints[kLeadCount * kTrailCount];

// A four-byte code (lead, digit, lead, digit) has the linear index
// (((b0 - 0x81) * 10 + b1 - 0x30) * 126 + b2 - 0x81) * 10 + b3 - 0x30. Each range maps `count`
// consecutive indices to consecutive code points; an index in no range is no character.
struct FourByteRange {
    std::uint32_t firstIndex;
    std::uint32_t firstCodePoint;
    std::uint32_t count;
};

// Sorted by index, not overlapping.
extern const std::span<const FourByteRange> kFourByteRanges;

}  // namespace tavrine::text::gb18030
