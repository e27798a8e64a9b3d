#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "search/PatternError.h"
#include "search/TimeBudget.h"

namespace tavrine::search {

class PatternEngine;
class MatchList;

// The system's regular-expression matcher: script-style pattern syntax with the options
// "IgnoreCase", "Multiline" and "Global", over GBK texts matched character by character. It keeps
// the matches of its last run; matches and capture groups are counted from 1. Nothing here
// raises: a failed step gives the empty text or 0, so a pattern that does not compile, or a run
// stopped by the backtracking limits or its time budget, simply matches nothing.
class PatternMatcher {
  public:
    // An empty matcher: no engine, no matches, a match count of 0.
    PatternMatcher();
    ~PatternMatcher();
    PatternMatcher(const PatternMatcher&);
    PatternMatcher& operator=(const PatternMatcher&);

    // Releases the engine, then the matches; the matcher is empty again afterwards.
    void destroy();

    // A new matcher sharing this one's engine and matches, with the same match count.
    PatternMatcher copy() const;

    // Starts over with a fresh engine for `pattern` (GBK) and the three options; the match count
    // becomes 0. False only when no engine can be made, and then the match count is kept.
    // A pattern that does not compile still returns true: it will match nothing.
    bool create(std::string_view pattern, bool ignoreCase = true, bool multiLine = true,
                bool global = true);

    // The pattern given to the last `create`; empty without an engine.
    std::string getPattern() const;

    // Why the pattern of the last `create` does not compile, and where; nothing when it
    // compiles or there is no engine.
    std::optional<PatternError> getPatternError() const;

    // `source` with the first (every, when global) match replaced by `replacement`, where $$, $&,
    // $`, $' and $1 to $99 are expanded. Empty without an engine or when the run fails, also
    // when it takes more than kLoneRunTime. The matches of the last `execute` are kept.
    std::string replace(std::string_view source, std::string_view replacement) const;

    // Runs the pattern over `subject` (GBK), replacing the kept matches, and returns the number
    // of matches: at most 1 unless global; 0 without an engine or when the run fails, also when
    // it takes more than kLoneRunTime.
    int execute(std::string_view subject);

    // The same within what is left of `budget`, which a caller shares between several runs;
    // 0 also when the budget is spent before or during this run.
    int execute(std::string_view subject, TimeBudget& budget);

    // The time one `execute` or `replace` may take when no budget is given.
    static constexpr std::chrono::milliseconds kLoneRunTime{1000};

    // The count the last `execute` returned (0 after `create`), without running anything.
    int getMatchCount() const;

    // The text of match `matchNo` (from 1), in GBK; empty when there is no such match.
    std::string getMatchText(int matchNo) const;

    // The byte position (from 0) in the GBK subject at which match `matchNo` (from 1) begins; −1
    // when there is no such match.
    long long getMatchFirstIndex(int matchNo) const;

    // The text of capture group `groupNo` (from 1, numbered by opening parentheses) of match
    // `matchNo` (from 1); empty when the group took no part in the match or either is out of range.
    std::string getSubMatchText(int matchNo, int groupNo) const;

    // The number of capture groups of the pattern; 0 when the last `execute` found nothing.
    int getSubMatchCount() const;

  private:
    std::shared_ptr<PatternEngine> m_engine;
    std::shared_ptr<const MatchList> m_matches;
    int m_matchCount = 0;
};

}  // namespace tavrine::search
