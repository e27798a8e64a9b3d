// Speed of the code view: the render runs on every keystroke, so it must stay linear and close
// to the cost of merely escaping the same bytes (the floor printed beside each figure).
#include <cstdio>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "SnippetGenerator.h"
#include "render/CodeViewRenderer.h"
#include "text/Gbk.h"

namespace {

using tavrine::bench::bestTime;
using tavrine::bench::realisticSnippet;
using tavrine::text::utf8ToGbk;

std::string repeatedTo(std::size_t bytes, const std::string& head, const std::string& unitUtf8) {
    const std::string unit = utf8ToGbk(unitUtf8);
    std::string out = utf8ToGbk(head);
    while (out.size() < bytes) out += unit;
    return out;
}

// The floor: one pass that escapes the angle brackets of the same bytes and nothing else.
std::string escapeOnly(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

struct Times {
    double render;      // renderText and assemblePage
    double renderText;  // renderText alone
};

// Renders text as the display path does; prints time, throughput and the ratio to the floor.
Times measure(const char* name, const std::string& text) {
    const int repetitions =
        static_cast<int>(std::clamp<std::size_t>(20'000'000 / text.size(), 3, 50));
    tavrine::render::CodeViewRenderer renderer;
    std::size_t pageBytes = 0;
    const double render = bestTime(
        [&] {
            renderer.renderText(text, tavrine::render::RenderOptions{});
            pageBytes = renderer.assemblePage(false, true).size();
            return pageBytes;
        },
        repetitions);
    const double parse = bestTime(
        [&] {
            renderer.renderText(text, tavrine::render::RenderOptions{});
            return std::size_t{1};
        },
        repetitions);
    const double floor = bestTime([&] { return escapeOnly(text).size(); }, repetitions);
    const double megabytes = static_cast<double>(text.size()) / 1e6;
    std::printf(
        "%-32s %6.2f MB %8.2f ms (renderText %7.2f) %7.1f MB/s  floor %6.2f ms  ratio %5.2f  "
        "page %5.1f MB\n",
        name, megabytes, render * 1e3, parse * 1e3, megabytes / render, floor * 1e3, render / floor,
        static_cast<double>(pageBytes) / 1e6);
    return {render, parse};
}

}  // namespace

int main() {
    constexpr std::size_t kMb = 1'000'000;
    std::puts("Realistic snippets (render = renderText + assemblePage of the display path)");
    measure("realistic 100 KB", realisticSnippet(100'000));
    const Times oneMb = measure("realistic 1 MB", realisticSnippet(kMb));
    const Times tenMb = measure("realistic 10 MB", realisticSnippet(10 * kMb));
    // A page beyond the allocator's reuse limit is fresh memory each time, so the whole render
    // also pays the page faults of writing it; renderText alone shows the parse itself.
    std::printf(
        "growth 1 MB -> 10 MB: %.2f x the time, renderText alone %.2f x (10.00 is linear)\n\n",
        tenMb.render / oneMb.render, tenMb.renderText / oneMb.renderText);

    std::puts("Adversarial inputs of 1 MB");
    const std::string sub = ".子程序 s\r\n";
    measure("one line, no line break", repeatedTo(kMb, "", "a = “x” + b ' c <d> "));
    measure("one code line", repeatedTo(kMb, sub, "计数 ＝ “文本” ＋ 到文本 (i)  ' 备注 "));
    measure("constants on one line, repeated",
            repeatedTo(kMb, sub, "f (“甲”, “乙”, “甲”, “一段更长的文本常量”, “甲”) "));
    measure("opening marks without closing", repeatedTo(kMb, sub, "“"));
    measure("thousands of apostrophes", repeatedTo(kMb, sub, "x'y' "));
    measure("every keyword on one line",
            repeatedTo(kMb, sub,
                       ".计次循环首 .计次循环尾 .判断循环首 .判断循环尾 .变量循环首 .变量循环尾 "
                       ".循环判断首 .循环判断尾 .如果 .否则.如果结束.如果真 .如果真结束.判断开始 "
                       ".判断 .默认.判断结束"));
    measure("Chinese line with a remark", repeatedTo(kMb, sub + "'", "汉字文本"));
    measure("short code lines", repeatedTo(kMb, sub, "a ＝ “b” ' c\r\n"));
    measure("support-library lines", repeatedTo(kMb, "", ".支持库 unknownLibrary\r\n"));
    measure("long declaration lines",
            repeatedTo(kMb, "", ".常量 " + std::string(2000, 'x') + "\r\n"));
    measure("angle brackets", repeatedTo(kMb, sub, "<<>>"));
    return 0;
}
