#include "ui/PageFonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace tavrine::ui {

QString pageFontFamily() {
#ifdef _WIN32
    // Windows' own Chinese faces: YaHei since Vista, SimSun on every version.
    static const QStringList preferred = {QStringLiteral("Microsoft YaHei"),
                                          QStringLiteral("SimSun"), QStringLiteral("NSimSun")};
#else
    // Those the package recommends, then the usual faces of Chinese desktops.
    static const QStringList preferred = {
        QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("SimSun"), QStringLiteral("Microsoft YaHei")};
#endif
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString& family : preferred)
        if (chinese.contains(family)) return family;
    return chinese.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
                             : chinese.first();
}

}  // namespace tavrine::ui
