#pragma once

#include <QString>

#include <string>

namespace tavrine {

// GBK (GB18030) bytes to a QString.
QString toQString(const std::string& gbk);

// A QString to GBK (GB18030) bytes; every character has a GB18030 code, so nothing is lost.
std::string toGbk(const QString& text);

}  // namespace tavrine
