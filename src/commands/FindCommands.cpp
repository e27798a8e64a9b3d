#include "commands/FindCommands.h"

#include <functional>
#include <optional>

#include "commands/SelectionDisplay.h"
#include "platform/WorkBeat.h"
#include "search/PlainTextMatch.h"
#include "search/Wildcard.h"
#include "state/CommandDispatcher.h"
#include "state/CommandId.h"
#include "text/Gbk.h"

namespace tavrine::commands {
namespace {

enum Target { Names = 0, Code = 1, NamesAndCode = 2 };
enum Mode { Plain = 0, Wildcard = 1, RegularExpression = 2 };

struct FindKeys {
    std::string section = text::utf8ToGbk("查找");
    std::string target = text::utf8ToGbk("查找对象");
    std::string mode = text::utf8ToGbk("查找模式");
    std::string content = text::utf8ToGbk("查找内容");
    std::string caseSensitive = text::utf8ToGbk("区分大小写");
    std::string exactMatch = text::utf8ToGbk("精确匹配");
    std::string multiLineMatch = text::utf8ToGbk("匹配多行");
    std::string globalMatch = text::utf8ToGbk("全局匹配");
};

const FindKeys& keys() {
    static const FindKeys k;
    return k;
}

int readChoice(const platform::SettingsFile& settings, const std::string& key) {
    const int value = platform::leadingInteger(settings.read(keys().section, key, "0"));
    return value >= 0 && value <= 2 ? value : 0;
}

bool readFlag(const platform::SettingsFile& settings, const std::string& key) {
    return settings.read(keys().section, key) == platform::trueText();
}

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find_first_of("\r\n"));
}

// The code of the node at tree index `index`; the root, which has no record, has none.
std::string codeOf(state::StoreSession& session, int index) {
    const int recno = session.library.tree.value(index);
    return session.library.store.records()
        .textAt(recno, store::field::Code)
        .value_or(std::string());
}

using TextTest = std::function<bool(std::string_view searched)>;

// Whether the searched text of item `index`, by target, is not empty and passes `test`.
bool isHit(const state::StoreSession& session, const state::FindState& find, int index,
           const std::string& code, const TextTest& test) {
    const std::string& name = session.library.tree.text(index);
    std::string_view searched;
    std::string joined;
    switch (find.settings.target) {
        case Names:
            searched = name;
            break;
        case Code:
            searched = code;
            break;
        default:
            joined = name + code;
            searched = joined;
    }
    return !searched.empty() && test(searched);
}

// A walk over a large tree takes long: it beats every so many items, so the window shows that it
// is at work.
constexpr int kItemsPerBeat = 1000;

void beatWalk(const tree::NodeTree& tree, int first, int index) {
    if ((index - first) % kItemsPerBeat == kItemsPerBeat - 1)
        platform::beat(static_cast<std::size_t>(index - first + 1),
                       static_cast<std::size_t>(tree.count() - first));
}

// The first item from `first` on whose searched text passes `test`, going to each record in turn;
// −1 when there is none.
int firstHitByRecord(state::StoreSession& session, state::FindState& find, int first,
                     const TextTest& test) {
    const bool needsCode = find.settings.target != Names;
    for (int i = first; i < session.library.tree.count(); ++i) {
        if (isHit(session, find, i, needsCode ? codeOf(session, i) : std::string(), test)) return i;
        beatWalk(session.library.tree, first, i);
    }
    return -1;
}

// Whether the items from `first` to the end hold consecutive record numbers, as they do whenever
// the store is in the tree's order.
bool recordsFollowTree(const tree::NodeTree& tree, int first) {
    const int offset = tree.value(first) - first;
    for (int i = first; i < tree.count(); ++i)
        if (tree.value(i) != i + offset) return false;
    return true;
}

// As firstHitByRecord, reading the codes in one pass over the store: each item then costs one
// step of a single statement instead of a query of its own.
int firstHitByScan(state::StoreSession& session, state::FindState& find, int first,
                   const TextTest& test) {
    const int offset = session.library.tree.value(first) - first;
    int hit = -1;
    const bool scanned = session.library.store.records().scanMemo(
        store::field::Code, session.library.tree.value(first),
        [&](int recno, const std::string& code) {
            const int index = recno - offset;
            if (index >= session.library.tree.count()) return false;
            if (isHit(session, find, index, code, test)) hit = index;
            beatWalk(session.library.tree, first, index);
            return hit < 0;
        });
    return scanned ? hit : firstHitByRecord(session, find, first, test);
}

int firstHit(state::StoreSession& session, state::FindState& find, int first,
             const TextTest& test) {
    if (first >= session.library.tree.count()) return -1;
    // The root has no record: its searched text is its name alone.
    if (first == 0) {
        if (isHit(session, find, 0, std::string(), test)) return 0;
        return firstHit(session, find, 1, test);
    }
    const bool scan =
        find.settings.target != Names && recordsFollowTree(session.library.tree, first);
    return scan ? firstHitByScan(session, find, first, test)
                : firstHitByRecord(session, find, first, test);
}

bool usesPattern(const search::FindSettings& f) {
    return f.mode == Wildcard || f.mode == RegularExpression;
}

bool matchesPlain(const search::FindSettings& f, std::string_view searched) {
    // An exact match always compares letter case.
    if (f.exactMatch) return searched == f.content;
    return search::containsPlainText(searched, f.content, f.caseSensitive);
}

bool matchesPattern(state::FindState& find, std::string_view searched, search::TimeBudget& budget) {
    if (find.matcher.execute(searched, budget) == 0) return false;
    return !find.settings.exactMatch || find.matcher.getMatchText(1) == searched;
}

bool matches(state::FindState& find, std::string_view searched, search::TimeBudget& budget) {
    return usesPattern(find.settings) ? matchesPattern(find, searched, budget)
                                      : matchesPlain(find.settings, searched);
}

void prepareMatcher(state::FindState& find) {
    const search::FindSettings& f = find.settings;
    const std::string pattern =
        f.mode == Wildcard ? search::wildcardToPattern(f.content) : f.content;
    find.matcher.create(pattern, !f.caseSensitive, f.multiLineMatch, f.globalMatch);
}

struct Hit {
    std::size_t start, length;  // bytes of the searched text
};

// The first match in the searched text of the item the walk stopped at. The walk stops at its
// first hit, so the matcher's last run was over that very text.
std::optional<Hit> firstMatch(const state::FindState& find, std::string_view searched) {
    const search::FindSettings& f = find.settings;
    if (usesPattern(f)) {
        const long long start = find.matcher.getMatchFirstIndex(1);
        if (start < 0) return std::nullopt;
        return Hit{static_cast<std::size_t>(start), find.matcher.getMatchText(1).size()};
    }
    if (f.exactMatch) return Hit{0, searched.size()};
    const std::size_t start = search::findPlainText(searched, f.content, f.caseSensitive);
    if (start == std::string_view::npos) return std::nullopt;
    return Hit{start, f.content.size()};
}

// When the first match in item `index`'s searched text begins in its code, the text page, which
// shows that code now, selects the match. A match in the name selects nothing there.
void showHitInCode(state::StoreSession& session, state::FindState& find, int index) {
    const search::FindSettings& f = find.settings;
    if (f.target == Names || session.textPage.ShownRecord == 0 ||
        session.textPage.ShownRecord != session.library.tree.value(index))
        return;
    const std::string name = f.target == Code ? std::string() : session.library.tree.text(index);
    const std::optional<Hit> hit = firstMatch(find, name + session.textPage.codeText);
    if (!hit || hit->start < name.size()) return;
    session.window.selectCodeRange(hit->start - name.size(), hit->length);
}

void reportFound(state::StoreSession& session, state::StatusLine& status, int index) {
    static const std::string before = text::utf8ToGbk("在第 ");
    static const std::string after = text::utf8ToGbk(" 条找到：");
    status.tell(2, before + std::to_string(index + 1) + after + session.library.tree.text(index));
}

void reportTooComplex(state::StatusLine& status) {
    static const std::string message = text::utf8ToGbk("查找已停止：表达式过于复杂。");
    status.tell(2, message);
}

// A regular expression that does not compile is the user's to mend, which a search that then
// finds nothing would hide: say what is wrong and where.
void reportRejectedPattern(state::StatusLine& status, const search::PatternError& error) {
    const std::string where =
        error.atEnd ? "末尾" : "第 " + std::to_string(error.position) + " 个字符处";
    status.tell(2, text::utf8ToGbk("正则表达式有误（" + where + "）：") + error.reason +
                       text::utf8ToGbk("。"));
}

void reportNothingFound(state::StoreSession& session) {
    static const std::string message =
        text::utf8ToGbk("查找完毕，没有发现目标！程序将返回顶级父节点。");
    session.messages.showMessage(message, platform::MessageButtons::Ok,
                                 platform::MessageIcon::Information);
    session.library.tree.setSelected(0);
}

}  // namespace

void loadFindSettings(state::FindState& find, const platform::SettingsFile& settings) {
    search::FindSettings& f = find.settings;
    f.target = readChoice(settings, keys().target);
    f.mode = readChoice(settings, keys().mode);
    f.content = settings.read(keys().section, keys().content);
    f.caseSensitive = readFlag(settings, keys().caseSensitive);
    f.exactMatch = readFlag(settings, keys().exactMatch);
    f.multiLineMatch = readFlag(settings, keys().multiLineMatch);
    f.globalMatch = readFlag(settings, keys().globalMatch);
}

void saveFindSettings(const state::FindState& find, const platform::SettingsFile& settings) {
    const search::FindSettings& f = find.settings;
    const std::string& section = keys().section;
    settings.write(section, keys().target, std::to_string(f.target));
    settings.write(section, keys().mode, std::to_string(f.mode));
    settings.write(section, keys().content, firstLine(f.content));
    settings.write(section, keys().caseSensitive, platform::logicalText(f.caseSensitive));
    settings.write(section, keys().exactMatch, platform::logicalText(f.exactMatch));
    settings.write(section, keys().multiLineMatch, platform::logicalText(f.multiLineMatch));
    settings.write(section, keys().globalMatch, platform::logicalText(f.globalMatch));
}

void findNext(state::StoreSession& session, state::StatusLine& status, state::FindState& find,
              const search::Clock& clock) {
    if (usesPattern(find.settings)) prepareMatcher(find);
    // A wildcard always compiles: everything in it but its two wildcards is literal.
    if (find.settings.mode == RegularExpression) {
        if (const auto error = find.matcher.getPatternError()) {
            reportRejectedPattern(status, *error);
            return;
        }
    }
    search::TimeBudget budget(kPatternSearchTime, clock);
    // A spent budget ends the walk as a hit does; a run that found its match still counts.
    bool stopped = false;
    // With nothing selected the walk starts at the root item itself.
    const int hit = firstHit(session, find, session.library.tree.selected() + 1,
                             [&](std::string_view searched) {
                                 if (matches(find, searched, budget)) return true;
                                 stopped = budget.spent();
                                 return stopped;
                             });
    if (stopped) {
        reportTooComplex(status);
        return;
    }
    if (hit < 0) {
        reportNothingFound(session);
        return;
    }
    session.library.tree.setSelected(hit);
    reportFound(session, status, hit);
    showHitInCode(session, find, hit);
}

void OpenFindWindow(state::MainWindowPort& window) {
    window.openFindWindow(false);
}

void FindNextCommand(state::StoreSession& session, state::StatusLine& status,
                     state::FindState& find) {
    if (find.settings.content.empty()) {
        session.window.openFindWindow(true);
        return;
    }
    findNext(session, status, find);
}

}  // namespace tavrine::commands
