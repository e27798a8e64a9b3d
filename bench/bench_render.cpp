// Speed of the code view: the render runs on every keystroke, so it must stay linear and close
// to the cost of merely escaping the same bytes (the floor printed beside each figure).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "render/CodeViewRenderer.h"
#include "text/Gbk.h"

namespace {

using tavrine::text::utf8ToGbk;

// A small deterministic generator, so every run measures the same texts.
class Lcg {
  public:
    unsigned next(unsigned bound) {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(m_state >> 33) % bound;
    }

  private:
    unsigned long long m_state = 42;
};

void line(std::string& out, const std::string& utf8) {
    out.append(utf8ToGbk(utf8)).append("\r\n");
}

std::string realisticSnippet(std::size_t targetBytes) {
    static const char* const kStatements[] = {
        "计数 ＝ 计数 ＋ 1",
        "信息框 (“操作已完成，请检查结果。”, 0, “提示”)",
        "结果 ＝ 取文本长度 (内容) ＋ 到整数 (“12”)  ' 长度加上偏移",
        "编辑框1.内容 ＝ “第” ＋ 到文本 (i) ＋ “行”",
        "' 这里处理每一个元素 <注意> 边界",
        "调试输出 (“a” ＝ “a”, 数组 [i], “值：”)",
        "返回 (真)",
        "总和 ＝ 总和 ＋ 数组 [i] × 2  ' 累加",
    };
    static const char* const kFlow[][2] = {
        {".如果真 (计数 ＞ 10)", ".如果真结束"},
        {".计次循环首 (取数组成员数 (数组), i)", ".计次循环尾 ()"},
        {".判断循环首 (条件 ＝ 真)", ".判断循环尾 ()"},
        {".如果 (a ＜ b 且 c ≠ “x”)", ".如果结束"},
    };
    Lcg random;
    std::string out;
    line(out, ".版本 2");
    line(out, ".支持库 krnln");
    line(out, ".支持库 iext");
    line(out, "");
    line(out, ".程序集 窗口程序集1, , , 主窗口的程序集");
    line(out, ".程序集变量 全局计数, 整数型");
    line(out, ".程序集变量 名单, 文本型, , \"0\", 保存名字");
    line(out, "");
    for (int block = 0; out.size() < targetBytes; ++block) {
        const std::string n = std::to_string(block);
        line(out, ".子程序 处理数据" + n + ", 整数型, 公开, 处理第 " + n + " 组数据");
        line(out, ".参数 内容, 文本型");
        line(out, ".参数 数组, 整数型, 参考 数组, 输入的数组");
        line(out, ".局部变量 i, 整数型");
        line(out, ".局部变量 总和, 整数型, 静态, , 累计值");
        line(out, ".局部变量 缓冲, 字节型, , \"100\"");
        line(out, "");
        for (int k = 0; k < 6; ++k) {
            const auto& flow = kFlow[random.next(4)];
            line(out, flow[0]);
            for (int s = 0; s < 3; ++s)
                line(out, std::string("    ") + kStatements[random.next(8)]);
            line(out, flow[1]);
            line(out, kStatements[random.next(8)]);
            if (k % 3 == 2) line(out, "  ");
        }
        line(out, "");
        if (block % 8 == 7) {
            line(out, ".数据类型 坐标" + n + ", 公开, 平面上的点");
            line(out, "    .成员 x, 整数型, , , 横坐标");
            line(out, "    .成员 名称, 文本型, 传址, \"4\"");
            line(out, ".常量 最大值" + n + ", \"100\", 公开, 上限");
            line(out, ".DLL命令 取标题" + n +
                          ", 整数型, \"user32.dll\", \"GetWindowTextA\", 公开, 读标题");
            line(out, "    .参数 句柄, 整数型");
            line(out, "    .参数 缓冲区, 文本型, 传址");
            line(out, "");
        }
    }
    return out;
}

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

// Best of several runs, in seconds.
double bestTime(const std::function<std::size_t()>& run, int repetitions) {
    double best = 1e300;
    std::size_t sink = 0;
    for (int r = 0; r < repetitions; ++r) {
        const auto start = std::chrono::steady_clock::now();
        sink += run();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    if (sink == 0) std::puts("");
    return best;
}

// Renders text as the display path does; prints time, throughput and the ratio to the floor.
double measure(const char* name, const std::string& text) {
    const int repetitions =
        static_cast<int>(std::clamp<std::size_t>(20'000'000 / text.size(), 3, 50));
    tavrine::CodeViewRenderer renderer;
    std::size_t pageBytes = 0;
    const double render = bestTime(
        [&] {
            renderer.renderText(text, tavrine::RenderOptions{});
            pageBytes = renderer.assemblePage(false, true).size();
            return pageBytes;
        },
        repetitions);
    const double parse = bestTime(
        [&] {
            renderer.renderText(text, tavrine::RenderOptions{});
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
    return render;
}

}  // namespace

int main() {
    constexpr std::size_t kMb = 1'000'000;
    std::puts("Realistic snippets (render = renderText + assemblePage of the display path)");
    measure("realistic 100 KB", realisticSnippet(100'000));
    const double oneMb = measure("realistic 1 MB", realisticSnippet(kMb));
    const double tenMb = measure("realistic 10 MB", realisticSnippet(10 * kMb));
    std::printf("growth 1 MB -> 10 MB: %.2f x the time (10.00 is linear)\n\n", tenMb / oneMb);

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
