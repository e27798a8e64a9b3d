#include "ui/InterfaceFont.h"

#include <QApplication>
#include <QFont>

namespace tavrine::ui {

void useChineseInterfaceFont() {
#ifdef _WIN32
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("Microsoft YaHei UI"), QStringLiteral("Microsoft YaHei"),
                      QStringLiteral("SimSun")});
    font.setPointSize(9);
    QApplication::setFont(font);
#endif
}

}  // namespace tavrine::ui
