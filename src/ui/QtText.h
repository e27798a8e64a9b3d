#pragma once

#include <QStringDecoder>
#include <QStringEncoder>

#include <string>

// The one place where core texts (GBK bytes) meet Qt strings. GB18030 is byte-identical to GBK
// for every GBK character and round-trips every other one, so nothing a user types is lost.
inline QString toQString(const std::string& gbk) {
    QStringDecoder decoder("GB18030");
    return decoder(QByteArrayView(gbk.data(), static_cast<qsizetype>(gbk.size())));
}

inline std::string toGbk(const QString& text) {
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder(text);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
