// tavrine-render: the code view on the command line. Code text in, page bytes out.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Version.h"
#include "render/CodeViewRenderer.h"
#include "text/Gbk.h"

namespace {

constexpr const char* kUsage =
    "用法：tavrine-render [--declarations-only] [--footer] [--no-raw-text] [--utf8] [文件]\n"
    "把易语言代码文本（行以 CR LF 分隔）排成代码视图的网页，写到标准输出，与程序写出的页面文件\n"
    "逐字节相同。读取文件；不给文件时读取标准输入。\n"
    "  --declarations-only  只显示声明表格（不含代码、局部变量与支持库）\n"
    "  --footer             加上页脚的署名\n"
    "  --no-raw-text        不附供复制回去的代码文本\n"
    "  --utf8               输入为 UTF-8，网页也写成 UTF-8（不加时输入与输出均为 GBK 字节）\n"
    "  --help               显示本说明并退出\n"
    "  --version            显示版本并退出\n"
    "退出码：0 成功；1 网页无法写出；2 参数有误或文件无法读取。\n";

// One line on standard error about the arguments; the exit code that goes with it.
int wrongArguments(const std::string& utf8) {
    std::fprintf(stderr, "tavrine-render：%s，用 --help 查看用法。\n", utf8.c_str());
    return 2;
}

struct Arguments {
    tavrine::render::RenderOptions options;
    bool footer = false;
    bool rawText = true;
    bool utf8 = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> file;
};

// The parsed arguments, or nothing after writing the reason to standard error.
std::optional<Arguments> parseArguments(const std::vector<std::string>& arguments) {
    Arguments args;
    for (const std::string& arg : arguments) {
        if (arg == "--declarations-only") {
            args.options.declarationsOnly = true;
        } else if (arg == "--footer") {
            args.footer = true;
        } else if (arg == "--no-raw-text") {
            args.rawText = false;
        } else if (arg == "--utf8") {
            args.utf8 = true;
        } else if (arg == "--help") {
            args.help = true;
        } else if (arg == "--version") {
            args.version = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            wrongArguments("未知选项“" + arg + "”");
            return std::nullopt;
        } else if (args.file) {
            wrongArguments("只能指定一个文件");
            return std::nullopt;
        } else {
            args.file = arg;
        }
    }
    return args;
}

// Every byte of the stream, or nothing when reading fails.
std::optional<std::string> readAll(std::FILE* stream) {
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) bytes.append(buffer, n);
    // fread returns 0 at the end of the stream as well as on an error, so only ferror tells them
    // apart. Bytes read before an error are dropped rather than rendered as half a page.
    if (std::ferror(stream)) return std::nullopt;
    return bytes;
}

std::optional<std::string> readInput(const Arguments& args) {
    if (!args.file) return readAll(stdin);
    // Binary mode keeps the CR LF line ends that the code text is split at.
    std::FILE* stream = tavrine::platform::openFile(*args.file, "rb");
    if (stream == nullptr) return std::nullopt;
    std::optional<std::string> bytes = readAll(stream);
    std::fclose(stream);
    return bytes;
}

// The code of UTF-8 input as GBK. A byte order mark at the start, which many editors and exporters
// write, is no code.
std::string utf8InputAsGbk(std::string_view input) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Only a mark at the very start is dropped, at most one; the same three bytes further on stay
    // in the text.
    if (input.starts_with(kByteOrderMark)) input.remove_prefix(kByteOrderMark.size());
    return tavrine::text::utf8ToGbk(input);
}

}  // namespace

int main(int argc, char** argv) {
    // Pages and code are bytes: no line-end translation on the way in or out.
    tavrine::platform::useBinaryStandardStreams();
    const std::optional<Arguments> args =
        parseArguments(tavrine::platform::programArguments(argc, argv));
    if (!args) return 2;
    if (args->help || args->version) {
        std::fputs(args->help ? kUsage : tavrine::platform::versionLine("tavrine-render").c_str(),
                   stdout);
        return 0;
    }
    const std::optional<std::string> input = readInput(*args);
    if (!input) {
        const std::string name = args->file ? "“" + *args->file + "”" : std::string("标准输入");
        std::fprintf(stderr, "tavrine-render：无法读取%s：%s\n", name.c_str(),
                     std::strerror(errno));
        return 2;
    }

    tavrine::render::CodeViewRenderer renderer;
    renderer.renderText(args->utf8 ? utf8InputAsGbk(*input) : *input, args->options);
    std::string page = renderer.assemblePage(args->footer, args->rawText);
    if (args->utf8) page = tavrine::text::gbkToUtf8(page);
    if (std::fwrite(page.data(), 1, page.size(), stdout) != page.size() || std::fflush(stdout) != 0)
        return 1;
    return 0;
}
