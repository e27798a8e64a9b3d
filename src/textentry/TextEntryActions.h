#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The decisions of the text entry window's buttons and keys, apart from the widgets. Texts are
// GBK; the paths of files to read and write are UTF-8, those appended to a text GBK.
namespace tavrine::textentry {

// True when closing by the close box must ask first: the text differs from the initial text,
// byte for byte.
bool closeNeedsQuestion(const std::string& currentText, const std::string& initialText);

// `text` with each path appended in order, a CR LF before each one unless the text so far is
// empty.
std::string appendFileNames(std::string text, const std::vector<std::string>& paths);

// The decoded text of the file at `path`, or nothing when the file cannot be read.
std::optional<std::string> readTextFile(const std::string& path);

// Writes `text` unchanged (no terminating zero) to `path`, replacing the file. True only when
// every byte reached the file.
bool writeTextFile(const std::string& path, const std::string& text);

// The notice after a save: "写出成功！" or "写出失败！", GBK.
const std::string& saveReportText(bool written);

// The question before the close box discards edits, GBK.
const std::string& discardQuestionText();

}  // namespace tavrine::textentry
