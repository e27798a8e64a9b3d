#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/ExchangePort.h"

// The manifest at the top of an exported directory: what file names cannot keep of each node.
namespace tavrine::exchange {

// The largest file an import reads, the manifest included.
inline constexpr std::uintmax_t kMaxImportFileBytes = 64ull * 1024 * 1024;

inline constexpr std::string_view kManifestName = "tavrine-export.json";
inline constexpr std::string_view kManifestFormat = "tavrine-export";
inline constexpr int kManifestVersion = 1;

// One exported node. Paths are relative to the exported directory, UTF-8, separated by '/'.
struct ManifestNode {
    int parent = -1;  // the parent's position in the list, −1 at the top of the export
    int kind = 0;
    std::string name;    // GBK, exactly as stored
    std::string remark;  // GBK
    bool expanded = false;
    std::string directory;  // the directory of the node's children; empty: none
    std::string file;       // the file holding the node's code; empty: none
    CodeEncoding encoding = CodeEncoding::Utf8;  // of `file`
    // The node's children lie at the top of the export itself: the node exported on its own,
    // written as "directory": "". Only the first node, at the top, and alone there.
    bool topDirectory = false;
    friend bool operator==(const ManifestNode&, const ManifestNode&) = default;
};

// Writes a manifest to `out` as its nodes come, in pre-order, one node a line, so that a version
// control system shows a change of one node as a change of one line.
class ManifestWriter {
  public:
    explicit ManifestWriter(std::ostream& out);
    void add(const ManifestNode& node);
    // Ends the document; true when every byte reached the stream.
    bool finish();

  private:
    std::ostream& m_out;
    bool m_first = true;
};

// The nodes of a manifest, each parent before its children; nothing, with the reason and its line
// in `error` (UTF-8), unless the text is a sound manifest of this version: strict JSON, known keys
// only, kinds 0 to 7, parents before their children, paths as isInsidePath has them, no path used
// twice, plain-text names without control characters and remarks without any but tab and line
// breaks (their byte forms carry any byte).
std::optional<std::vector<ManifestNode>> readManifest(std::string_view text, std::string& error);

// True when `path` is a relative path of plain components ('/' separated, none empty, "." or
// "..", no backslash, colon, control character or zero byte), so it names something inside the
// directory on every system: no drive ("C:x"), stream ("a:b") or other separator.
bool isInsidePath(std::string_view path);

// A text for a message or a listing on a terminal: its control characters, which the terminal
// would act on (a zero byte and a tab among them), as '?'. GBK or UTF-8 alike: neither has such a
// byte inside a character.
std::string shownText(std::string text);

}  // namespace tavrine::exchange
