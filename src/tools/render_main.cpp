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
#include "render/CodeViewRenderer.h"
#include "text/Gbk.h"

namespace {

constexpr const char* kUsage =
    "Usage: tavrine-render [--declarations-only] [--footer] [--no-raw-text] [--utf8] [FILE]\n"
    "\n"
    "Renders Easy Language code text (lines separated by CR LF) as the IDE-style HTML page of\n"
    "the code view and writes the page to standard output, exactly as the program writes its\n"
    "page file. Reads FILE, or standard input when FILE is left out.\n"
    "\n"
    "  --declarations-only  show only the declaration tables (no code, locals or libraries)\n"
    "  --footer             add the credit footer\n"
    "  --no-raw-text        leave out the section with the code text for copying back\n"
    "  --utf8               the input is UTF-8 and the page is written as UTF-8\n"
    "                       (without it, GBK bytes in and GBK bytes out)\n"
    "  --help               show this text\n"
    "\n"
    "Exit status: 0 on success, 1 when the page cannot be written, 2 when the arguments are\n"
    "wrong or FILE cannot be read.\n";

// The defaults stand for a call without options: standard input, GBK in and out, raw text section
// shown, no footer. An empty `file` means standard input.
struct Arguments {
    tavrine::RenderOptions options;
    bool footer = false;
    bool rawText = true;
    bool utf8 = false;
    bool help = false;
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
            // Only noted, while parsing goes on: an unknown option after --help still ends in
            // status 2.
            args.help = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "tavrine-render: unknown option %s (see --help)\n", arg.c_str());
            return std::nullopt;
        } else if (args.file) {
            std::fprintf(stderr, "tavrine-render: only one FILE may be given (see --help)\n");
            return std::nullopt;
        } else {
            // A lone "-" lands here too, because the option test needs more than one character; it
            // is taken as a file name, not as standard input.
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
    // Answered before any input is read, so --help neither waits for standard input nor needs a
    // readable FILE.
    if (args->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const std::optional<std::string> input = readInput(*args);
    if (!input) {
        const char* name = args->file ? args->file->c_str() : "standard input";
        std::fprintf(stderr, "tavrine-render: cannot read %s: %s\n", name, std::strerror(errno));
        return 2;
    }

    tavrine::CodeViewRenderer renderer;
    // The renderer works on GBK in both modes. With --utf8 the input is converted here and the
    // finished page is converted back below; otherwise the bytes pass through unchanged. `options`
    // shapes the rendering, while the footer and the raw text section are chosen when the page is
    // assembled.
    renderer.renderText(args->utf8 ? utf8InputAsGbk(*input) : *input, args->options);
    std::string page = renderer.assemblePage(args->footer, args->rawText);
    if (args->utf8) page = tavrine::text::gbkToUtf8(page);
    // fwrite may only fill the stream's buffer, so a full disk can show up first in fflush;
    // without that test the status would be 0 for a page cut short.
    if (std::fwrite(page.data(), 1, page.size(), stdout) != page.size() || std::fflush(stdout) != 0)
        return 1;
    return 0;
}
