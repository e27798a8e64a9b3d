/*
 * Holds a pattern engine and the matches of its last run behind shared pointers, and turns each
 * missing engine, failed run or absent match into an empty text, 0 or -1. `create` must come
 * first; `execute` then stores a match list that the getters read without running the pattern
 * again, while `replace` leaves that list alone.
 */
#include "search/PatternMatcher.h"

#include "search/PatternEngine.h"

namespace tavrine::search {

PatternMatcher::PatternMatcher() = default;
PatternMatcher::~PatternMatcher() = default;
PatternMatcher::PatternMatcher(const PatternMatcher&) = default;
PatternMatcher& PatternMatcher::operator=(const PatternMatcher&) = default;

void PatternMatcher::destroy() {
    m_engine.reset();
    m_matches.reset();
    m_matchCount = 0;
}

PatternMatcher PatternMatcher::copy() const {
    // Only the pointers and the count are copied. A later `execute` on either matcher installs a
    // new list, so the other keeps its matches.
    return *this;
}

bool PatternMatcher::create(std::string_view pattern, bool ignoreCase, bool multiLine,
                            bool global) {
    m_matches.reset();
    m_engine = PatternEngine::make(pattern, {ignoreCase, multiLine, global});
    if (!m_engine) return false;
    // Reached only with an engine, so a failed `create` leaves the old count beside an empty
    // `m_matches`.
    m_matchCount = 0;
    return true;
}

std::string PatternMatcher::getPattern() const {
    return m_engine ? m_engine->pattern() : std::string();
}

std::optional<PatternError> PatternMatcher::getPatternError() const {
    return m_engine ? m_engine->error() : std::nullopt;
}

std::string PatternMatcher::replace(std::string_view source, std::string_view replacement) const {
    if (!m_engine) return {};
    TimeBudget budget(kLoneRunTime);
    // A failed run and a replacement that leaves no text both come back as the empty string.
    return m_engine->replace(source, replacement, budget).value_or(std::string());
}

int PatternMatcher::execute(std::string_view subject) {
    TimeBudget budget(kLoneRunTime);
    return execute(subject, budget);
}

int PatternMatcher::execute(std::string_view subject, TimeBudget& budget) {
    // Cleared before the run, so that a failure cannot leave the matches of an earlier subject
    // readable.
    m_matches.reset();
    m_matchCount = 0;
    if (!m_engine) return 0;
    std::optional<MatchList> list = m_engine->execute(subject, budget);
    if (!list) return 0;
    // The count is read before the list is moved from.
    m_matchCount = list->count();
    m_matches = std::make_shared<const MatchList>(std::move(*list));
    return m_matchCount;
}

int PatternMatcher::getMatchCount() const {
    return m_matchCount;
}

std::string PatternMatcher::getMatchText(int matchNo) const {
    return m_matches ? m_matches->text(matchNo - 1, 0) : std::string();
}

long long PatternMatcher::getMatchFirstIndex(int matchNo) const {
    const std::size_t start = m_matches ? m_matches->gbkStart(matchNo - 1) : std::string_view::npos;
    return start == std::string_view::npos ? -1 : static_cast<long long>(start);
}

std::string PatternMatcher::getSubMatchText(int matchNo, int groupNo) const {
    // Group 0 would be the whole match; groups here start at 1.
    if (!m_matches || groupNo < 1) return {};
    // Only the match number shifts, as group 0 is the whole match: match 2, group 1 is read as
    // `text(1, 1)`.
    return m_matches->text(matchNo - 1, groupNo);
}

int PatternMatcher::getSubMatchCount() const {
    // The count alone is not enough, since after a failed `create` it can be above 0 with no list
    // to ask.
    return m_matchCount > 0 && m_matches ? m_matches->groupCount() : 0;
}

}  // namespace tavrine::search
