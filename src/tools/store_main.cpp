// tavrine-store: a store that no running program holds, for scripts and the shell.
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/Export.h"
#include "exchange/Import.h"
#include "exchange/Manifest.h"
#include "exchange/StandalonePage.h"
#include "nodes/TreeRules.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Version.h"
#include "store/SnippetStore.h"
#include "store/StoreCheck.h"
#include "text/Gbk.h"

namespace {

using namespace tavrine;

// Has to be kept in step with commands() by hand, since main checks the command line against that
// table and not against this text.
constexpr const char* kUsage =
    "用法：tavrine-store 命令 参数……\n"
    "在没有运行中的程序使用的数据库上工作，供脚本与命令行使用。输出均为 UTF-8。\n"
    "  tavrine-store ls [--tree] STORE\n"
    "      列出节点，每行一个：序号、类型、名称；--tree 按层次缩进名称。\n"
    "  tavrine-store cat STORE NODE\n"
    "      输出节点的代码。\n"
    "  tavrine-store export STORE [NODE] DIR [--gbk] [--replace]\n"
    "      把节点及其下的一切（不给 NODE 时为整棵树）导出到目录 DIR：节点本身就是 DIR，其下的\n"
    "      父夹为目录，其余节点为“名称.txt”，另有 tavrine-export.json 记下文件名记不下的一切。\n"
    "      代码默认写成 UTF-8，--gbk 写成 GBK。DIR 须为空或不存在；--replace 替换 DIR 中上次\n"
    "      导出的文件（只删除清单所列、在 DIR 之内且不经链接的文件）。\n"
    "  tavrine-store import STORE DIR [--under NODE]\n"
    "      把目录 DIR 导入到 NODE 之下（NODE 不是父夹时导入到它旁边；默认为根节点）。导出的\n"
    "      目录原样恢复；其他目录的子目录成为父夹，.txt 文件成为节点，类型和名称从代码识别。\n"
    "      链接一律不跟随，跳过并列出。\n"
    "  tavrine-store check STORE\n"
    "      检查数据库是否完好，列出发现的问题。\n"
    "  tavrine-store render STORE NODE\n"
    "      输出节点代码的网页：独立的 HTML 文件，UTF-8。\n"
    "  tavrine-store --help\n"
    "      显示本说明并退出。\n"
    "  tavrine-store --version\n"
    "      显示版本并退出。\n"
    "STORE 是数据库文件（如 Tavrine.edb），不得正被运行中的程序使用；ls、cat、export、check、\n"
    "render 只读取它，从不改动。NODE 是 ls 列出的序号（根节点为 0），或从顶层起以 / 分隔的\n"
    "名称，如 工具/取窗口句柄。\n"
    "退出码：0 成功；1 数据库被占用、已损坏、不是数据库，找不到节点，读写失败，或检查发现问题；\n"
    "2 参数有误。\n";

// Returned for whatever goes wrong once a command runs, while kWrongArguments comes from main
// before a store is opened, so a script can tell the two apart.
constexpr int kFailed = 1;
constexpr int kWrongArguments = 2;

// The command line sorted into kinds but not yet checked against the command. Flags are a set, so
// a repeated option counts once; --under has its own field because it carries a value.
struct Arguments {
    std::string command;
    std::vector<std::string> positional;
    std::set<std::string> flags;
    std::optional<std::string> under;
};

// Returns kFailed so that a command can report and fail in one statement; callers that carry on,
// as for a skipped file, drop the value.
int complain(const std::string& utf8) {
    std::fprintf(stderr, "tavrine-store：%s\n", utf8.c_str());
    return kFailed;
}

int wrongArguments(const std::string& utf8) {
    std::fprintf(stderr, "tavrine-store：%s，用 --help 查看用法。\n", utf8.c_str());
    return kWrongArguments;
}

// True means that the stream took the bytes, which may still sit in its buffer; the flush at the
// end of main catches a write that fails later.
bool print(const std::string& utf8) {
    return std::fwrite(utf8.data(), 1, utf8.size(), stdout) == utf8.size();
}

// Options may stand anywhere: "export S --gbk D" gives the command "export", the positionals S and
// D and the flag --gbk. Whether they suit the command is left to main, so the one failure here is
// --under without a word after it.
std::optional<Arguments> parseArguments(const std::vector<std::string>& words) {
    Arguments args;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& arg = words[i];
        if (arg == "--under") {
            // The next word is taken as the node even if it starts with dashes, and a later
            // --under replaces an earlier one.
            if (++i == words.size()) return std::nullopt;
            args.under = words[i];
        } else if (arg.starts_with("--")) {
            // Only two dashes make an option; a word such as "-x" is taken as the command or a
            // positional.
            args.flags.insert(arg);
        } else if (args.command.empty()) {
            args.command = arg;
        } else {
            args.positional.push_back(arg);
        }
    }
    return args;
}

// A store whose last writer was stopped half-way: reading commands leave it as it is.
std::string needsRecoveryText(const std::string& shown) {
    return "数据库" + shown +
           "留有中断的写入，需先由 Tavrine 或写入的命令（如 import）恢复，未作任何改动";
}

// A store opened for one command, read-only unless the command writes; says why on standard
// error when it cannot be opened.
class OpenedStore {
  public:
    // Opening fills m_tree as well. Only the Opened case sets m_opened, so callers must test
    // opened() before they use the store or the tree.
    OpenedStore(const std::string& path, store::RecordFile::Access access) : m_store(path) {
        const std::string shown = "“" + path + "”";
        switch (m_store.OpenStore(m_tree, access)) {
            case store::RecordFile::OpenResult::Opened:
                m_opened = true;
                return;
            case store::RecordFile::OpenResult::Missing:
                complain("找不到数据库" + shown);
                return;
            case store::RecordFile::OpenResult::Locked:
                complain("数据库" + shown + "正被另一个程序使用（已锁定），未作任何改动");
                return;
            case store::RecordFile::OpenResult::NotAStore:
                complain(shown + "不是 Tavrine 数据库，或已损坏，未作任何改动");
                return;
            case store::RecordFile::OpenResult::NeedsRecovery:
                complain(needsRecoveryText(shown));
                return;
            case store::RecordFile::OpenResult::NotWritable:
                complain("数据库" + shown + "须升级，但无法写入，未作任何改动");
                return;
        }
    }
    bool opened() const { return m_opened; }
    store::SnippetStore& store() { return m_store; }
    tree::NodeTree& tree() { return m_tree; }

  private:
    store::SnippetStore m_store;
    tree::NodeTree m_tree;
    bool m_opened = false;
};

// Finds a direct child by its exact GBK bytes; among children of the same name the first wins. A
// negative parent means the items beside the root, which lie after the root's branch.
int childNamed(const tree::NodeTree& tree, int parent, const std::string& gbkName) {
    const int first = parent < 0 ? tree.branchEnd(0) : parent + 1;
    const int end = parent < 0 ? tree.count() : tree.branchEnd(parent);
    // Stepping to the branch end skips descendants. With levels 1, 2, 3, 2, 1 at indexes 0 to 4,
    // parent 0 gives the range 1 to 4 and visits 1 and 3; parent −1 starts at 4 and visits only
    // that.
    for (int i = first; i < end; i = tree.branchEnd(i))
        if (tree.text(i) == gbkName) return i;
    return -1;
}

// The tree index a NODE argument names: a number, or names from the top level separated by '/'
// (a name at the root's level is looked for under the root first); −1 when it names none.
int resolveNode(const tree::NodeTree& tree, std::string_view arg) {
    // A word of digits alone is an index, so a node named "12" is not found by that bare word;
    // "/12" is no number and is looked up as a name.
    if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string_view::npos) {
        // Nine digits at most, up to 999999999, fit an int, so std::stoi cannot throw for its
        // range; longer numbers name no node, even with leading zeros.
        const int index = arg.size() < 10 ? std::stoi(std::string(arg)) : -1;
        return tree.isValid(index) ? index : -1;
    }
    if (arg.starts_with('/')) arg.remove_prefix(1);
    int node = 0;
    bool top = true;
    while (!arg.empty()) {
        const size_t slash = arg.find('/');
        const std::string name = text::utf8ToGbk(arg.substr(0, slash));
        int next = childNamed(tree, node, name);
        // Only the first name may fall back to the root's level; below that, a miss ends the
        // search.
        if (next < 0 && top) next = childNamed(tree, -1, name);
        if (next < 0) return -1;
        node = next;
        top = false;
        // A slash at the end leaves nothing to look up, so "a/" means the same as "a", while
        // "a//b" looks for a child with an empty name between the two.
        arg = slash == std::string_view::npos ? std::string_view() : arg.substr(slash + 1);
    }
    // top is still set when no name was read, as for "" or "/", which therefore name nothing
    // rather than the root.
    return top ? -1 : node;
}

// The node a NODE argument names, or −1 after saying so.
int nodeOrComplain(const tree::NodeTree& tree, const std::string& arg) {
    const int index = resolveNode(tree, arg);
    if (index < 0) complain("找不到节点“" + arg + "”");
    return index;
}

// A stored name (GBK) for the terminal: any byte may be in it, but no control character reaches
// the output, where it would break the listing's columns or act on the terminal.
std::string shownName(const std::string& gbk) {
    return exchange::shownText(text::gbkToUtf8(gbk));
}

// A kind outside the table is shown as its number, so an unexpected value in a store still gives a
// complete line in the listing.
std::string kindWord(int kind) {
    return kind >= 0 && kind < store::kNodeKindCount ? text::gbkToUtf8(store::kindTerm(kind))
                                                     : std::to_string(kind);
}

int listNodes(const Arguments& args) {
    OpenedStore open(args.positional[0], store::RecordFile::Access::ReadOnly);
    if (!open.opened()) return kFailed;
    const tree::NodeTree& tree = open.tree();
    const bool indented = args.flags.contains("--tree");
    std::string out;
    for (int i = 0; i < tree.count(); ++i) {
        // Levels start at 1, so the root gets no spaces and an item at level 3 gets four. The
        // indent belongs to the name column, so the tabs split the line the same way with and
        // without --tree.
        const std::string indent =
            indented ? std::string(static_cast<size_t>(2 * (tree.level(i) - 1)), ' ') : "";
        out += std::to_string(i) + "\t" + kindWord(tree.picture(i)) + "\t" + indent +
               shownName(tree.text(i)) + "\n";
    }
    return print(out) ? 0 : kFailed;
}

// The code (GBK) of the node at tree index `index`, or nothing after saying why.
std::optional<std::string> codeAt(OpenedStore& open, int index) {
    // The root is refused before any record is read, so the user gets this message and not one
    // about a failed read.
    if (index == 0) {
        complain("根节点没有代码");
        return std::nullopt;
    }
    // Records are found by the value stored in the tree item, not by the item's index, which
    // shifts as items are added or removed.
    std::optional<std::string> code =
        open.store().records().textAt(open.tree().value(index), store::field::Code);
    if (!code) complain("无法从数据库读取节点“" + shownName(open.tree().text(index)) + "”");
    return code;
}

// Runs `show` on the name and code of the node a NODE argument names.
int withNodeCode(const Arguments& args,
                 const std::function<std::string(const std::string&, const std::string&)>& show) {
    // The shared path of cat and render: open, find the node, read its code, print what `show`
    // makes of it. Each step that fails has already written its reason, so only the exit code is
    // left to return. `show` receives the name and the code as GBK.
    OpenedStore open(args.positional[0], store::RecordFile::Access::ReadOnly);
    if (!open.opened()) return kFailed;
    const int index = nodeOrComplain(open.tree(), args.positional[1]);
    if (index < 0) return kFailed;
    const std::optional<std::string> code = codeAt(open, index);
    if (!code) return kFailed;
    return print(show(open.tree().text(index), *code)) ? 0 : kFailed;
}

int showCode(const Arguments& args) {
    return withNodeCode(
        args, [](const std::string&, const std::string& code) { return text::gbkToUtf8(code); });
}

int renderPage(const Arguments& args) {
    return withNodeCode(args, exchange::standalonePage);
}

// Decides whether an export may write to `dir` and, with `replace`, clears the earlier export on
// the way. When it returns false, the reason is already on standard error.
bool mayExportInto(const std::filesystem::path& dir, bool replace) {
    const std::string shown = "“" + platform::toUtf8(dir) + "”";
    switch (exchange::inspectTarget(dir)) {
        case exchange::TargetState::Empty:
            return true;
        case exchange::TargetState::Unusable:
            complain(shown + "不是可用的目录，未导出");
            return false;
        case exchange::TargetState::NotEmpty:
            complain("目录" + shown + "不是空的，也不是导出的目录，未导出");
            return false;
        case exchange::TargetState::EarlierExport:
            break;
    }
    // Only a directory with an earlier export gets this far; without --replace, nothing in it has
    // been touched yet.
    if (!replace) {
        complain("目录" + shown + "中已有导出的文件，未导出；加 --replace 可替换它们");
        return false;
    }
    const exchange::EarlierExportRemoval removal = exchange::removeEarlierExport(dir);
    // Files left in place are listed but do not stop the export; only an error from the removal
    // does.
    for (const std::string& kept : removal.kept)
        complain("未删除“" + kept + "”：它是链接、不是导出写出的文件，或在目录之外");
    if (removal.error.empty()) return true;
    complain("无法替换" + shown + "中的导出：" + removal.error);
    return false;
}

// One line on standard error for an export that did not finish.
int exportFailure(const exchange::ExportResult& result) {
    const std::string left = "；已写出的部分留在目录中，没有导出清单";
    // Any outcome other than Unreadable falls through to the message about a path that could not
    // be written, so a new kind of failure needs its own branch here.
    if (result.outcome == exchange::ExportResult::Outcome::Unreadable)
        return complain("导出失败：无法从数据库读取节点“" + shownName(result.failedNode) + "”" +
                        left);
    return complain("导出失败：无法写入“" + result.failedPath + "”" + left);
}

int exportNodes(const Arguments& args) {
    OpenedStore open(args.positional[0], store::RecordFile::Access::ReadOnly);
    if (!open.opened()) return kFailed;
    // Three positionals are STORE NODE DIR and two are STORE DIR, so DIR is read from the back.
    // main has already checked the count.
    const bool named = args.positional.size() == 3;
    const int index = named ? nodeOrComplain(open.tree(), args.positional[1]) : 0;
    if (index < 0) return kFailed;
    const std::filesystem::path dir = platform::toPath(args.positional.back());
    // Comes after the store is opened and the node found, because it may delete the earlier
    // export; a mistyped node leaves those files alone.
    if (!mayExportInto(dir, args.flags.contains("--replace"))) return kFailed;
    const exchange::CodeEncoding encoding =
        args.flags.contains("--gbk") ? exchange::CodeEncoding::Gbk : exchange::CodeEncoding::Utf8;
    const exchange::ExportResult result = exchange::exportBranch(
        open.store(), open.tree(), index, dir, encoding, [](int) { return true; });
    if (result.outcome != exchange::ExportResult::Outcome::Done) return exportFailure(result);
    return print("已导出 " + std::to_string(result.nodes) + " 个节点到“" + args.positional.back() +
                 "”\n")
               ? 0
               : kFailed;
}

// The one command here that asks for write access. The node and the directory are checked before
// the transaction begins, so a mistake in either ends the command before any node is imported.
int importNodes(const Arguments& args) {
    OpenedStore open(args.positional[0], store::RecordFile::Access::ReadWrite);
    if (!open.opened()) return kFailed;
    tree::NodeTree& tree = open.tree();
    const int under = args.under ? nodeOrComplain(tree, *args.under) : 0;
    if (under < 0) return kFailed;
    // parentForNewNode is given nothing but the tree, so the chosen node reaches it as the
    // selection.
    tree.setSelected(under);
    std::string error;
    const std::optional<exchange::ImportPlan> plan =
        exchange::planImport(platform::toPath(args.positional[1]), error);
    if (!plan)
        return complain("无法导入“" + args.positional[1] + "”：" + error + "；未导入任何内容");
    store::RecordFile::Transaction transaction(open.store().records());
    const exchange::ImportResult result = exchange::importPlan(
        open.store(), tree, nodes::parentForNewNode(tree), *plan, [](int) { return true; });
    // The order matters: the structure is saved only after a complete import, and the commit is
    // tried only after that save. An empty answer from SaveTreeStructure counts as failure, and
    // any failure rolls back the whole import.
    if (result.outcome != exchange::ImportResult::Outcome::Done ||
        open.store().SaveTreeStructure(tree).empty() || !transaction.commit()) {
        transaction.rollback();
        return complain("数据库无法写入，未导入任何内容");
    }
    // Reported after the commit; skipped files leave the exit code at 0.
    for (const exchange::SkippedFile& file : result.badFiles)
        complain("跳过“" + file.path + "”：" + exchange::skipReasonText(file.reason));
    return print("已导入 " + std::to_string(result.nodes) + " 个节点，跳过 " +
                 std::to_string(result.skippedFiles) + " 个文件\n")
               ? 0
               : kFailed;
}

int checkOne(const Arguments& args) {
    const std::string& path = args.positional[0];
    // Works from the path without an OpenedStore, so that a damaged store is reported with its
    // findings rather than only refused.
    const store::StoreCheckResult result = store::checkStore(path);
    const std::string shown = "“" + path + "”";
    switch (result.outcome) {
        case store::StoreCheckResult::Outcome::Sound:
            return print("数据库完好\n") ? 0 : kFailed;
        case store::StoreCheckResult::Outcome::Missing:
            return complain("找不到数据库" + shown);
        case store::StoreCheckResult::Outcome::Locked:
            return complain("数据库" + shown + "正被另一个程序使用（已锁定）");
        case store::StoreCheckResult::Outcome::NotAStore:
            return complain(shown + "不是 Tavrine 数据库");
        case store::StoreCheckResult::Outcome::NeedsRecovery:
            return complain(needsRecoveryText(shown));
        // Both outcomes go on to list the findings; they differ only in the closing message.
        case store::StoreCheckResult::Outcome::Damaged:
        case store::StoreCheckResult::Outcome::Foreign:
            break;
    }
    std::string out;
    for (const store::StoreFinding& finding : result.findings)
        out += store::describeFinding(finding) + "\n";
    // The result is not needed, as both returns below give kFailed anyway. Findings go to standard
    // output and the verdict to standard error.
    print(out);
    if (result.outcome == store::StoreCheckResult::Outcome::Foreign)
        return complain(shown + "不是 Tavrine 数据库：含有程序不认识的对象，程序不会打开它");
    return complain("数据库" + shown + "已损坏：发现 " + std::to_string(result.findings.size()) +
                    " 个问题");
}

// What main checks before it calls `run`. The commands index `positional` without testing its
// size, so minPositional must cover every index they read.
struct Command {
    // The command word itself is not counted: "export S D" has two.
    size_t minPositional, maxPositional;
    std::set<std::string> flags;
    bool under;
    std::function<int(const Arguments&)> run;
};

// A new command needs its entry here and its lines in kUsage. The table is built on the first call
// and lives until the program ends, so main may keep references into it.
const std::map<std::string, Command>& commands() {
    static const std::map<std::string, Command> table = {
        {"ls", {1, 1, {"--tree"}, false, listNodes}},
        {"cat", {2, 2, {}, false, showCode}},
        {"export", {2, 3, {"--gbk", "--replace"}, false, exportNodes}},
        {"import", {2, 2, {}, true, importNodes}},
        {"check", {1, 1, {}, false, checkOne}},
        {"render", {2, 2, {}, false, renderPage}},
    };
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    tavrine::platform::useBinaryStandardStreams();
    const std::optional<Arguments> args =
        parseArguments(tavrine::platform::programArguments(argc, argv));
    if (!args) return wrongArguments("--under 后缺少节点");
    // Tested before the command, so --help works without one and even beside an unknown one.
    if (args->flags.contains("--help")) return print(kUsage) ? 0 : kFailed;
    if (args->flags.contains("--version"))
        return print(tavrine::platform::versionLine("tavrine-store")) ? 0 : kFailed;
    if (args->command.empty()) return wrongArguments("缺少命令");
    const auto it = commands().find(args->command);
    if (it == commands().end()) return wrongArguments("未知的命令“" + args->command + "”");
    const Command& command = it->second;
    // An option the command does not know stops it before it runs, so a misspelt --replace or
    // --gbk is not silently ignored.
    for (const std::string& flag : args->flags)
        if (!command.flags.contains(flag))
            return wrongArguments("命令 " + args->command + " 没有选项 " + flag);
    if (args->under && !command.under)
        return wrongArguments("命令 " + args->command + " 没有选项 --under");
    const size_t n = args->positional.size();
    if (n < command.minPositional || n > command.maxPositional)
        return wrongArguments("命令 " + args->command + " 的参数个数不对");
    const int status = command.run(*args);
    // Buffered output may fail only when it is flushed, for instance on a full disk; such a
    // failure turns even a successful command into kFailed.
    return std::fflush(stdout) == 0 ? status : kFailed;
}
