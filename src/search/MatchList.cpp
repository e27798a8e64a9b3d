/*
 * Stores the matches of a run as one flat array of start and end offsets into a UTF-8 subject, and
 * cuts texts out of it on request.
 */
#include "search/MatchList.h"

#include "text/Gbk.h"

namespace tavrine::search {

MatchList::MatchList(std::string utf8Subject, int groupCount)
    : m_subject(std::move(utf8Subject)), m_groupCount(groupCount) {}

void MatchList::add(const std::size_t* offsets) {
    // Copies the offsets, so the engine may reuse its vector for the next match. With 2 groups, 6
    // numbers are appended.
    m_offsets.insert(m_offsets.end(), offsets, offsets + 2 * (m_groupCount + 1));
}

int MatchList::count() const {
    return static_cast<int>(m_offsets.size() / (2 * (m_groupCount + 1)));
}

int MatchList::groupCount() const {
    return m_groupCount;
}

const std::string& MatchList::subject() const {
    return m_subject;
}

std::string_view MatchList::span(int index, int group) const {
    if (index < 0 || index >= count() || group < 0 || group > m_groupCount) return {};
    // With 2 groups, match 1 and group 2 give (1 * 3 + 2) * 2 = 10.
    const std::size_t at = static_cast<std::size_t>(index * (m_groupCount + 1) + group) * 2;
    const std::size_t start = m_offsets[at];
    const std::size_t end = m_offsets[at + 1];
    // Unset groups carry the engine's "unset" marker; a start past the end can come from \K
    // inside a lookahead. Neither names a text.
    if (start > end || end > m_subject.size()) return {};
    // An empty match still points into the subject, so PatternEngine can derive its position from
    // data().
    return std::string_view(m_subject).substr(start, end - start);
}

std::string MatchList::text(int index, int group) const {
    return text::utf8ToGbk(span(index, group));
}

std::size_t MatchList::gbkStart(int index) const {
    if (index < 0 || index >= count()) return std::string_view::npos;
    const std::size_t start = m_offsets[static_cast<std::size_t>(index * (m_groupCount + 1)) * 2];
    // Byte counts differ between the encodings: after one Chinese character, UTF-8 offset 3
    // becomes GBK offset 2.
    return text::utf8ToGbk(std::string_view(m_subject).substr(0, start)).size();
}

}  // namespace tavrine::search
