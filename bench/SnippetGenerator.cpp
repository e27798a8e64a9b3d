/*
 * Builds source text from a fixed header followed by numbered subroutine blocks, with some further
 * declarations after every eighth block. A seeded generator picks the flow statements and the
 * lines inside them, and each line is converted to GBK as it is appended, so the size check counts
 * GBK bytes. The generator starts afresh on each call, so a text for a smaller target is a prefix
 * of one for a larger target.
 */
#include "SnippetGenerator.h"

#include "text/Gbk.h"

namespace tavrine::bench {
namespace {

using tavrine::text::utf8ToGbk;

// A small deterministic generator, so every run measures the same texts.
class Lcg {
  public:
    // The shift keeps the upper 31 bits of the state, since the low bits of such a generator
    // repeat after short periods. The bound must not be 0.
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

}  // namespace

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
    // Size is tested only between blocks, so the text ends on a whole block and may overshoot the
    // target; a target of 0 gives the header alone.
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
            // The bounds passed to next() must match the table sizes, here 4 and 8.
            const auto& flow = kFlow[random.next(4)];
            line(out, flow[0]);
            for (int s = 0; s < 3; ++s)
                line(out, std::string("    ") + kStatements[random.next(8)]);
            line(out, flow[1]);
            line(out, kStatements[random.next(8)]);
            if (k % 3 == 2) line(out, "  ");
        }
        line(out, "");
        // Blocks 7, 15, 23 and so on get these; reusing n keeps their names distinct.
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

}  // namespace tavrine::bench
