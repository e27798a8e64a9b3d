#include "ui/QtText.h"

#include <QByteArray>
#include <QRegularExpression>

#include "text/Gbk.h"

// Through the core's converter, so that the widgets, the clipboard and the core agree on every
// byte, on every platform, whatever codecs the toolkit was built with.
namespace tavrine::ui {

QString toQString(const std::string& gbk) {
    const std::string utf8 = text::gbkToUtf8(gbk);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string toGbk(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return text::utf8ToGbk(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

std::string codeFromDesktop(QString text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    text.replace(lineBreak, QStringLiteral("\r\n"));
    return toGbk(text);
}

}  // namespace tavrine::ui
