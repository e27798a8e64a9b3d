#pragma once

#include <QString>

#include <string>

namespace tavrine::ui {

// GBK (GB18030) bytes to a QString.
QString toQString(const std::string& gbk);

// A QString to GBK (GB18030) bytes; every character has a GB18030 code, so nothing is lost.
std::string toGbk(const QString& text);

// Text from another program (the clipboard, a drop) as a code is kept: GBK bytes with CR LF line
// breaks, whatever breaks it came with.
std::string codeFromDesktop(QString text);

}  // namespace tavrine::ui
