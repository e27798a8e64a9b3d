/*
 * Turns a directory of code files into tree nodes in two stages. planImport looks at names, file
 * types and the manifest, if there is one, and lists the future nodes in pre-order with their
 * levels, without opening a code file. importPlan then walks that list, reads and converts each
 * file, adds a record per node and inserts the items into the tree in a single call at the end.
 * Files that cannot be used are collected with a reason instead of ending the run; a refused
 * record or a cancelled run returns before the tree is touched.
 */
#include "exchange/Import.h"

#include <algorithm>
#include <set>

#include "clip/PasteParser.h"
#include "exchange/Manifest.h"
#include "platform/Files.h"
#include "text/Gbk.h"
#include "text/LoadedText.h"

namespace tavrine::exchange {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// `suffix` has to be given in lower case, since only the characters of `s` are folded, and of
// those only A to Z.
bool endsWithIgnoringCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    return std::equal(
        suffix.begin(), suffix.end(), s.end() - static_cast<std::ptrdiff_t>(suffix.size()),
        [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
}

// The node name a plain file or directory gives, GBK: its name without ".e.txt" or ".txt".
std::string nameOfEntry(std::string utf8Name, bool directory) {
    // The longer extension is tried first: "a.e.txt" becomes "a", while trying ".txt" first would
    // leave "a.e".
    for (std::string_view extension : {std::string_view(".e.txt"), std::string_view(".txt")}) {
        if (directory || !endsWithIgnoringCase(utf8Name, extension)) continue;
        utf8Name.resize(utf8Name.size() - extension.size());
        break;
    }
    return text::cutToBytes(text::utf8ToGbk(utf8Name), store::kNameWidth);
}

std::string joined(const std::string& relative, const std::string& name) {
    return relative.empty() ? name : relative + "/" + name;
}

// The tree of planned nodes while it is built; the plan lists it in pre-order.
class PlanBuilder {
  public:
    explicit PlanBuilder(ImportPlan& plan) : m_plan(plan) {}

    // Returns the item's index, which callers keep as the parent for later items; an index stays
    // valid when m_items grows, a reference would not. A parent has to be added before its
    // children, and −1 makes a top item. Siblings keep the order in which they were added.
    int add(int parent, PlannedNode node) {
        m_items.push_back(Item{std::move(node), {}});
        const int index = static_cast<int>(m_items.size()) - 1;
        (parent < 0 ? m_tops : m_items[static_cast<size_t>(parent)].children).push_back(index);
        return index;
    }

    // Adds what `dir` (at `relative` inside the imported directory) holds and what lies below it
    // under item `parent`, as plain files, leaving out the paths in `claimed`.
    void addPlainEntries(int parent, const fs::path& dir, const std::string& relative,
                         const std::set<std::string>& claimed) {
        std::vector<Work> work{{parent, dir, relative}};
        while (!work.empty()) {
            // Moved out before the pop, because addEntriesOf pushes to `work` and may reallocate
            // it under a reference. Taking the newest directory first does not disturb the node
            // order: a directory's siblings were already added together when their parent was
            // scanned.
            const Work w = std::move(work.back());
            work.pop_back();
            addEntriesOf(w, claimed, work);
        }
    }

    // Flattens the items into pre-order with an explicit stack, so deep nesting costs no call
    // depth. Children are pushed in reverse so that the first is popped first: tops A and D, with
    // B and C below A, give A 1, B 2, C 2, D 1. The nodes are moved out, so this may run only
    // once, after the last add.
    void finish() {
        std::vector<std::pair<int, int>> stack;  // item, level
        for (auto it = m_tops.rbegin(); it != m_tops.rend(); ++it) stack.emplace_back(*it, 1);
        while (!stack.empty()) {
            const auto [index, level] = stack.back();
            stack.pop_back();
            Item& item = m_items[static_cast<size_t>(index)];
            item.node.level = level;
            m_plan.nodes.push_back(std::move(item.node));
            for (auto it = item.children.rbegin(); it != item.children.rend(); ++it)
                stack.emplace_back(*it, level + 1);
        }
    }

  private:
    struct Item {
        PlannedNode node;
        std::vector<int> children;
    };
    struct Work {
        int parent;
        fs::path dir;
        std::string relative;
    };

    void addEntriesOf(const Work& w, const std::set<std::string>& claimed,
                      std::vector<Work>& work) {
        std::error_code ec;
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(w.dir, ec), end; !ec && it != end; it.increment(ec))
            entries.push_back(*it);
        // Covers a failure to open the directory as well as one halfway through. Nothing that was
        // collected is used then, but a folder node already added for the directory stays in the
        // plan, empty of these entries.
        if (ec) {
            m_plan.skipped.push_back({platform::toUtf8(w.dir), SkipReason::Unreadable});
            return;
        }
        // Directory iteration has no specified order; sorting by name makes repeated imports give
        // the same node order.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            return a.path().filename() < b.path().filename();
        });
        for (const fs::directory_entry& entry : entries) {
            const std::string name = platform::toUtf8(entry.path().filename());
            const std::string relative = joined(w.relative, name);
            // Names with a leading dot are passed over without being counted or listed as skipped.
            // `relative` is '/' separated like the manifest's paths, which is what lets it match
            // an entry of `claimed`.
            if (name.starts_with('.') || claimed.contains(relative)) continue;
            // What a link points to may lie outside the directory, or lead back up the tree.
            if (entry.is_symlink(ec)) {
                m_plan.skipped.push_back({platform::toUtf8(entry.path()), SkipReason::Link});
            } else if (entry.is_directory(ec)) {
                PlannedNode folder;
                folder.kind = static_cast<int>(store::NodeKind::Folder);
                folder.name = nameOfEntry(name, true);
                // The folder is added now and its contents later, so it takes its sorted place
                // among its siblings and its index is known as the parent.
                work.push_back(Work{add(w.parent, std::move(folder)), entry.path(), relative});
            } else if (isCodeFileName(name)) {
                PlannedNode snippet;
                snippet.name = nameOfEntry(name, false);
                snippet.file = entry.path();
                add(w.parent, std::move(snippet));
            } else {
                ++m_plan.otherFiles;
            }
        }
    }

    ImportPlan& m_plan;
    std::vector<Item> m_items;
    std::vector<int> m_tops;
};

void planFromManifest(const std::vector<ManifestNode>& nodes, const fs::path& dir,
                      PlanBuilder& builder, ImportPlan& plan) {
    // Has to be complete before any scan below, or an exported file would be planned a second time
    // as a plain one.
    std::set<std::string> claimed{std::string(kManifestName)};
    for (const ManifestNode& n : nodes)
        for (const std::string* path : {&n.directory, &n.file})
            if (!path->empty()) claimed.insert(*path);
    std::vector<int> items;
    items.reserve(nodes.size());
    for (const ManifestNode& n : nodes) {
        PlannedNode node;
        node.kind = n.kind;
        node.name = text::cutToBytes(n.name, store::kNameWidth);
        node.remark = n.remark;
        node.expanded = n.expanded;
        if (!n.file.empty()) {
            node.file = dir / platform::toPath(n.file);
            // Only noted here, so that the node keeps its place in the plan; readCode refuses it
            // later and importPlan then leaves out its branch.
            node.throughLink = platform::typeWithoutLinks(dir, n.file) == fs::file_type::symlink;
        }
        node.reading = n.encoding == CodeEncoding::Gbk ? PlannedNode::Reading::Gbk
                                                       : PlannedNode::Reading::Utf8;
        // `items` runs parallel to `nodes`, turning a manifest position into a builder index. This
        // relies on each parent standing before its children in the manifest.
        items.push_back(
            builder.add(n.parent < 0 ? -1 : items[static_cast<size_t>(n.parent)], std::move(node)));
    }
    // What was added to the directories since the export comes after the exported nodes; the
    // top is the directory of the node exported on its own.
    const bool topIsNode = !nodes.empty() && nodes.front().topDirectory;
    builder.addPlainEntries(topIsNode ? items.front() : -1, dir, {}, claimed);
    // Exported directories are claimed and so left out of every scan that meets them from above;
    // each is scanned here on its own, which puts additions under the node they belong to. One
    // that no longer exists adds nothing and is not listed as skipped.
    for (size_t k = 0; k < nodes.size(); ++k) {
        const std::string& sub = nodes[k].directory;
        if (sub.empty()) continue;
        const fs::path path = dir / platform::toPath(sub);
        const fs::file_type type = platform::typeWithoutLinks(dir, sub);
        if (type == fs::file_type::directory)
            builder.addPlainEntries(items[k], path, sub, claimed);
        else if (type == fs::file_type::symlink)
            plan.skipped.push_back({platform::toUtf8(path), SkipReason::Link});
    }
}

std::string withCrLf(std::string text) {
    // A single "\r\n" anywhere leaves the whole text as it is, mixed line ends included. Otherwise
    // "a\nb" becomes "a\r\nb". Working byte by byte is sound for GBK, as no second byte of a
    // character has the value of '\n'.
    if (text.find('\n') == std::string::npos || text.find("\r\n") != std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The code (GBK) of the file of `node`; nothing, with the reason, when it is a bad file.
std::optional<std::string> readCode(const PlannedNode& node, SkipReason& why) {
    if (node.throughLink) {
        why = SkipReason::Link;
        return std::nullopt;
    }
    platform::ReadFailure failure;
    std::optional<std::string> bytes =
        platform::readWholeFile(node.file, kMaxImportFileBytes, failure);
    if (!bytes) {
        switch (failure) {
            case platform::ReadFailure::TooLarge:
                why = SkipReason::TooLarge;
                break;
            case platform::ReadFailure::Link:
                why = SkipReason::Link;
                break;
            case platform::ReadFailure::Unreadable:
                why = SkipReason::Unreadable;
                break;
        }
        return std::nullopt;
    }
    switch (node.reading) {
        case PlannedNode::Reading::Gbk:
            return withCrLf(std::move(*bytes));
        case PlannedNode::Reading::Utf8: {
            std::string_view body = *bytes;
            // encodeCode in the export falls back to GBK for code that would begin with these
            // bytes, so here they are a mark put in front later and not part of the code.
            if (body.starts_with(kUtf8Bom)) body.remove_prefix(kUtf8Bom.size());
            // An exported file that an editor saved as GBK is still read.
            return withCrLf(text::isValidUtf8(body) ? text::utf8ToGbk(body) : std::move(*bytes));
        }
        case PlannedNode::Reading::AnyText:
            break;
    }
    if (bytes->find('\0') != std::string::npos) {
        why = SkipReason::Binary;
        return std::nullopt;
    }
    return withCrLf(text::decodeLoadedText(*bytes));
}

// The kind and name the code declares, as a paste as new node reads them; a code without a
// declaration is a code node named after its file.
void detectKindAndName(const std::string& code, int& kind, std::string& name) {
    int detected = static_cast<int>(store::NodeKind::Code);
    const std::string declared = clip::parsePasteText(code, true, detected);
    kind = detected;
    if (declared != clip::kNoDeclaration) name = declared;
}

// Counts the files in the branch of plan node `first` from `first` on; returns its end.
size_t skipBranch(const std::vector<PlannedNode>& nodes, size_t first, int& files) {
    // In pre-order a branch ends at the first node that is no deeper than its top: with levels 1 2
    // 3 2 and `first` 1, the end is 3.
    size_t end = first + 1;
    while (end < nodes.size() && nodes[end].level > nodes[first].level) ++end;
    for (size_t k = first; k < end; ++k)
        if (!nodes[k].file.empty()) ++files;
    return end;
}

}  // namespace

const char* skipReasonText(SkipReason reason) {
    switch (reason) {
        case SkipReason::Unreadable:
            return "无法读取";
        case SkipReason::Binary:
            return "含有零字节，不是文本";
        case SkipReason::TooLarge:
            // The number is written out, so a change to kMaxImportFileBytes has to be repeated in
            // this text.
            return "超过 64 MB";
        case SkipReason::Link:
            return "是链接，未跟随";
    }
    return "";
}

bool isCodeFileName(std::string_view utf8Name) {
    return endsWithIgnoringCase(utf8Name, ".txt");
}

std::optional<ImportPlan> planImport(const fs::path& dir, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = "“" + platform::toUtf8(dir) + "”不是目录";
        return std::nullopt;
    }
    ImportPlan plan;
    PlanBuilder builder(plan);
    const fs::path manifestPath = dir / kManifestName;
    const fs::file_type manifestType = fs::symlink_status(manifestPath, ec).type();
    // A manifest that is a link is ignored and the directory imported as plain files. Whatever
    // else bears the name must be readable and valid, or the import is refused, so a damaged
    // export is not quietly taken for a plain directory.
    if (manifestType != fs::file_type::not_found && manifestType != fs::file_type::symlink) {
        platform::ReadFailure failure;
        const std::optional<std::string> text =
            platform::readWholeFile(manifestPath, kMaxImportFileBytes, failure);
        // Stays as the reason when the file could not be read at all; readManifest gets to replace
        // it only when there is text.
        std::string reason = "无法读取";
        const auto nodes = text ? readManifest(*text, reason) : std::nullopt;
        if (!nodes) {
            error = std::string(kManifestName) + " 已损坏（" + reason +
                    "）；删除它即可作为普通目录导入";
            return std::nullopt;
        }
        plan.fromManifest = true;
        planFromManifest(*nodes, dir, builder, plan);
    } else {
        builder.addPlainEntries(-1, dir, {}, {});
    }
    builder.finish();
    return plan;
}

ImportResult importPlan(store::SnippetStore& store, tree::NodeTree& tree, int parent,
                        const ImportPlan& plan, const Progress& progress) {
    ImportResult result;
    // Both totals start with what planning left out; files that fail to read are added in the
    // loop.
    result.skippedFiles = plan.otherFiles + static_cast<int>(plan.skipped.size());
    result.badFiles = plan.skipped;
    store::RecordFile& records = store.records();
    std::vector<tree::ItemSnapshot> items;
    const std::vector<PlannedNode>& nodes = plan.nodes;
    for (size_t k = 0; k < nodes.size();) {
        const PlannedNode& node = nodes[k];
        std::string code;
        SkipReason why{};
        if (!node.file.empty()) {
            std::optional<std::string> read = readCode(node, why);
            if (!read) {
                result.badFiles.push_back({platform::toUtf8(node.file), why});
                // Nodes below an unreadable one would have no parent, so the whole branch goes.
                // The count includes the file itself and each file below it, while badFiles names
                // only the one that failed.
                k = skipBranch(nodes, k, result.skippedFiles);
                continue;
            }
            code = std::move(*read);
        }
        int kind = node.kind;
        std::string name = node.name;
        if (kind < 0) detectKindAndName(code, kind, name);
        // A name declared in the code has not been cut yet; names from the plan already fit.
        name = text::cutToBytes(name, store::kNameWidth);
        const std::optional<int> recno = records.addRecord(
            {name, std::int64_t{parent}, std::int64_t{kind}, code, node.expanded, node.remark});
        if (!recno) {
            // The records added so far are not removed here or on cancelling, so undoing them
            // falls to the caller.
            result.outcome = ImportResult::Outcome::StoreRefused;
            return result;
        }
        items.push_back(
            tree::ItemSnapshot{std::move(name), kind, kind, *recno, node.level, node.expanded});
        ++k;
        // `k` is the position in the plan, so the reported count includes nodes that were skipped.
        if (k % kProgressInterval == 0 && !progress(static_cast<int>(k))) {
            result.outcome = ImportResult::Outcome::Cancelled;
            return result;
        }
    }
    if (items.empty()) return result;
    const bool underItem = tree.isValid(parent);
    // Taken before the insertion: the new items go behind the parent's existing branch, or to the
    // end of the tree at level 1 when `parent` is no valid item.
    result.firstIndex = underItem ? tree.branchEnd(parent) : tree.count();
    tree.insertItems(result.firstIndex, underItem ? tree.level(parent) + 1 : 1, items);
    result.nodes = static_cast<int>(items.size());
    return result;
}

}  // namespace tavrine::exchange
