#include "store/SmallValues.h"

#include <cstring>

namespace tavrine::store {
namespace {

// Each value is a tag byte and what the tag needs: a string its length and bytes, an integer its
// zigzag varint, a real its 8 bytes, a logical nothing more.
enum Tag : char { kText = 0, kInteger = 1, kReal = 2, kFalse = 3, kTrue = 4 };

// Writes `n` at `out` and returns the bytes written.
std::size_t putVarint(char* out, std::uint64_t n) {
    std::size_t size = 0;
    while (n >= 0x80) {
        out[size++] = static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    out[size++] = static_cast<char>(n);
    return size;
}

std::uint64_t zigzag(std::int64_t n) {
    return (static_cast<std::uint64_t>(n) << 1) ^ static_cast<std::uint64_t>(n >> 63);
}

std::uint64_t takeVarint(const char*& p) {
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*p++);
        n |= std::uint64_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return n;
    }
}

// The most a value's tag and length or number take before its text.
constexpr std::size_t kMaxHead = 1 + 10;

// Writes the head of `value` (its tag and the length of a text, a number, a real's bytes) into
// `head` and returns its size; a text's bytes follow it.
std::size_t encodeHead(const FieldValue& value, char* head) {
    if (const auto* s = std::get_if<std::string>(&value)) {
        head[0] = kText;
        return 1 + putVarint(head + 1, s->size());
    }
    if (const auto* n = std::get_if<std::int64_t>(&value)) {
        head[0] = kInteger;
        return 1 + putVarint(head + 1, zigzag(*n));
    }
    if (const auto* d = std::get_if<double>(&value)) {
        head[0] = kReal;
        std::memcpy(head + 1, d, sizeof *d);
        return 1 + sizeof *d;
    }
    head[0] = std::get<bool>(value) ? kTrue : kFalse;
    return 1;
}

std::string_view textOf(const FieldValue& value) {
    const auto* s = std::get_if<std::string>(&value);
    return s ? std::string_view(*s) : std::string_view();
}

// Reads the value at `p` and steps past it.
FieldValue take(const char*& p) {
    switch (*p++) {
        case kText: {
            const auto size = static_cast<std::size_t>(takeVarint(p));
            std::string text(p, size);
            p += size;
            return text;
        }
        case kInteger: {
            const std::uint64_t z = takeVarint(p);
            return static_cast<std::int64_t>((z >> 1) ^ (~(z & 1) + 1));
        }
        case kReal: {
            double d;
            std::memcpy(&d, p, sizeof d);
            p += sizeof d;
            return d;
        }
        default:
            return p[-1] == kTrue;
    }
}

void skip(const char*& p) {
    if (*p == kText) {
        ++p;
        p += takeVarint(p);
    } else if (*p == kInteger) {
        ++p;
        takeVarint(p);
    } else {
        p += *p == kReal ? 1 + sizeof(double) : 1;
    }
}

}  // namespace

SmallValues::SmallValues(const SmallValues& other) : m_count(other.m_count) {
    assign(other.bytes());
}

SmallValues::SmallValues(SmallValues&& other) noexcept
    : m_count(other.m_count), m_inlineSize(other.m_inlineSize) {
    std::memcpy(m_bytes, other.m_bytes, kInline);
    other.m_count = 0;
    other.m_inlineSize = 0;
}

SmallValues& SmallValues::operator=(SmallValues other) noexcept {
    std::swap(m_count, other.m_count);
    std::swap(m_inlineSize, other.m_inlineSize);
    char bytes[kInline];
    std::memcpy(bytes, m_bytes, kInline);
    std::memcpy(m_bytes, other.m_bytes, kInline);
    std::memcpy(other.m_bytes, bytes, kInline);
    return *this;
}

SmallValues::~SmallValues() {
    freeHeap();
}

std::string_view SmallValues::bytes() const {
    if (m_inlineSize != kOnHeap) return {m_bytes, m_inlineSize};
    const char* heap;
    std::uint32_t size;
    std::memcpy(&heap, m_bytes, sizeof heap);
    std::memcpy(&size, m_bytes + sizeof heap, sizeof size);
    return {heap, size};
}

void SmallValues::freeHeap() {
    if (m_inlineSize != kOnHeap) return;
    delete[] bytes().data();
    m_inlineSize = 0;
}

void SmallValues::assign(std::string_view encoded) {
    if (encoded.size() <= kInline) {
        // `encoded` may lie in the heap block about to be freed.
        char copy[kInline];
        std::memcpy(copy, encoded.data(), encoded.size());
        freeHeap();
        std::memcpy(m_bytes, copy, encoded.size());
        m_inlineSize = static_cast<std::uint8_t>(encoded.size());
        return;
    }
    char* heap = new char[encoded.size()];
    std::memcpy(heap, encoded.data(), encoded.size());
    freeHeap();
    const auto size = static_cast<std::uint32_t>(encoded.size());
    std::memcpy(m_bytes, &heap, sizeof heap);
    std::memcpy(m_bytes + sizeof heap, &size, sizeof size);
    m_inlineSize = kOnHeap;
}

FieldValue SmallValues::get(int slot) const {
    const char* p = bytes().data();
    for (int k = 0; k < slot; ++k) skip(p);
    return take(p);
}

void SmallValues::set(int slot, const FieldValue& value) {
    const std::string_view all = bytes();
    const char* p = all.data();
    for (int k = 0; k < slot; ++k) skip(p);
    const char* end = p;
    skip(end);
    char head[kMaxHead];
    std::string changed(all.data(), p);
    changed.append(head, encodeHead(value, head));
    changed += textOf(value);
    changed.append(end, all.data() + all.size());
    assign(changed);
}

void SmallValues::push_back(const FieldValue& value) {
    char head[kMaxHead];
    append(head, encodeHead(value, head), textOf(value));
}

void SmallValues::appendInteger(std::int64_t value) {
    char head[kMaxHead] = {kInteger};
    append(head, 1 + putVarint(head + 1, zigzag(value)), {});
}

void SmallValues::appendLogical(bool value) {
    const char head = value ? kTrue : kFalse;
    append(&head, 1, {});
}

void SmallValues::appendText(std::string_view text) {
    char head[kMaxHead] = {kText};
    append(head, 1 + putVarint(head + 1, text.size()), text);
}

// Appends without a copy of the bytes so far while they fit inside: what a load does for every
// record.
void SmallValues::append(const char* head, std::size_t headSize, std::string_view text) {
    const std::size_t size = bytes().size();
    if (m_inlineSize != kOnHeap && size + headSize + text.size() <= kInline) {
        std::memcpy(m_bytes + size, head, headSize);
        // A number has no text, and its empty view no address that memcpy may be given.
        if (!text.empty()) std::memcpy(m_bytes + size + headSize, text.data(), text.size());
        m_inlineSize = static_cast<std::uint8_t>(size + headSize + text.size());
    } else {
        std::string grown(bytes());
        grown.append(head, headSize);
        grown += text;
        assign(grown);
    }
    ++m_count;
}

}  // namespace tavrine::store
