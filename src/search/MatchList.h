#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrine::search {

// The matches of one run over one subject. The subject is kept in UTF-8 (the engine's form) and
// each match as offsets into it, so a run over a long text stores no copies of match texts;
// a text is narrowed back to GBK only when it is asked for.
class MatchList {
  public:
    MatchList() = default;
    // An empty list over `utf8Subject` for a pattern with `groupCount` capture groups.
    MatchList(std::string utf8Subject, int groupCount);

    // Appends one match from an engine's offset vector: start and end of the whole match, then
    // of each group in order; an unset group is marked by offsets beyond the subject.
    void add(const std::size_t* offsets);

    // Number of matches held.
    int count() const;

    // Number of capture groups of the pattern that produced the list.
    int groupCount() const;

    // The UTF-8 subject the offsets refer to.
    const std::string& subject() const;

    // Group `group` (0 is the whole match) of match `index` (both counted from 0) as a view into
    // the subject; empty when either is out of range or the group took no part in the match.
    std::string_view span(int index, int group) const;

    // The same as `span`, narrowed to GBK.
    std::string text(int index, int group) const;

    // Where match `index` (from 0) begins, as a byte index into the GBK text the subject was
    // widened from; npos when there is no such match.
    std::size_t gbkStart(int index) const;

  private:
    std::string m_subject;
    int m_groupCount = 0;
    std::vector<std::size_t> m_offsets;  // 2 * (m_groupCount + 1) per match
};

}  // namespace tavrine::search
