#include "commands/ClipboardCommands.h"

#include <gtest/gtest.h>

#include "app/Shell.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace tavrine {
namespace {

using testing::gbk;
using testing::utf8;

// Compared with statusLine(), which converts the status text to UTF-8 first.
const char* const kEmptyClipboard = "剪辑板为空，不能粘贴为新建项目！";
const char* const kBadFormat = "剪辑板格式不正确，粘贴不成立！";

class ClipboardCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override { start(); }

    void start() {
        m_shell = std::make_unique<app::Shell>(m_dir.path().string(), m_desktop.ports());
        m_shell->OnMainWindowCreated();
    }
    void restart() {
        m_shell->OnMainWindowDestroying();
        m_shell.reset();
        start();
    }
    state::AppState& state() { return m_shell->state(); }
    void build(const std::string& notation) {
        ASSERT_TRUE(
            testing::TreeNotation::fillStore(state().library.store, state().library.tree, notation))
            << notation;
    }
    std::string statusLine() const { return utf8(m_desktop.status[2].text); }
    std::string codeOf(int index) {
        return state().library.store.records().textAt(state().library.tree.value(index), store::field::Code).value_or("");
    }

    testing::TempDir m_dir;
    testing::FakeDesktop m_desktop;
    std::unique_ptr<app::Shell> m_shell;
};

TEST_F(ClipboardCommandsTest, CopyCodePutsTheWholeTextPageOnTheClipboard) {
    state().textPage.codeText = gbk(".子程序 取和\r\n返回 (1)");
    commands::copyCode(state().storeSession, state().ports.clipboard);
    EXPECT_EQ(m_desktop.clipboard, state().textPage.codeText);
    state().textPage.codeText.clear();
    commands::copyCode(state().storeSession, state().ports.clipboard);
    EXPECT_EQ(m_desktop.clipboard, "");
    EXPECT_EQ(m_desktop.clipboardWrites, 2);
}

TEST_F(ClipboardCommandsTest, PasteCodeReplacesTheTextPageAndRendersIt) {
    m_desktop.clipboard = gbk(".子程序 取和, 整数型");
    const int loads = m_desktop.pageLoads;
    commands::pasteCode(state().storeSession, state().ports.clipboard);
    EXPECT_EQ(state().textPage.codeText, m_desktop.clipboard);
    EXPECT_EQ(m_desktop.codeText, m_desktop.clipboard);
    EXPECT_GT(m_desktop.pageLoads, loads);
    m_desktop.clipboard.clear();
    commands::pasteCode(state().storeSession, state().ports.clipboard);
    EXPECT_EQ(m_desktop.codeText, "");
}

TEST_F(ClipboardCommandsTest, PastedCodeReachesTheNodeWhenTheSelectionChanges) {
    build("A,B");
    state().library.tree.setSelected(1);
    m_desktop.clipboard = gbk("新代码");
    commands::pasteCode(state().storeSession, state().ports.clipboard);
    EXPECT_EQ(codeOf(1), testing::TreeNotation::codeOf("A"));
    state().library.tree.setSelected(2);
    EXPECT_EQ(utf8(codeOf(1)), "新代码");
}

struct KindCase {
    const char* label;
    // Kinds 0 to 7 are taken as given; -1, or a value outside that range such as 9, lets the text
    // decide.
    int kind;
    const char* text;
    int expectedKind;
    const char* expectedName;
};

class PasteKindTest : public ClipboardCommandsTest,
                      public ::testing::WithParamInterface<KindCase> {};

TEST_P(PasteKindTest, NamesAndKindsTheNewNode) {
    const KindCase& c = GetParam();
    m_desktop.clipboard = gbk(c.text);
    commands::pasteAsNewNode(state().storeSession, state().status, state().ports.clipboard, c.kind);
    ASSERT_EQ(state().library.tree.count(), 2) << statusLine();
    EXPECT_EQ(utf8(state().library.tree.text(1)), c.expectedName);
    EXPECT_EQ(state().library.tree.picture(1), c.expectedKind);
    EXPECT_EQ(state().library.tree.selectedPicture(1), c.expectedKind);
    store::RecordFile& records = state().library.store.records();
    const int recno = state().library.tree.value(1);
    ASSERT_TRUE(records.hasRecord(recno));
    EXPECT_EQ(utf8(records.textAt(recno, store::field::Name).value_or("")), c.expectedName);
    EXPECT_EQ(records.integerAt(recno, store::field::Icon), c.expectedKind);
    EXPECT_EQ(records.textAt(recno, store::field::Code), m_desktop.clipboard);
    EXPECT_EQ(records.integerAt(recno, store::field::Parent), 0);
}

// Two declarations in one text: the first gives kind 1 and its own name. If the second counted,
// the result would be kind 2 and 取和.
const char* const kProgramSet = ".程序集 窗口程序集1, , 公开\r\n.子程序 取和, 整数型\r\n";

// The name runs from behind the first space to the comma. A second space is therefore part of it,
// and a comma right after the space leaves it empty, which still makes a node. Without a comma the
// name ends with the line, and the carriage return must not stay on it. The lower-case .dll命令 is
// accepted as a declaration but gets kind 1 instead of 3.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PasteKindTest,
    ::testing::Values(
        KindCase{"ProgramSetDetectsCodeAndOnlyTheFirstDeclarationCounts", -1, kProgramSet, 1,
                 "窗口程序集1"},
        KindCase{"SubroutineDetectsCommand", -1, ".子程序 取和, 整数型", 2, "取和"},
        KindCase{"DllCommandDetectsInterface", -1, ".DLL命令 信息框, 整数型, \"user32\"", 3,
                 "信息框"},
        KindCase{"LowerCaseDllMatchesButIsCode", -1, ".dll命令 信息框, 整数型", 1, "信息框"},
        KindCase{"DataTypeDetectsType", -1, ".数据类型 坐标, 公开", 7, "坐标"},
        KindCase{"ConstantDetectsConstant", -1, ".常量 最大值, \"100\"", 6, "最大值"},
        KindCase{"KindOutsideTheRangeDetects", 9, ".子程序 取和, 整数型", 2, "取和"},
        KindCase{"FolderKeepsTheName", 0, ".常量 最大值, \"100\"", 0, "最大值"},
        KindCase{"ChosenCode", 1, ".子程序 取和, 整数型", 1, "取和"},
        KindCase{"ChosenCommand", 2, ".常量 甲, 1", 2, "甲"},
        KindCase{"ChosenInterface", 3, ".子程序 取和", 3, "取和"},
        KindCase{"ChosenClassModule", 4, ".程序集 类1", 4, "类1"},
        KindCase{"ChosenMethod", 5, ".子程序 方法1, , 公开", 5, "方法1"},
        KindCase{"ChosenConstant", 6, ".子程序 取和", 6, "取和"},
        KindCase{"ChosenType", 7, ".子程序 取和", 7, "取和"},
        KindCase{"SecondSpaceBeginsTheName", -1, ".子程序  取和, 整数型", 2, " 取和"},
        KindCase{"CommaRightAfterTheSpaceGivesAnEmptyName", -1, ".子程序 , 整数型", 2, ""},
        KindCase{"NameWithoutCommaLosesTheCarriageReturn", -1, ".数据类型 坐标\r\n.成员 横, 整数型",
                 7, "坐标"}),
    [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.label); });

TEST_F(ClipboardCommandsTest, EmptyClipboardAddsNothing) {
    m_desktop.clipboard.clear();
    commands::pasteAsNewNode(state().storeSession, state().status, state().ports.clipboard, -1);
    EXPECT_EQ(state().library.tree.count(), 1);
    EXPECT_EQ(statusLine(), kEmptyClipboard);
    EXPECT_EQ(m_desktop.statusWidth[2], static_cast<int>(gbk(kEmptyClipboard).size()) * 6 + 30);
}

TEST_F(ClipboardCommandsTest, TextWithoutDeclarationAddsNothingEvenWithAChosenKind) {
    for (const char* text : {"返回 (1)", ".子程序 -1, 整数型", ".版本 2"}) {
        for (int kind : {-1, 0, 3}) {
            m_desktop.clipboard = gbk(text);
            commands::pasteAsNewNode(state().storeSession, state().status, state().ports.clipboard,
                                     kind);
            EXPECT_EQ(state().library.tree.count(), 1) << text;
            EXPECT_EQ(statusLine(), kBadFormat) << text;
            EXPECT_EQ(state().library.store.records().recordCount(), 0);
        }
    }
}

struct ParentCase {
    const char* tree;
    // A tree index, with the root at 0 and -1 for nothing selected. DropTextTest uses the same
    // field as the item dropped on.
    int selected;
    const char* expected;
    int expectedIndex;
};

class PasteParentTest : public ClipboardCommandsTest,
                        public ::testing::WithParamInterface<ParentCase> {};

TEST_P(PasteParentTest, LandsInTheSelectedFolderOrBesideTheSelectedSnippet) {
    const ParentCase& c = GetParam();
    build(c.tree);
    state().library.tree.setSelected(c.selected);
    m_desktop.clipboard = gbk(".子程序 新, 整数型");
    commands::pasteAsNewNode(state().storeSession, state().status, state().ports.clipboard, -1);
    EXPECT_EQ(testing::TreeNotation::printItems(state().library.tree), c.expected);
    EXPECT_EQ(state().library.tree.selected(), c.expectedIndex);
    EXPECT_EQ(utf8(state().library.tree.text(state().library.tree.selected())), "新");
}

// With nothing or the root selected the node goes to the end of the top level. A selected folder
// takes it in as last child, even if it was empty before, as E in the last case. The case with
// G(X) shows that the index counts nested items as well: X is 4, B is 5, the new node 6.
INSTANTIATE_TEST_SUITE_P(Parents, PasteParentTest,
                         ::testing::Values(ParentCase{"F(A,B),C", -1, "F(A,B),C,M:新", 5},
                                           ParentCase{"F(A,B),C", 0, "F(A,B),C,M:新", 5},
                                           ParentCase{"F(A,B),C", 1, "F(A,B,M:新),C", 4},
                                           ParentCase{"F(A,B),C", 2, "F(A,B,M:新),C", 4},
                                           ParentCase{"F(A,G(X),B),C", 2, "F(A,G(X),B,M:新),C", 6},
                                           ParentCase{"F(A,B),C", 4, "F(A,B),C,M:新", 5},
                                           ParentCase{"F(F:E),C", 2, "F(E(M:新)),C", 3}));

// Dropped text lands where it was dropped, by the rule of the selection for a paste; the
// selection itself plays no part.
class DropTextTest : public ClipboardCommandsTest,
                     public ::testing::WithParamInterface<ParentCase> {};

TEST_P(DropTextTest, LandsInTheFolderDroppedOnOrBesideTheSnippetDroppedOn) {
    const ParentCase& c = GetParam();
    build(c.tree);
    state().library.tree.setSelected(4);
    commands::dropTextAsNewNode(state().storeSession, state().status, gbk(".子程序 新, 整数型"),
                                c.selected);
    EXPECT_EQ(testing::TreeNotation::printItems(state().library.tree), c.expected);
    EXPECT_EQ(state().library.tree.selected(), c.expectedIndex);
    EXPECT_EQ(codeOf(c.expectedIndex), gbk(".子程序 新, 整数型"));
}

INSTANTIATE_TEST_SUITE_P(Targets, DropTextTest,
                         ::testing::Values(ParentCase{"F(A,B),C", -1, "F(A,B),C,M:新", 5},
                                           ParentCase{"F(A,B),C", 1, "F(A,B,M:新),C", 4},
                                           ParentCase{"F(A,B),C", 2, "F(A,B,M:新),C", 4},
                                           ParentCase{"F(A,B),C", 4, "F(A,B),C,M:新", 5}));

TEST_F(ClipboardCommandsTest, DroppedTextWithoutDeclarationOrEmptyAddsNothing) {
    build("F(A,B),C");
    commands::dropTextAsNewNode(state().storeSession, state().status, gbk("返回 (1)"), 1);
    EXPECT_EQ(statusLine(), "拖入的文本格式不正确，不能新建节点！");
    commands::dropTextAsNewNode(state().storeSession, state().status, "", 1);
    EXPECT_EQ(state().library.tree.count(), 5);
    EXPECT_EQ(state().history.undoable(), nullptr);
}

TEST_F(ClipboardCommandsTest, NewNodeIsShownAndTheStoreFollowsTheTree) {
    build("F(A,B),C");
    state().library.tree.setSelected(2);
    m_desktop.clipboard = gbk(".子程序 新, 整数型\r\n返回 (1)");
    commands::pasteAsNewNode(state().storeSession, state().status, state().ports.clipboard, -1);
    const int index = state().library.tree.selected();
    ASSERT_EQ(index, 4);
    EXPECT_EQ(m_desktop.codeText, m_desktop.clipboard);
    EXPECT_EQ(state().textPage.ShownRecord, state().library.tree.value(index));
    EXPECT_EQ(utf8(m_desktop.status[0].text), "新");
    // While the program runs every record keeps its number, the new one the next.
    const int numbers[] = {0, 1, 2, 3, 5, 4};
    for (int i = 1; i < state().library.tree.count(); ++i)
        EXPECT_EQ(state().library.tree.value(i), numbers[i]) << i;
    restart();
    // Settled at the exit into the tree's order: item i holds record i.
    for (int i = 1; i < state().library.tree.count(); ++i)
        EXPECT_EQ(state().library.tree.value(i), i);
    EXPECT_EQ(testing::TreeNotation::printItems(state().library.tree), "F(A,B,M:新),C");
    EXPECT_EQ(state().library.tree.picture(4), 2);
    EXPECT_EQ(codeOf(4), m_desktop.clipboard);
    EXPECT_EQ(state().library.tree.selected(), 4);
}

TEST_F(ClipboardCommandsTest, LongNameIsShownAsTheStoreKeepsIt) {
    const std::string name(120, 'n');
    m_desktop.clipboard = ".子程序 " + name + ", 整数型";
    m_desktop.clipboard = gbk(m_desktop.clipboard);
    commands::pasteAsNewNode(state().storeSession, state().status, state().ports.clipboard, -1);
    ASSERT_EQ(state().library.tree.count(), 2);
    EXPECT_EQ(state().library.tree.text(1), std::string(100, 'n'));
    restart();
    EXPECT_EQ(state().library.tree.text(1), std::string(100, 'n'));
}

}  // namespace
}  // namespace tavrine
