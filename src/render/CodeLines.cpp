// Code lines: statements, comment lines and flow-control lines in the code table, blank lines,
// and the version and support-library lines that produce no row of their own.
//
// Where the colours go is the line classifier's decision, shared with the text page; this file
// writes a line's marks as font tags between its bytes, with the escapes and the non-breaking
// blanks. That gives the page that marking the line with marker texts and replacing
// them afterwards would give, without rescanning the line for every text constant, and without
// mistaking text in the code that happens to spell a marker for one.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#include "render/CodeViewRenderer.h"
#include "render/PageTexts.h"

namespace tavrine::render {
namespace {

// How a byte of code appears in a row: as itself, or a blank or an angle bracket as its entity.
// Every entry has room for eight bytes, so that writing one is a single copy of fixed size.
struct ShownByte {
    char text[8];
    std::size_t length;
};
constexpr std::size_t kLongestShownByte = 6;  // "&nbsp;"

const std::array<ShownByte, 256>& shownBytes() {
    static const std::array<ShownByte, 256> table = [] {
        const PageTexts& p = pageTexts();
        std::array<ShownByte, 256> bytes{};
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            bytes[b].text[0] = static_cast<char>(b);
            bytes[b].length = 1;
        }
        // None of these bytes is ever part of a longer character.
        for (const auto& [c, entity] : {std::pair{' ', &p.nbsp}, std::pair{'<', &p.lessThan},
                                        std::pair{'>', &p.greaterThan}}) {
            ShownByte& shown = bytes[static_cast<unsigned char>(c)];
            entity->copy(shown.text, kLongestShownByte);
            shown.length = entity->size();
        }
        return bytes;
    }();
    return table;
}

// A font tag as a row writes it, with room for 32 bytes so that writing one is a single copy of
// fixed size; the longest tag has 20.
struct FontTag {
    char text[32];
    std::size_t length;
};

FontTag fontTag(const std::string& text) {
    FontTag tag{};
    tag.length = text.copy(tag.text, sizeof tag.text);
    return tag;
}

// The tags that begin each colour and the tag that ends one, as the page writes them.
struct FontTags {
    std::array<FontTag, kColourCount> openings;
    FontTag end;
};

const FontTags& fontTags() {
    static const FontTags tags = [] {
        FontTags t{};
        for (int c = 0; c < kColourCount; ++c) {
            const std::string_view code = colourCode(static_cast<Colour>(c));
            t.openings[static_cast<std::size_t>(c)] =
                fontTag("<font color=" + std::string(code) + ">");
        }
        t.end = fontTag(pageTexts().fontEnd);
        return t;
    }();
    return tags;
}

// The high bit of each byte of `chunk` below 0x40, as the blank and the angle brackets are (text
// in Chinese characters has none), and maybe of bytes above such a byte: nonzero exactly when one
// is there.
constexpr std::uint64_t bytesBelow40(std::uint64_t chunk) {
    constexpr std::uint64_t kOnes = 0x0101010101010101;
    return (chunk - kOnes * 0x40) & ~chunk & (kOnes << 7);
}

std::uint64_t chunkAt(std::string_view line, std::size_t i) {
    std::uint64_t chunk;
    std::memcpy(&chunk, line.data() + i, sizeof chunk);
    return chunk;
}

// The end of the run from byte `from` on, in whole chunks of eight before `to`, whose bytes are
// all shown as they stand. Four chunks are tested at a time while the run lasts.
std::size_t safeRunEnd(std::string_view line, std::size_t from, std::size_t to) {
    constexpr std::size_t kChunk = sizeof(std::uint64_t);
    std::size_t end = from;
    while (to - end >= 4 * kChunk &&
           (bytesBelow40(chunkAt(line, end)) | bytesBelow40(chunkAt(line, end + kChunk)) |
            bytesBelow40(chunkAt(line, end + 2 * kChunk)) |
            bytesBelow40(chunkAt(line, end + 3 * kChunk))) == 0)
        end += 4 * kChunk;
    while (to - end >= kChunk && bytesBelow40(chunkAt(line, end)) == 0) end += kChunk;
    return end;
}

// Writes one code row into the body. The many small pieces (an entity per blank, the font tags)
// are gathered in a buffer and appended together, at the latest when the writer goes; a long run
// of bytes shown as they stand goes into the body directly.
class RowWriter {
  public:
    explicit RowWriter(std::string& body) : m_body(body), m_shown(shownBytes()) {}
    ~RowWriter() { flush(); }
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Bytes [from, to) of line as the row shows them.
    void shown(std::string_view line, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to;) {
            const std::size_t safe = safeRunEnd(line, i, to);
            if (safe - i >= kLongRun) {
                flush();
                m_body.append(line.data() + i, safe - i);
            } else if (safe > i) {
                append(line.data() + i, safe - i);
            }
            i = safe;
            makeRoom(kChunk * sizeof(ShownByte::text));
            for (const std::size_t last = std::min(i + kChunk, to); i < last; ++i) {
                const ShownByte& b = m_shown[static_cast<unsigned char>(line[i])];
                std::memcpy(m_end, b.text, sizeof b.text);
                m_end += b.length;
            }
        }
    }

    void text(const std::string& piece) { append(piece.data(), piece.size()); }

    void tag(const FontTag& tag) {
        makeRoom(sizeof tag.text);
        std::memcpy(m_end, tag.text, sizeof tag.text);
        m_end += tag.length;
    }

  private:
    static constexpr std::size_t kChunk = sizeof(std::uint64_t);
    static constexpr std::size_t kLongRun = 256;
    static constexpr std::size_t kBufferSize = 4096;  // holds a long run and more

    void append(const char* data, std::size_t size) {
        if (size > kBufferSize) {
            flush();
            m_body.append(data, size);
            return;
        }
        makeRoom(size);
        std::memcpy(m_end, data, size);
        m_end += size;
    }

    void makeRoom(std::size_t size) {
        if (static_cast<std::size_t>(m_buffer + kBufferSize - m_end) < size) flush();
    }

    void flush() {
        m_body.append(m_buffer, static_cast<std::size_t>(m_end - m_buffer));
        m_end = m_buffer;
    }

    std::string& m_body;
    const std::array<ShownByte, 256>& m_shown;
    char m_buffer[kBufferSize];
    char* m_end = m_buffer;
};

}  // namespace

void CodeViewRenderer::addCodeLine(std::string_view line, LineKind kind) {
    if (m_options.declarationsOnly || kind == LineKind::Version) return;
    if (kind == LineKind::SupportLibrary) {
        addSupportLibrary(line);
        return;
    }
    const PageTexts& p = pageTexts();
    if (!m_state.codeTableOpen) {
        if (!m_state.subroutineOpen) {
            m_fatalError = true;  // code before the first subroutine
            return;
        }
        m_body.append(p.tableEnd).append(p.codeTableOpening);
        m_state.codeTableOpen = true;
    }
    // A dotted line that holds no flow-control keyword is a declaration this view cannot place.
    if (kind == LineKind::UnknownDeclaration) {
        m_fatalError = true;
        return;
    }
    m_classifier.markColours(line, kind, m_marks);
    appendCodeRow(line);
}

void CodeViewRenderer::addBlankLine() {
    if (m_options.declarationsOnly) return;
    const PageTexts& p = pageTexts();
    if (m_state.codeTableOpen) m_body += p.blankRow;
    if (m_state.localsOpen) {
        m_body.append(p.tableEnd).append(p.gapAfterLocals);
        m_state.localsOpen = false;
    }
}

void CodeViewRenderer::appendCodeRow(std::string_view line) {
    const PageTexts& p = pageTexts();
    const FontTags& tags = fontTags();
    RowWriter row(m_body);
    row.text(p.codeRowStart);
    std::size_t done = 0;  // the bytes of the line written so far
    for (const ColourMark& mark : m_marks) {
        row.shown(line, done, mark.at);
        done = mark.at;
        if (!mark.begins) {
            row.tag(tags.end);
            continue;
        }
        row.tag(tags.openings[static_cast<std::size_t>(mark.colour)]);
        if (mark.colour == Colour::FlowKeyword) ++done;  // the page shows a keyword without its dot
    }
    row.shown(line, done, line.size());
    row.text(p.codeRowEnd);
}

}  // namespace tavrine::render
