#include "ui/QtText.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace tavrine {

QString toQString(const std::string& gbk) {
    QStringDecoder decoder("GB18030");
    return decoder(QByteArrayView(gbk.data(), static_cast<qsizetype>(gbk.size())));
}

std::string toGbk(const QString& text) {
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder(text);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string codeFromDesktop(QString text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    text.replace(lineBreak, QStringLiteral("\r\n"));
    return toGbk(text);
}

}  // namespace tavrine
