#include "exchange/Export.h"

#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "exchange/Manifest.h"
#include "exchange/SafeFileNames.h"
#include "platform/Files.h"
#include "text/Gbk.h"

namespace tavrine::exchange {
namespace {

namespace fs = std::filesystem;

// The manifest while it is written, under this name and a number that no file there has; it takes
// its name once the whole branch is out. The leading dot keeps it apart from every node's file
// name.
constexpr std::string_view kPartialManifestName = ".tavrine-export.json.partial";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The bytes of a code file and the encoding they are in: UTF-8 only when it gives the code back
// exactly and does not begin as a byte-order mark would, which an import drops.
std::string encodeCode(const std::string& code, CodeEncoding wanted, CodeEncoding& used) {
    // Set first, so that the early returns, which hand the GBK bytes back unchanged, report the
    // right encoding.
    used = CodeEncoding::Gbk;
    if (wanted != CodeEncoding::Utf8) return code;
    std::string utf8 = text::gbkToUtf8(code);
    // A single character that does not survive the round trip keeps the whole file in GBK.
    if (utf8.starts_with(kUtf8Bom) || text::utf8ToGbk(utf8) != code) return code;
    used = CodeEncoding::Utf8;
    return utf8;
}

// One directory the export is writing into.
struct Place {
    int level;  // the tree level of the node it belongs to
    fs::path path;
    std::string relative;  // UTF-8, '/' separated; empty for the top
    int position;          // the manifest position of its node, −1 for the top
    DirectoryNames names;
};

// A new, empty file for the manifest while it is written; empty when none can be made.
fs::path newPartialManifest(const fs::path& dir) {
    const auto made = platform::createUniqueFile(platform::toUtf8(dir / kPartialManifestName));
    return made ? platform::toPath(*made) : fs::path();
}

// What is in a directory already may not be overwritten, so its names are taken.
void reserveExistingEntries(const fs::path& dir, DirectoryNames& names) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.reserve(platform::toUtf8(it->path().filename()));
}

class BranchWriter {
  public:
    BranchWriter(store::SnippetStore& store, const tree::NodeTree& tree, const fs::path& dir,
                 CodeEncoding encoding)
        : m_store(store),
          m_tree(tree),
          m_encoding(encoding),
          m_manifestFile(newPartialManifest(dir)),
          m_manifestStream(m_manifestFile, std::ios::binary | std::ios::trunc),
          m_manifest(m_manifestStream) {
        if (!m_manifestStream) m_result = failure(dir / kPartialManifestName);
    }

    // Writes items `first` to `end`; `single`: item `first` is exported on its own, with its
    // branch.
    ExportResult run(int first, int end, bool single, int baseLevel, const fs::path& dir,
                     const Progress& progress) {
        m_places.push_back(Place{baseLevel, dir, {}, -1, {}});
        m_places.back().names.reserve(kManifestName);
        reserveExistingEntries(dir, m_places.back().names);
        for (int i = first; i < end && going(); ++i) {
            writeNode(i, end, single && i == first);
            if (going() && m_result.nodes % kProgressInterval == 0 && !progress(m_result.nodes))
                m_result.outcome = ExportResult::Outcome::Cancelled;
        }
        return finish(dir);
    }

  private:
    bool going() const { return m_result.outcome == ExportResult::Outcome::Done; }

    ExportResult failure(const fs::path& path) const {
        return ExportResult{
            ExportResult::Outcome::Failed, m_result.nodes, platform::toUtf8(path), {}};
    }

    void writeNode(int index, int end, bool alone) {
        const int level = m_tree.level(index);
        while (m_places.back().level >= level) m_places.pop_back();
        Place& place = m_places.back();
        std::optional<store::NodeRecord> record = m_store.readNode(m_tree.value(index));
        if (!record) {
            m_result.outcome = ExportResult::Outcome::Unreadable;
            m_result.failedNode = m_tree.text(index);
            return;
        }
        ManifestNode node;
        node.parent = place.position;
        node.kind = record->icon;
        node.name = std::move(record->name);
        node.remark = std::move(record->remark);
        node.expanded = record->expanded;
        const std::string& code = record->code;
        const bool hasChildren = index + 1 < end && m_tree.level(index + 1) > level;
        const bool directory =
            node.kind == static_cast<int>(store::NodeKind::Folder) || hasChildren;
        const bool file = node.kind != static_cast<int>(store::NodeKind::Folder) || !code.empty();
        // A node exported on its own has the chosen directory for its own.
        node.topDirectory = alone && directory;
        const std::string base =
            place.names.allocate(node.name, directory && !node.topDirectory, file);
        const std::string relative = place.relative.empty() ? base : place.relative + "/" + base;
        if (file) {
            const std::string fileName = base + std::string(kCodeFileExtension);
            node.file = relative + std::string(kCodeFileExtension);
            const fs::path path = place.path / platform::toPath(fileName);
            if (!platform::writeFile(platform::toUtf8(path),
                                     encodeCode(code, m_encoding, node.encoding))) {
                m_result = failure(path);
                return;
            }
        }
        if (node.topDirectory) {
            m_places.push_back(Place{level, place.path, {}, m_result.nodes, place.names});
        } else if (directory) {
            node.directory = relative;
            if (!openDirectory(place, base, relative, level)) return;
        }
        m_manifest.add(node);
        ++m_result.nodes;
    }

    // Makes the node's directory and the place its children go to.
    bool openDirectory(const Place& parent, const std::string& base, const std::string& relative,
                       int level) {
        const fs::path path = parent.path / platform::toPath(base);
        std::error_code ec;
        const bool existed = !fs::create_directory(path, ec) && !ec;
        if (ec) {
            m_result = failure(path);
            return false;
        }
        m_places.push_back(Place{level, path, relative, m_result.nodes, {}});
        if (existed) reserveExistingEntries(path, m_places.back().names);
        return true;
    }

    ExportResult finish(const fs::path& dir) {
        std::error_code ec;
        if (going()) {
            if (!m_manifest.finish()) m_result = failure(m_manifestFile);
            // Closed before the rename, since Windows may refuse to rename or remove a file that
            // is still open.
            m_manifestStream.close();
            if (going()) {
                fs::rename(m_manifestFile, dir / kManifestName, ec);
                if (ec) m_result = failure(dir / kManifestName);
            }
        }
        // Also reached when finishing or renaming has just failed, so no partial manifest is left
        // beside the node files.
        if (!going()) {
            m_manifestStream.close();
            fs::remove(m_manifestFile, ec);
        }
        return m_result;
    }

    const store::SnippetStore& m_store;
    const tree::NodeTree& m_tree;
    const CodeEncoding m_encoding;
    // Members are built in the order of declaration: the path, the stream that opens it, then the
    // writer on that stream. Another order would use one before it exists.
    const fs::path m_manifestFile;
    std::ofstream m_manifestStream;
    ManifestWriter m_manifest;
    std::vector<Place> m_places;
    ExportResult m_result;
};

}  // namespace

TargetState inspectTarget(const fs::path& dir) {
    std::error_code ec;
    const fs::file_status status = fs::status(dir, ec);
    // Tested before `ec`, which may be set for a missing path too. exportBranch creates the
    // directory later.
    if (status.type() == fs::file_type::not_found) return TargetState::Empty;
    if (ec || status.type() != fs::file_type::directory) return TargetState::Unusable;
    const bool empty = fs::is_empty(dir, ec);
    if (ec) return TargetState::Unusable;
    if (empty) return TargetState::Empty;
    // The manifest's presence is enough here; whether it can be read shows only in
    // removeEarlierExport.
    return fs::exists(dir / kManifestName, ec) ? TargetState::EarlierExport : TargetState::NotEmpty;
}

namespace {

// Whether `path`, which exists, lies inside `realTop` once every link on the way is resolved.
bool liesWithin(const fs::path& realTop, const fs::path& path) {
    std::error_code ec;
    const fs::path real = fs::canonical(path, ec);
    if (ec) return false;
    const fs::path relative = real.lexically_relative(realTop);
    return !relative.empty() && *relative.begin() != "..";
}

// The earlier export's entries of one kind, removed where that is safe; false when one that is
// safe to remove could not be.
class EntryRemover {
  public:
    // `realTop`: `dir` with every link on the way resolved.
    EntryRemover(const fs::path& dir, fs::path realTop, EarlierExportRemoval& removal)
        : m_dir(dir), m_realTop(std::move(realTop)), m_removal(removal) {}

    bool removeFile(const std::string& relative) {
        // Only the code files an export writes; a hand-edited manifest may name anything else.
        if (!relative.ends_with(kCodeFileExtension)) return keep(relative);
        const fs::file_type type = platform::typeWithoutLinks(m_dir, relative);
        if (type == fs::file_type::not_found) return true;
        if (type != fs::file_type::regular || !liesWithin(m_realTop, at(relative)))
            return keep(relative);
        std::error_code ec;
        if (fs::remove(at(relative), ec) || !ec) return true;
        m_removal.error = "无法删除 " + relative;
        return false;
    }

    // Left when it still holds something, or is no directory of the export's own.
    void removeDirectoryIfEmpty(const std::string& relative) {
        const fs::file_type type = platform::typeWithoutLinks(m_dir, relative);
        if (type == fs::file_type::not_found) return;
        std::error_code ec;
        if (type != fs::file_type::directory || !liesWithin(m_realTop, at(relative))) {
            keep(relative);
        } else if (fs::is_empty(at(relative), ec)) {
            fs::remove(at(relative), ec);
        }
    }

  private:
    fs::path at(const std::string& relative) const { return m_dir / platform::toPath(relative); }
    bool keep(const std::string& relative) {
        m_removal.kept.push_back(relative);
        return true;
    }

    const fs::path& m_dir;
    const fs::path m_realTop;
    EarlierExportRemoval& m_removal;
};

}  // namespace

EarlierExportRemoval removeEarlierExport(const fs::path& dir) {
    EarlierExportRemoval removal;
    const std::string manifest(kManifestName);
    if (platform::typeWithoutLinks(dir, manifest) != fs::file_type::regular) {
        removal.error = manifest + " 不是普通文件";
        return removal;
    }
    platform::ReadFailure failure;
    const std::optional<std::string> text =
        platform::readWholeFile(dir / kManifestName, kMaxImportFileBytes, failure);
    if (!text) {
        removal.error = "无法读取 " + manifest;
        return removal;
    }
    std::string reason;
    const auto nodes = readManifest(*text, reason);
    if (!nodes) {
        removal.error = manifest + " 已损坏（" + reason + "）";
        return removal;
    }
    // What is removed must lie inside the directory as the system resolves it.
    std::error_code ec;
    fs::path realTop = fs::canonical(dir, ec);
    if (ec) {
        removal.error = "无法确定目录的实际位置";
        return removal;
    }
    EntryRemover remover(dir, std::move(realTop), removal);
    for (const ManifestNode& node : *nodes)
        if (!node.file.empty() && !remover.removeFile(node.file)) return removal;
    // Children before their parents; a directory that still holds the user's own files stays.
    for (auto it = nodes->rbegin(); it != nodes->rend(); ++it)
        if (!it->directory.empty()) remover.removeDirectoryIfEmpty(it->directory);
    if (!fs::remove(dir / kManifestName, ec)) removal.error = "无法删除 " + manifest;
    return removal;
}

int exportedNodeCount(const tree::NodeTree& tree, int index) {
    if (!tree.isValid(index)) return 0;
    return index == 0 ? tree.count() - 1 : tree.branchEnd(index) - index;
}

ExportResult exportBranch(store::SnippetStore& store, const tree::NodeTree& tree, int index,
                          const fs::path& dir, CodeEncoding encoding, const Progress& progress) {
    std::error_code ec;
    if (!tree.isValid(index) || (!fs::is_directory(dir, ec) && !fs::create_directories(dir, ec)))
        return ExportResult{ExportResult::Outcome::Failed, 0, platform::toUtf8(dir), {}};
    BranchWriter writer(store, tree, dir, encoding);
    // The root has no record: the whole tree is every item after it.
    const int first = index == 0 ? 1 : index;
    const int end = index == 0 ? tree.count() : tree.branchEnd(index);
    return writer.run(first, end, index != 0, index == 0 ? 0 : tree.level(index) - 1, dir,
                      progress);
}

}  // namespace tavrine::exchange
