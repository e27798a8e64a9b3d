#include "search/PatternEngine.h"

#include <algorithm>
#include <utility>

#include "search/PatternSyntax.h"
#include "text/Gbk.h"

namespace tavrine::search {
namespace {

// Limits that stop a pattern which backtracks without end at one start position: PCRE2 gives
// up with an error, which the callers treat as "no match". The time budget of the caller bounds
// all start positions and runs together.
constexpr uint32_t kMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 250'000;
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 8 * 1024 * 1024;

// Script-regexp behaviour on PCRE2, for a pattern already translated (translatePattern): an
// unset group's back reference matches empty, [] and [^] are allowed, $ only at the very end
// (multi-line anchors are translated into lookarounds).
uint32_t compileOptions(PatternOptions options) {
    uint32_t flags =
        PCRE2_UTF | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_DOLLAR_ENDONLY;
    if (options.ignoreCase) flags |= PCRE2_CASELESS;
    return flags;
}

// What the engine said when it refused a pattern: its error code and the offset in the pattern
// at which it found the fault.
struct CompileFault {
    int code = 0;
    PCRE2_SIZE offset = 0;
};

pcre2_code* compileUtf8(const std::string& pattern, PatternOptions options, CompileFault& fault) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (context == nullptr) {
        fault = {PCRE2_ERROR_HEAP_FAILED, 0};
        return nullptr;
    }
    // Lines end at a line feed for ".", as in script regexps: it matches a carriage return.
    pcre2_set_newline(context, PCRE2_NEWLINE_LF);
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     compileOptions(options), &fault.code, &fault.offset, context);
    pcre2_compile_context_free(context);
    return code;
}

// The faults that a pattern typed into the find window meets most, in the program's words; the
// engine's own words for the rest.
std::string faultReason(int code) {
    static const std::pair<int, const char*> kReasons[] = {
        {PCRE2_ERROR_END_BACKSLASH, "末尾的反斜杠“\\”后缺少字符"},
        {PCRE2_ERROR_QUANTIFIER_OUT_OF_ORDER, "“{}”中的次数前大后小"},
        {PCRE2_ERROR_QUANTIFIER_TOO_BIG, "“{}”中的次数太大"},
        {PCRE2_ERROR_MISSING_SQUARE_BRACKET, "缺少与“[”配对的“]”"},
        {PCRE2_ERROR_CLASS_RANGE_ORDER, "“[]”中的范围前大后小"},
        {PCRE2_ERROR_QUANTIFIER_INVALID, "重复符号前没有可重复的内容"},
        {PCRE2_ERROR_MISSING_CLOSING_PARENTHESIS, "缺少与“(”配对的“)”"},
        {PCRE2_ERROR_UNMATCHED_CLOSING_PARENTHESIS, "多出没有配对的“)”"},
        {PCRE2_ERROR_BAD_SUBPATTERN_REFERENCE, "引用了不存在的分组"},
        {PCRE2_ERROR_LOOKBEHIND_NOT_FIXED_LENGTH, "向后断言的长度不固定"},
    };
    for (const auto& [known, reason] : kReasons)
        if (known == code) return text::utf8ToGbk(reason);
    PCRE2_UCHAR message[256];
    if (pcre2_get_error_message(code, message, sizeof message) < 0) return std::to_string(code);
    return text::utf8ToGbk(reinterpret_cast<const char*>(message));
}

bool isUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The fault at byte `offset` of the UTF-8 pattern `utf8`, counted in characters from 1.
PatternError faultAt(int code, std::size_t offset, std::string_view utf8) {
    while (offset > 0 && offset < utf8.size() && isUtf8Continuation(utf8[offset])) --offset;
    const auto before =
        std::count_if(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char c) { return !isUtf8Continuation(c); });
    return {faultReason(code), static_cast<int>(before) + 1, offset >= utf8.size()};
}

// The group that the digits at the start of `text` refer to, with the number of digits used:
// two digits when they name a group, else one, else none (a zero length).
std::pair<int, std::size_t> groupReference(std::string_view text, int groupCount) {
    auto digitAt = [&](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9' ? text[at] - '0' : -1;
    };
    const int first = digitAt(0);
    const int second = digitAt(1);
    if (first >= 0 && second >= 0 && first * 10 + second >= 1 && first * 10 + second <= groupCount)
        return {first * 10 + second, 2};
    if (first >= 1 && first <= groupCount) return {first, 1};
    return {0, 0};
}

// Appends what the "$" at `at` in `replacement` stands for in match `index` and returns the
// number of bytes it took; a "$" that starts no token stands for itself.
std::size_t appendToken(std::string& out, std::string_view replacement, std::size_t at,
                        const MatchList& list, int index) {
    const std::string_view subject = list.subject();
    const std::string_view match = list.span(index, 0);
    const auto matchStart = static_cast<std::size_t>(match.data() - subject.data());
    const std::string_view rest = replacement.substr(at + 1);
    switch (rest.empty() ? '\0' : rest.front()) {
        case '$':
            out += '$';
            return 2;
        case '&':
            out += match;
            return 2;
        case '`':
            out += subject.substr(0, matchStart);
            return 2;
        case '\'':
            out += subject.substr(matchStart + match.size());
            return 2;
        default:
            break;
    }
    const auto [group, digits] = groupReference(rest, list.groupCount());
    if (digits == 0) {
        out += '$';
        return 1;
    }
    out += list.span(index, group);
    return 1 + digits;
}

// Appends the expansion of `replacement` for match `index`.
void appendExpansion(std::string& out, std::string_view replacement, const MatchList& list,
                     int index) {
    std::size_t at = 0;
    while (at < replacement.size()) {
        if (replacement[at] == '$') {
            at += appendToken(out, replacement, at, list, index);
        } else {
            out += replacement[at++];
        }
    }
}

}  // namespace

std::shared_ptr<PatternEngine> PatternEngine::make(std::string_view pattern,
                                                   PatternOptions options) {
    std::shared_ptr<PatternEngine> engine(new PatternEngine(pattern, options));
    if (engine->m_context == nullptr) return nullptr;
    return engine;
}

PatternEngine::PatternEngine(std::string_view pattern, PatternOptions options)
    : m_pattern(pattern), m_global(options.global), m_context(pcre2_match_context_create(nullptr)) {
    if (m_context == nullptr) return;
    pcre2_set_match_limit(m_context, kMatchLimit);
    pcre2_set_depth_limit(m_context, kDepthLimit);
    compile(options);
}

PatternEngine::~PatternEngine() {
    pcre2_jit_stack_free(m_jitStack);
    pcre2_match_data_free(m_matchData);
    pcre2_code_free(m_code);
    pcre2_match_context_free(m_context);
}

void PatternEngine::compile(PatternOptions options) {
    const std::string utf8 = text::gbkToUtf8(m_pattern);
    const TranslatedPattern translated = translatePattern(utf8, options.multiLine);
    // What runs is the pattern as one group behind a callout that keeps the time budget. The
    // plain pattern is compiled first so the wrapping cannot make a faulty pattern valid; one
    // that cannot stand inside the group (a leading (*VERB), a comment to the end) is refused
    // rather than run without a budget.
    CompileFault fault;
    pcre2_code* plain = compileUtf8(translated.text, options, fault);
    if (plain == nullptr) {
        m_error = faultAt(fault.code, translated.sourceOffset(fault.offset), utf8);
        return;
    }
    pcre2_code_free(plain);
    constexpr std::string_view kBudgetGroup = "(?C)(?:";
    m_code = compileUtf8(std::string(kBudgetGroup) + translated.text + ")", options, fault);
    if (m_code == nullptr) {
        const std::size_t inPattern = fault.offset - std::min(fault.offset, kBudgetGroup.size());
        m_error = faultAt(fault.code, translated.sourceOffset(inPattern), utf8);
        return;
    }
    m_matchData = pcre2_match_data_create_from_pattern(m_code, nullptr);
    uint32_t captures = 0;
    pcre2_pattern_info(m_code, PCRE2_INFO_CAPTURECOUNT, &captures);
    m_groupCount = static_cast<int>(captures);
    // Without JIT (not built in, or out of memory) the interpreter runs the same pattern.
    if (pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE) == 0) {
        m_jitStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
        pcre2_jit_stack_assign(m_context, nullptr, m_jitStack);
    }
}

int PatternEngine::checkBudget(pcre2_callout_block*, void* budget) {
    return static_cast<TimeBudget*>(budget)->poll() ? PCRE2_ERROR_CALLOUT : 0;
}

const std::string& PatternEngine::pattern() const {
    return m_pattern;
}

const std::optional<PatternError>& PatternEngine::error() const {
    return m_error;
}

std::optional<MatchList> PatternEngine::execute(std::string_view subject, TimeBudget& budget) {
    if (m_code == nullptr || m_matchData == nullptr || budget.spent()) return std::nullopt;
    MatchList list(text::gbkToUtf8(subject), m_groupCount);
    const TimeBudget::Run run(budget);
    pcre2_set_callout(m_context, &PatternEngine::checkBudget, &budget);
    const std::string& utf8 = list.subject();
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(utf8.data());
    // The first run checks the whole subject for valid UTF-8; later runs start at character
    // boundaries of the same subject and may skip that check.
    uint32_t flags = 0;
    std::size_t offset = 0;
    while (offset <= utf8.size()) {
        const int rc =
            pcre2_match(m_code, bytes, utf8.size(), offset, flags, m_matchData, m_context);
        if (rc == PCRE2_ERROR_NOMATCH) break;
        if (rc < 0) return std::nullopt;
        list.add(pcre2_get_ovector_pointer(m_matchData));
        if (!m_global) break;
        offset = nextStart(utf8);
        flags = PCRE2_NO_UTF_CHECK;
    }
    return list;
}

// Where the next global run starts: at the end of the last match, or one character further
// after an empty match, so the walk always moves on.
std::size_t PatternEngine::nextStart(const std::string& subject) const {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(m_matchData);
    const std::size_t end = ovector[1];
    if (end > ovector[0]) return end;
    if (end >= subject.size()) return subject.size() + 1;
    return end + utf8SequenceLength(static_cast<unsigned char>(subject[end]));
}

std::optional<std::string> PatternEngine::replace(std::string_view source,
                                                  std::string_view replacement,
                                                  TimeBudget& budget) {
    const std::optional<MatchList> list = execute(source, budget);
    if (!list) return std::nullopt;
    if (list->count() == 0) return std::string(source);
    const std::string utf8Replacement = text::gbkToUtf8(replacement);
    const std::string_view subject = list->subject();
    std::string out;
    std::size_t copied = 0;
    for (int i = 0; i < list->count(); ++i) {
        const std::string_view match = list->span(i, 0);
        const std::size_t start = static_cast<std::size_t>(match.data() - subject.data());
        out += subject.substr(copied, start - copied);
        appendExpansion(out, utf8Replacement, *list, i);
        copied = start + match.size();
    }
    out += subject.substr(copied);
    return text::utf8ToGbk(out);
}

}  // namespace tavrine::search
