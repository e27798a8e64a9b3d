/*
 * Turns export nodes into JSON text and back, applying the same control-character rules in both
 * directions. ManifestWriter writes the opening when it is built, one line per add and the closing
 * at finish, so it must be used in that order. readManifest drives one JsonReader through nested
 * steps: the outer object, the node array, then a fresh NodeReader for each node. All of them
 * share that reader's first recorded failure, so a helper just returns false and the message is
 * put together once at the end. A failure at any step discards the nodes read so far.
 */
#include "exchange/Manifest.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "exchange/Json.h"
#include "store/NodeRecord.h"
#include "text/Gbk.h"

namespace tavrine::exchange {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::string_view kUtf8Name = "utf-8";
constexpr std::string_view kGbkName = "gbk";

// Converts back and compares, so a text whose bytes would change on the round trip is written as
// hex instead.
bool utf8CarriesExactly(const std::string& gbk, const std::string& utf8) {
    return text::utf8ToGbk(utf8) == gbk;
}

std::string hexOf(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        // Without the cast a byte from 0x80 up could be negative where char is signed, and the
        // shift would index before the table. 0xD6 gives "d6".
        const auto b = static_cast<unsigned char>(c);
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 0xF];
    }
    return out;
}

// Takes only what hexOf writes: pairs of lower-case digits. "d6" gives the byte 0xD6, while "D6"
// and "d6a" are refused; an empty text gives no bytes.
std::optional<std::string> bytesOfHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (const char c : hex.substr(i, 2)) {
            // As a string_view the table ends before its terminating zero, so a zero character in
            // the input is not found as a seventeenth digit.
            const std::string_view digits = kHexDigits;
            const std::size_t d = digits.find(c);
            if (d == std::string_view::npos) return std::nullopt;
            value = value * 16 + static_cast<int>(d);
        }
        out += static_cast<char>(value);
    }
    return out;
}

bool isControl(char c) {
    // Compared as a signed char, the bytes of Chinese text could be negative and so count as below
    // 0x20.
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

// GBK's second bytes are never control characters, so the bytes can be looked at one by one.
bool hasControlCharacter(std::string_view gbk, std::string_view allowed) {
    return std::any_of(gbk.begin(), gbk.end(), [&](char c) {
        return isControl(c) && allowed.find(c) == std::string_view::npos;
    });
}

// The control characters a text member may hold: a name is one line of a tree item, a remark may
// hold lines and tabs. Anything else of the kind in a stored text goes as its bytes.
std::string_view controlsAllowedIn(std::string_view key) {
    return key == "remark" ? std::string_view("\t\r\n") : std::string_view();
}

// A GBK text as a JSON member: "key": "UTF-8 text" when UTF-8 carries it exactly and it is
// plain text, else "keyBytes": "hex of the GBK bytes".
std::string textMember(std::string_view key, const std::string& gbk) {
    const std::string utf8 = text::gbkToUtf8(gbk);
    // readText makes the same control check on plain text, with the same allowed set, so the two
    // must change together or an export could be refused on import.
    if (utf8CarriesExactly(gbk, utf8) && !hasControlCharacter(gbk, controlsAllowedIn(key)))
        return jsonQuoted(key) + ": " + jsonQuoted(utf8);
    return jsonQuoted(std::string(key) + "Bytes") + ": " + jsonQuoted(hexOf(gbk));
}

std::string nodeLine(const ManifestNode& n) {
    std::string line = "{\"parent\": " + std::to_string(n.parent) +
                       ", \"kind\": " + std::to_string(n.kind) + ", " + textMember("name", n.name) +
                       ", " + textMember("remark", n.remark) +
                       ", \"expanded\": " + (n.expanded ? "true" : "false");
    // An empty directory has two meanings: with topDirectory set it is written as "", otherwise
    // the member is left out. Testing the string alone would lose the first case.
    if (n.topDirectory || !n.directory.empty())
        line += ", \"directory\": " + jsonQuoted(n.directory);
    // The encoding goes out only along with a file, because NodeReader refuses one without the
    // other.
    if (!n.file.empty()) {
        line += ", \"file\": " + jsonQuoted(n.file) + ", \"encoding\": " +
                jsonQuoted(n.encoding == CodeEncoding::Gbk ? kGbkName : kUtf8Name);
    }
    return line + "}";
}

// Reads the members of one JSON object, handing each key to `member`, which reads the value and
// answers false for a key it does not know. Refuses a key given twice.
bool readObject(JsonReader& in, const std::function<bool(const std::string&)>& member) {
    if (!in.expect('{')) return false;
    // An empty object is accepted here; the callers check for the members they need.
    if (in.accept('}')) return true;
    std::set<std::string> seen;
    do {
        std::string key;
        if (!in.readString(key) || !in.expect(':')) return false;
        if (!seen.insert(key).second) return in.fail("键“" + key + "”重复");
        // `member` also answers false when a known key has a bad value. The reader then already
        // holds that failure, and fail() keeps it rather than this message.
        if (!member(key)) return in.fail("未知的键“" + key + "”");
    } while (in.accept(','));
    return in.expect('}');
}

// A text member `key`, as UTF-8 ("name") or as the hex of its GBK bytes ("nameBytes"). Plain
// text refuses a control character (a zero byte too) that its key does not allow; the byte form
// is what the writer uses for those and carries every byte exactly, so that each export reads
// back as it was written.
bool readText(JsonReader& in, std::string_view key, bool asBytes, std::string& gbk) {
    std::string value;
    if (!in.readString(value)) return false;
    if (asBytes) {
        const std::optional<std::string> bytes = bytesOfHex(value);
        if (!bytes) return in.fail("字节串不是十六进制");
        gbk = *bytes;
        return true;
    }
    gbk = text::utf8ToGbk(value);
    return !hasControlCharacter(gbk, controlsAllowedIn(key)) ||
           in.fail((key == "remark" ? "备注" : "名称") + std::string("含有控制字符"));
}

bool readInt(JsonReader& in, int low, int high, int& out, std::string_view what) {
    std::int64_t n = 0;
    if (!in.readInteger(n)) return false;
    // The range is checked while the value still has 64 bits; narrowing first could turn a huge
    // number into a valid one.
    if (n < low || n > high) return in.fail(std::string(what) + " 超出范围");
    out = static_cast<int>(n);
    return true;
}

bool isSoundPath(JsonReader& in, const std::string& path) {
    return isInsidePath(path) || in.fail("路径“" + shownText(path) + "”不是目录之内的相对路径");
}

bool readPath(JsonReader& in, std::string& path) {
    return in.readString(path) && isSoundPath(in, path);
}

bool readEncoding(JsonReader& in, CodeEncoding& encoding) {
    std::string name;
    if (!in.readString(name)) return false;
    if (name == kUtf8Name)
        encoding = CodeEncoding::Utf8;
    else if (name == kGbkName)
        encoding = CodeEncoding::Gbk;
    else
        return in.fail("未知的编码“" + name + "”");
    return true;
}

// Reads one node. The flags and the name count belong to that node, so each needs a new reader.
// Rules that join several members wait until the object is closed, as the keys may come in any
// order.
class NodeReader {
  public:
    NodeReader(JsonReader& in, int position) : m_in(in), m_position(position) {}

    bool read(ManifestNode& node) {
        const bool ok = readObject(m_in, [&](const std::string& key) { return member(key, node); });
        if (!ok) return false;
        // "name" and "nameBytes" are different keys to readObject's duplicate check, so the count
        // is what refuses a node with both (2) or neither (0).
        if (m_names != 1) return m_in.fail("节点须有一个名称");
        if (!m_hasParent || !m_hasKind) return m_in.fail("节点缺少 parent 或 kind");
        if (m_hasEncoding && node.file.empty()) return m_in.fail("没有文件的节点不能有编码");
        if (node.topDirectory && (m_position != 0 || node.parent != -1))
            return m_in.fail("只有第一个节点的目录可以是导出目录本身");
        return true;
    }

  private:
    // "" is the top of the export itself.
    bool readDirectory(ManifestNode& node) {
        if (!m_in.readString(node.directory)) return false;
        // The empty path must be recognised before isSoundPath, which refuses it.
        node.topDirectory = node.directory.empty();
        return node.topDirectory || isSoundPath(m_in, node.directory);
    }

    bool member(const std::string& key, ManifestNode& node) {
        if (key == "parent") {
            m_hasParent = true;
            // The upper limit keeps parents before their children and rules out a node as its own
            // parent: the node at position 3 may name −1 to 2, the first node only −1.
            return readInt(m_in, -1, m_position - 1, node.parent, "parent");
        }
        if (key == "kind") {
            m_hasKind = true;
            return readInt(m_in, 0, store::kNodeKindCount - 1, node.kind, "kind");
        }
        if (key == "name" || key == "nameBytes") {
            ++m_names;
            return readText(m_in, "name", key == "nameBytes", node.name);
        }
        if (key == "remark" || key == "remarkBytes")
            return readText(m_in, "remark", key == "remarkBytes", node.remark);
        if (key == "expanded") return m_in.readBool(node.expanded);
        if (key == "directory") return readDirectory(node);
        if (key == "file") return readPath(m_in, node.file);
        if (key == "encoding") {
            m_hasEncoding = true;
            return readEncoding(m_in, node.encoding);
        }
        return false;
    }

    JsonReader& m_in;
    const int m_position;
    int m_names = 0;
    bool m_hasParent = false, m_hasKind = false, m_hasEncoding = false;
};

// Each path names one thing only, and never the manifest itself.
bool claimPaths(JsonReader& in, const ManifestNode& node, std::set<std::string>& used) {
    // Directories and files share one set, so a file may not take a directory's path either, not
    // even within the same node.
    for (const std::string* path : {&node.directory, &node.file}) {
        if (path->empty()) continue;
        if (*path == kManifestName || !used.insert(*path).second)
            return in.fail("路径“" + *path + "”用了不止一次");
    }
    return true;
}

bool readNodes(JsonReader& in, std::vector<ManifestNode>& nodes) {
    if (!in.expect('[')) return false;
    if (in.accept(']')) return true;
    std::set<std::string> used;
    do {
        ManifestNode node;
        // The list's size before the push is the position of the node being read, which later
        // nodes use as their `parent`.
        if (!NodeReader(in, static_cast<int>(nodes.size())).read(node) ||
            !claimPaths(in, node, used))
            return false;
        // Tested before the push, so the first node is not measured against itself.
        if (node.parent == -1 && !nodes.empty() && nodes.front().topDirectory)
            return in.fail("导出目录本身属于第一个节点，其他节点不能在顶层");
        nodes.push_back(std::move(node));
    } while (in.accept(','));
    return in.expect(']');
}

}  // namespace

std::string shownText(std::string text) {
    std::replace_if(text.begin(), text.end(), isControl, '?');
    return text;
}

bool isInsidePath(std::string_view path) {
    if (path.empty() || std::any_of(path.begin(), path.end(),
                                    [](char c) { return c == '\\' || c == ':' || isControl(c); }))
        return false;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('/', start);
        // For the last component `end` is npos and substr stops at the end of the path. A leading,
        // doubled or trailing '/' yields an empty part: "a/" gives "a", then "", and is refused.
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

ManifestWriter::ManifestWriter(std::ostream& out) : m_out(out) {
    m_out << "{\n  \"format\": " << jsonQuoted(kManifestFormat)
          << ",\n  \"version\": " << kManifestVersion << ",\n  \"nodes\": [";
}

void ManifestWriter::add(const ManifestNode& node) {
    // The comma goes before each node but the first, so add need not know whether another will
    // follow.
    m_out << (m_first ? "\n    " : ",\n    ") << nodeLine(node);
    m_first = false;
}

bool ManifestWriter::finish() {
    m_out << (m_first ? "]\n}\n" : "\n  ]\n}\n");
    // Flushed before the state is read, so that a failure in writing buffered bytes shows in the
    // result.
    m_out.flush();
    return m_out.good();
}

std::optional<std::vector<ManifestNode>> readManifest(std::string_view text, std::string& error) {
    JsonReader in(text);
    std::vector<ManifestNode> nodes;
    bool hasFormat = false, hasVersion = false, hasNodes = false;
    const bool read = readObject(in, [&](const std::string& key) {
        if (key == "format") {
            std::string format;
            hasFormat = in.readString(format);
            // If the string could not be read, `format` stays empty and the comparison fails too,
            // but the earlier reason is kept.
            return format == kManifestFormat || in.fail("不是导出清单");
        }
        if (key == "version") {
            std::int64_t version = 0;
            hasVersion = in.readInteger(version);
            return version == kManifestVersion ||
                   in.fail("版本 " + std::to_string(version) + " 无法读取");
        }
        if (key == "nodes") {
            hasNodes = readNodes(in, nodes);
            return hasNodes;
        }
        return false;
    });
    // The failure recorded here makes expectEnd below fail as well, so missing members take the
    // same way out as bad syntax.
    if (read && !(hasFormat && hasVersion && hasNodes)) in.fail("缺少 format、version 或 nodes");
    if (!read || !in.expectEnd()) {
        error = "第 " + std::to_string(in.errorLine()) + " 行：" + in.error();
        return std::nullopt;
    }
    return nodes;
}

}  // namespace tavrine::exchange
