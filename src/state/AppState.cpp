/*
 * Puts the program's state together and supplies the about text. The constructor taking a
 * directory only works out the library's paths and delegates to the other, which builds the groups
 * in the order their struct declares them.
 */
#include "state/AppState.h"

#include "platform/Version.h"
#include "text/Gbk.h"

namespace tavrine::state {

AppState::AppState(const std::string& programDirectory, const Ports& desktop)
    : AppState(platform::libraryInDirectory(programDirectory), desktop) {}

// settings and store are built from the path members, so the paths must stay declared ahead of
// them.
Library::Library(const platform::LibraryFiles& files)
    : StorePath(files.store),
      PagePath(files.page),
      SettingsPath(files.settings),
      settings(SettingsPath),
      store(StorePath) {}

// Both wrappers refer to pace and ports refers to the wrappers, so the declaration order pace,
// wrappers, ports must hold.
AppState::AppState(const platform::LibraryFiles& files, const Ports& desktop)
    : pace(desktop.busy),
      pacedMessages(desktop.messages, pace),
      pacedTextEntry(desktop.textEntry, pace),
      ports{.messages = pacedMessages,
            .clipboard = desktop.clipboard,
            .keys = desktop.keys,
            .window = desktop.window,
            .textEntry = pacedTextEntry,
            .exchange = desktop.exchange,
            .busy = desktop.busy,
            .clipList = desktop.clipList},
      library(files),
      status(desktop.window) {}

// Converted to GBK once, at the first call; later calls return the same string.
const std::string& AboutText() {
    static const std::string text = text::utf8ToGbk(
        "本工具是专为管理易语言代码而编写的，适用于易语言代码的收集、整理，并提供模拟易语言IDE环境"
        "显示代码的功能。\r\n"
        "\r\n"
        "Tavrine " TAVRINE_VERSION
        "：代码树、数据库与界面由 Tavrine 开发组编写；IDE 表格显示模块亦为本开发组所作。\r\n"
        "\r\n"
        "更多说明与更新请参阅随程序附带的 README 文档。");
    return text;
}

}  // namespace tavrine::state
