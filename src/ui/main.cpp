#include <QApplication>
#include <QIcon>

#include <cstdio>

#include "app/CommandLine.h"
#include "app/Shell.h"
#include "platform/FileLocations.h"
#include "platform/Log.h"
#include "platform/Process.h"
#include "ui/InterfaceFont.h"
#include "ui/MainWindow.h"
#include "ui/OrderlyEnd.h"
#include "ui/QtDesktop.h"
#include "ui/QtFailureLog.h"
#include "ui/ToolkitTranslations.h"

namespace {

// The library the command line names, else the usual one for where the program lives.
tavrine::platform::LibraryFiles chosenLibrary(const tavrine::app::CommandLine& command) {
    if (!command.storePath.empty()) return tavrine::platform::libraryOfStore(command.storePath);
    return tavrine::platform::defaultLibrary(QCoreApplication::applicationDirPath().toStdString(),
                                             tavrine::platform::processEnvironment(),
                                             tavrine::platform::currentPlatform());
}

}  // namespace

// Launchers and task bars match the window to the installed entry by its name (the window class
// on X11, the application id on Wayland) and show the program's own icon. Outside any namespace,
// where the icon's resource initialiser is declared.
static void nameAfterTheDesktopEntry(QApplication& app) {
    const QString entry = QStringLiteral("org.tavrine.Tavrine");
    QGuiApplication::setDesktopFileName(entry);
    QCoreApplication::setApplicationName(entry);
    Q_INIT_RESOURCE(application);
    app.setWindowIcon(QIcon(QStringLiteral(":/application/%1.svg").arg(entry)));
}

int main(int argc, char** argv) {
    // Read before the window toolkit starts, so --help and a mistyped option work without a
    // display; the toolkit then gets no arguments of its own to take.
    const tavrine::app::CommandLine command =
        tavrine::app::parseCommandLine(tavrine::platform::programArguments(argc, argv));
    if (!command.runWindow) {
        std::fputs(command.reply.c_str(), command.exitCode == 0 ? stdout : stderr);
        return command.exitCode;
    }
    // The browser engine's sandbox cannot run as root; ordinary users keep it.
    if (tavrine::platform::isSuperUser()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The core's failures go to the toolkit's log for the whole run.
    tavrine::ui::QtFailureLog failureLog;
    const tavrine::platform::LogScope logging(failureLog);
    int toolkitArgumentCount = 1;
    QApplication app(toolkitArgumentCount, argv);
    tavrine::ui::installToolkitTranslations(app);
    nameAfterTheDesktopEntry(app);
    tavrine::ui::useChineseInterfaceFont();
    // Each lives as long as what is made after it needs, and they go in the reverse order: the
    // window and its controls, which observe the state, before the shell that owns the state, and
    // that before the desktop's ports, which it calls.
    tavrine::ui::QtDesktop desktop;
    tavrine::app::Shell shell(chosenLibrary(command), desktop.ports());
    tavrine::ui::MainWindow window(shell, desktop);
    tavrine::ui::OrderlyEnd orderlyEnd(window);
    window.show();
    const int exitCode = app.exec();
    orderlyEnd.finished();
    return exitCode;
}
