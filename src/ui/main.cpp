#include <QApplication>

#include <cstdio>

#include "app/CommandLine.h"
#include "app/FileLocations.h"
#include "platform/Process.h"
#include "ui/MainWindow.h"
#include "ui/InterfaceFont.h"

namespace {

// The library the command line names, else the usual one for where the program lives.
tavrine::LibraryFiles chosenLibrary(const tavrine::CommandLine& command) {
    if (!command.storePath.empty()) return tavrine::libraryOfStore(command.storePath);
    return tavrine::defaultLibrary(QCoreApplication::applicationDirPath().toStdString(),
                                   tavrine::processEnvironment(), tavrine::currentPlatform());
}

}  // namespace

int main(int argc, char** argv) {
    // Read before the window toolkit starts, so --help and a mistyped option work without a
    // display; the toolkit then gets no arguments of its own to take.
    const tavrine::CommandLine command =
        tavrine::parseCommandLine(tavrine::platform::programArguments(argc, argv));
    if (!command.runWindow) {
        std::fputs(command.reply.c_str(), command.exitCode == 0 ? stdout : stderr);
        return command.exitCode;
    }
    // The browser engine's sandbox cannot run as root; ordinary users keep it.
    if (tavrine::platform::isSuperUser()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    int toolkitArgumentCount = 1;
    QApplication app(toolkitArgumentCount, argv);
    useChineseInterfaceFont();
    MainWindow window(chosenLibrary(command));
    window.show();
    return app.exec();
}
