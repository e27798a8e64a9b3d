#include <QApplication>
#include <QDir>

#include <unistd.h>

#include "ui/MainWindow.h"

int main(int argc, char** argv) {
    // The browser engine's sandbox cannot run as root; ordinary users keep it.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    MainWindow window(QCoreApplication::applicationDirPath());
    window.show();
    return app.exec();
}
