#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

// File names for nodes whose names need not be file names. The same names in the same order
// always give the same file names.
namespace tavrine::exchange {

// The longest base name, in UTF-8 bytes: room is left for a "~N" suffix and ".txt" within the
// 255 bytes that file systems allow.
inline constexpr std::size_t kMaxBaseNameBytes = 200;

// A node name (GBK) made fit for a file or directory name on every common file system (UTF-8):
// each of / \ : * ? " < > | and each control character becomes '_', trailing dots and blanks go,
// a leading dot and a reserved device name (CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9, before the
// first dot, in any letter case) get a '_' in front, a name left empty becomes "_", and one longer
// than kMaxBaseNameBytes is cut at a character boundary.
std::string safeBaseName(const std::string& gbkName);

// The entries given out in one directory, compared as file systems that ignore letter case
// compare them (ASCII letters).
class DirectoryNames {
  public:
    // Keeps `entry` from being given out (the manifest's own name, say).
    void reserve(std::string_view entry);
    // A base name for the node `gbkName`, safe and free for what the node needs there: a
    // directory of that name (`directory`) and a file of that name with ".txt" (`file`). The
    // safe base name itself when free, else it with "~2", "~3", … appended; the entries are
    // reserved.
    std::string allocate(const std::string& gbkName, bool directory, bool file);

  private:
    bool isFree(const std::string& base, bool directory, bool file) const;

    std::unordered_set<std::string> m_taken;
};

// The file extension of a snippet's code file.
inline constexpr std::string_view kCodeFileExtension = ".txt";

}  // namespace tavrine::exchange
