// Speed of GBK <-> UTF-8: every store read and write, every search and every widget update
// converts, so a whole-store search converts each node's code once. Long texts show throughput,
// short ones (names, menu items) the cost of one call.
#include <cstdio>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "SnippetGenerator.h"
#include "text/Gbk.h"

namespace {

using tavrine::bench::bestTime;
using tavrine::text::gbkToUtf8;
using tavrine::text::utf8ToGbk;

// Both directions over the same texts; `bytes` is the GBK size of all of them together.
void measure(const char* name, const std::vector<std::string>& gbkTexts) {
    std::vector<std::string> utf8Texts;
    std::size_t bytes = 0;
    for (const std::string& t : gbkTexts) {
        utf8Texts.push_back(gbkToUtf8(t));
        bytes += t.size();
    }
    const auto convertAll = [](const std::vector<std::string>& texts, auto convert) {
        std::size_t out = 0;
        for (const std::string& t : texts) out += convert(t).size();
        return out;
    };
    const double toUtf8 = bestTime([&] { return convertAll(gbkTexts, gbkToUtf8); }, 7);
    const double toGbk = bestTime([&] { return convertAll(utf8Texts, utf8ToGbk); }, 7);
    const double megabytes = static_cast<double>(bytes) / 1e6;
    std::printf("%-34s %8.2f MB in %6zu texts  GBK->UTF-8 %7.1f MB/s  UTF-8->GBK %7.1f MB/s\n",
                name, megabytes, gbkTexts.size(), megabytes / toUtf8, megabytes / toGbk);
}

std::vector<std::string> copies(const std::string& text, std::size_t count) {
    return std::vector<std::string>(count, text);
}

}  // namespace

int main() {
    const std::string code = tavrine::bench::realisticSnippet(20'000'000);
    measure("snippet code, one 20 MB text", {code});
    measure("snippet code, 100 KB texts", copies(code.substr(0, 100'000), 200));
    // Characters outside GBK take the four-byte form of GB18030.
    std::string rare;
    while (rare.size() < 4'000'000) rare += utf8ToGbk("€😀㐀䶵𠀀 ﹰ abc\r\n");
    measure("four-byte characters, 4 MB", {rare});
    measure("node names, 20 bytes each", copies(utf8ToGbk("窗口程序集_启动窗口"), 500'000));
    return 0;
}
