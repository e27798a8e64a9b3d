#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "search/MatchList.h"
#include "search/PatternError.h"
#include "search/TimeBudget.h"

namespace tavrine::search {

// The three switches of a pattern, with the meanings of the script-style regular expressions:
// letter case ignored; ^ and $ at every carriage return and line feed; every match instead of
// the first.
struct PatternOptions {
    bool ignoreCase = false;
    bool multiLine = false;
    bool global = false;
};

// One compiled pattern with the match data, limits and stack its runs reuse. Built on PCRE2 in
// UTF mode: texts come in as GBK and are widened to UTF-8, so a period stands for one character;
// patterns are translated from the script syntax first (translatePattern).
class PatternEngine {
  public:
    // A new engine for `pattern` (GBK). A pattern that does not compile, or cannot run under a
    // time budget, still gives an engine, one whose runs all fail. Null only when PCRE2 cannot
    // allocate its match context.
    static std::shared_ptr<PatternEngine> make(std::string_view pattern, PatternOptions options);

    ~PatternEngine();
    PatternEngine(const PatternEngine&) = delete;
    PatternEngine& operator=(const PatternEngine&) = delete;

    // The pattern text as given to `make`, also when it did not compile.
    const std::string& pattern() const;

    // Why the pattern did not compile; nothing when it did.
    const std::optional<PatternError>& error() const;

    // The first match in `subject` (GBK), or every match when global, found within what is left
    // of `budget`. Nothing on failure: a pattern that did not compile, a run stopped by the
    // backtracking limits, or a budget that is spent (before or during the run).
    std::optional<MatchList> execute(std::string_view subject, TimeBudget& budget);

    // `source` with the first (every, when global) match replaced by `replacement`, in which
    // $$, $&, $`, $' and $1 to $99 stand for what they stand for in script regexps. Nothing on
    // failure, as `execute`.
    std::optional<std::string> replace(std::string_view source, std::string_view replacement,
                                       TimeBudget& budget);

  private:
    // The callout, at every start position of the pattern, that ends a run whose budget is spent.
    static int checkBudget(pcre2_callout_block* block, void* budget);

    PatternEngine(std::string_view pattern, PatternOptions options);
    void compile(PatternOptions options);
    std::size_t nextStart(const std::string& subject) const;

    std::string m_pattern;
    std::optional<PatternError> m_error;
    bool m_global = false;
    int m_groupCount = 0;
    pcre2_code* m_code = nullptr;
    pcre2_match_data* m_matchData = nullptr;
    pcre2_match_context* m_context = nullptr;
    pcre2_jit_stack* m_jitStack = nullptr;
};

}  // namespace tavrine::search
