#pragma once

#include <optional>
#include <string>

namespace tavrine::exchange {

// The encoding of the code files an export writes.
enum class CodeEncoding { Utf8, Gbk };

// Export and import of plain files: the dialogs that pick a directory or a file, and the progress
// of a long run with its cancel button. Paths are UTF-8; other texts GBK.
class ExchangePort {
  public:
    struct ExportChoice {
        std::string directory;
        CodeEncoding encoding = CodeEncoding::Utf8;
    };

    virtual ~ExchangePort() = default;
    // The directory to export the branch `branchName` into, with the code files' encoding;
    // nothing when the user cancelled.
    virtual std::optional<ExportChoice> chooseExportDirectory(const std::string& branchName) = 0;
    // The directory to import; nothing when the user cancelled.
    virtual std::optional<std::string> chooseImportDirectory() = 0;
    // The file to save the page of node `nodeName` in; nothing when the user cancelled.
    virtual std::optional<std::string> choosePageFile(const std::string& nodeName) = 0;
    // A run of `total` steps begins, described by `text`; each showProgress tells how many are
    // done and answers false once the user has cancelled; endProgress closes the indication.
    virtual void beginProgress(const std::string& text, int total) = 0;
    virtual bool showProgress(int done) = 0;
    virtual void endProgress() = 0;
};

}  // namespace tavrine::exchange
