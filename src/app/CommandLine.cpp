/*
 * Turns the program's arguments into either a request to run the window, with or without a named
 * store, or a text to print with an exit code. One pass over the arguments collects store names
 * and returns at once on help, version or a bad option. The collected names are judged only after
 * that pass, where more than one name, an empty one, or one that belongs to a device or directory
 * becomes an error reply.
 */
#include "app/CommandLine.h"

#include <filesystem>
#include <system_error>

#include "platform/FileLocations.h"
#include "platform/Files.h"
#include "platform/Version.h"

namespace tavrine::app {
namespace {

constexpr int kUsageExitCode = 2;
constexpr std::string_view kStoreOption = "--store";
constexpr std::string_view kStoreOptionWithValue = "--store=";

const char* const kHelpText =
    "用法：tavrine [--store 文件 | 文件]\n"
    "  --store 文件  打开这个数据库文件；设置文件 Tavrine.ini 与页面文件 $ide.Html 放在它旁边\n"
    "  --help        显示本说明并退出\n"
    "  --version     显示版本并退出\n"
    "不指定数据库时：安装的程序把文件放在 $XDG_DATA_HOME/Tavrine（默认 ~/.local/share/Tavrine），\n"
    "首次启动时创建；其他位置的程序所在目录已有 Tavrine.edb 或可以写入时，文件放在程序旁边，\n"
    "否则也放在那里。\n";

CommandLine reply(std::string text, int exitCode) {
    return CommandLine{false, {}, std::move(text), exitCode};
}

CommandLine usageError(const std::string& what) {
    return reply("tavrine：" + what + "，用 --help 查看用法。\n", kUsageExitCode);
}

// A lone "-" and an empty string do not count as options, so both go on as store names;
// runWithStore then refuses the empty one.
bool looksLikeOption(const std::string& argument) {
    return argument.size() > 1 && argument.front() == '-';
}

// A device, a directory or a pipe is no file a store can live in, and the settings and the page
// file would go beside it (into /dev for /dev/null): refused before anything is made.
bool isSomethingElseThanAFile(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status status =
        std::filesystem::status(platform::toPath(path), error);
    // A path that does not exist gives false here, so a store that is yet to be created can be
    // named.
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

CommandLine runWithStore(const std::vector<std::string>& stores) {
    // Names are counted, not compared, so the same file given twice is refused too.
    if (stores.size() > 1) return usageError("只能指定一个数据库文件");
    if (stores.empty()) return {};
    if (stores.front().empty()) return usageError("数据库文件名为空");
    if (isSomethingElseThanAFile(stores.front())) {
        return reply("tavrine：“" + platform::libraryOfStore(stores.front()).store +
                         "”不是普通文件（而是设备、目录或管道等），不能用作数据库。\n",
                     kUsageExitCode);
    }
    CommandLine run;
    run.storePath = stores.front();
    return run;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    std::vector<std::string> stores;
    bool optionsEnded = false;  // after "--" a name that starts with '-' is a file
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || !looksLikeOption(argument)) {
            stores.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            return reply(kHelpText, 0);
        } else if (argument == "--version") {
            return reply(platform::versionLine("Tavrine"), 0);
        } else if (argument.starts_with(kStoreOptionWithValue)) {
            stores.push_back(argument.substr(kStoreOptionWithValue.size()));
        } else if (argument == kStoreOption) {
            // The next argument is taken whatever it looks like: "--store --help" names a file
            // called "--help". The ++i below steps over it, so the loop does not read it a second
            // time.
            if (i + 1 == arguments.size()) return usageError("--store 后缺少数据库文件");
            stores.push_back(arguments[++i]);
        } else {
            return usageError("未知选项“" + argument + "”");
        }
    }
    return runWithStore(stores);
}

}  // namespace tavrine::app
