/*
 * Creates nodes of the eight kinds and converts existing ones, then compares the tree, the store
 * and the status bar. A new node is selected at once and its label opened for editing, so typing a
 * name is a second step that OnLabelEditEnd completes. Many tests reload with
 * restartWithoutShutdown, which shows that a change was stored when it was made and not at the
 * exit. A prefix such as M: or K: in the tree notation gives the kind; code nodes have none.
 */
#include "commands/NodeCommands.h"

#include "EditingFixture.h"
#include "commands/RemarkCommands.h"

namespace tavrine::testing {
namespace {

using NodeCommands = EditingFixture;

// kindNumber runs from 1 to 8 and is one more than the picture index and the stored Icon: kind 3,
// a command, has picture 2.
struct NewKindCase {
    int kindNumber;
    const char* shown;  // the new item in tree notation
    const char* name;
};

std::ostream& operator<<(std::ostream& out, const NewKindCase& c) {
    return out << c.kindNumber;
}

class NewNodeOfEachKind : public EditingFixture,
                          public ::testing::WithParamInterface<NewKindCase> {};

// F is 1 and A is 2, so the new node, appended as the root's last child, gets index 3. Index,
// selection and open label must all name that one item.
TEST_P(NewNodeOfEachKind, UnderTheRootIsSelectedAndOpenedForEditing) {
    const NewKindCase& c = GetParam();
    start("F(A)");
    tree().setSelected(0);
    commands::CreateNode(state().storeSession, c.kindNumber);
    EXPECT_EQ(printed(), std::string("F(A),") + c.shown);
    const int d = indexOf(c.name);
    EXPECT_EQ(d, 3);
    EXPECT_EQ(tree().selected(), d);
    EXPECT_EQ(m_desktop.labelEditIndex, d);
    EXPECT_EQ(tree().picture(d), c.kindNumber - 1);
    EXPECT_EQ(tree().selectedPicture(d), c.kindNumber - 1);
    EXPECT_EQ(status(0), c.name);
    EXPECT_EQ(m_desktop.status[0].picture, c.kindNumber - 1);
    EXPECT_EQ(m_desktop.codeText, "");
    EXPECT_EQ(stored(c.name, store::field::Name), c.name);
    EXPECT_EQ(state().library.store.records().integerAt(tree().value(d), store::field::Icon), c.kindNumber - 1);
    restartWithoutShutdown();
    EXPECT_EQ(printed(), std::string("F(A),") + c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NewNodeOfEachKind,
    ::testing::Values(NewKindCase{1, "F:新父夹", "新父夹"}, NewKindCase{2, "新代码", "新代码"},
                      NewKindCase{3, "M:新命令", "新命令"}, NewKindCase{4, "I:新接口", "新接口"},
                      NewKindCase{5, "K:新类模", "新类模"}, NewKindCase{6, "P:新方法", "新方法"},
                      NewKindCase{7, "N:新常量", "新常量"}, NewKindCase{8, "T:新类型", "新类型"}));

struct PlacementCase {
    const char* notation;
    const char* selected;  // nullptr: nothing selected
    int kindNumber;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const PlacementCase& c) {
    return out << c.notation << " " << (c.selected ? c.selected : "-") << " " << c.kindNumber;
}

class NewNodePlacement : public EditingFixture,
                         public ::testing::WithParamInterface<PlacementCase> {};

// A selected folder, even an empty one, takes the new node as its last child. With another kind
// selected the node goes to the end of the same parent, not directly behind the selection: with A
// selected in A,B the result is A,B,N:新常量. No selection counts as the root.
TEST_P(NewNodePlacement, GoesIntoAFolderOrTheRootAndBesideAnyOtherNode) {
    const PlacementCase& c = GetParam();
    start(c.notation);
    if (c.selected) {
        select(c.selected);
    } else {
        tree().setSelected(-1);
    }
    commands::CreateNode(state().storeSession, c.kindNumber);
    EXPECT_EQ(printed(), c.expected);
    EXPECT_EQ(m_desktop.labelEditIndex, tree().selected());
    restartWithoutShutdown();
    EXPECT_EQ(printed(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewNodePlacement,
    ::testing::Values(PlacementCase{"X,F(A,B),G(C)", "A", 1, "X,F(A,B,F:新父夹),G(C)"},
                      PlacementCase{"F:E,G(C)", "E", 3, "E(M:新命令),G(C)"},
                      PlacementCase{"F(A),G(C)", "F", 2, "F(A,新代码),G(C)"},
                      PlacementCase{"F(A),G(C)", nullptr, 2, "F(A),G(C),新代码"},
                      PlacementCase{"F(A(B)),G", "B", 8, "F(A(B,T:新类型)),G"},
                      PlacementCase{"A,B", "A", 7, "A,B,N:新常量"}));

// A code node is selected for the third creation, so the new folder lands in F behind the node
// made first.
TEST_F(NodeCommands, SeveralNewNodesLoadWhereTheyWereMadeEvenWithoutShutDown) {
    start("F(A),G(C),H");
    select("F");
    commands::CreateNode(state().storeSession, 2);
    commands::OnLabelEditEnd(state().storeSession, state().status, m_desktop.labelEditIndex,
                             gbk("in F"));
    select("G");
    commands::CreateNode(state().storeSession, 3);
    commands::OnLabelEditEnd(state().storeSession, state().status, m_desktop.labelEditIndex,
                             gbk("in G"));
    select("A");
    commands::CreateNode(state().storeSession, 1);
    const std::string expected = "F(A,in F,F:新父夹),G(C,M:in G),H";
    EXPECT_EQ(printed(), expected);
    restartWithoutShutdown();
    EXPECT_EQ(printed(), expected);
    // Records are numbered in tree order after the load: F 1, A 2, in F 3, 新父夹 4, G 5, C 6, in G
    // 7, H 8. The loop starts at 1 because index 0 is the root.
    for (int i = 1; i < tree().count(); ++i) EXPECT_EQ(tree().value(i), i);
}

TEST_F(NodeCommands, NewNodeInAFolderExpandsItForGood) {
    start("F:E,G");
    select("E");
    // The folder has to start collapsed, or the later checks would not show that the creation
    // expanded it.
    ASSERT_FALSE(tree().isExpanded(1));
    commands::CreateNode(state().storeSession, 2);
    EXPECT_TRUE(tree().isExpanded(indexOf("E")));
    restartWithoutShutdown();
    EXPECT_TRUE(tree().isExpanded(indexOf("E")));
}

// Creating a node moves the selection, so A's pending text must be written before the page changes
// over to the new record.
TEST_F(NodeCommands, TextOfThePreviousNodeIsStoredWhenTheNewOneIsShown) {
    start("F(A)");
    select("A");
    type("edited");
    commands::CreateNode(state().storeSession, 2);
    EXPECT_EQ(stored("A", store::field::Code), "edited");
    EXPECT_EQ(state().textPage.ShownRecord, tree().value(indexOf("新代码")));
}

// std::nullopt is a cancelled label edit: the node stays and keeps its default name. The second
// node joins F because the first, a code node, is still selected.
TEST_F(NodeCommands, NameTypedInPlaceIsStoredAndCancellingKeepsTheDefault) {
    start("F(A)");
    select("F");
    commands::CreateNode(state().storeSession, 2);
    commands::OnLabelEditEnd(state().storeSession, state().status, m_desktop.labelEditIndex,
                             gbk("取名"));
    commands::CreateNode(state().storeSession, 7);
    commands::OnLabelEditEnd(state().storeSession, state().status, m_desktop.labelEditIndex,
                             std::nullopt);
    EXPECT_EQ(printed(), "F(A,取名,N:新常量)");
    restart();
    EXPECT_EQ(printed(), "F(A,取名,N:新常量)");
}

// The tree is still loaded when the store closes. No item may appear without a record behind it,
// and no label edit may open.
TEST_F(NodeCommands, WithoutAnOpenStoreNoItemIsAdded) {
    start("F(A)");
    select("A");
    state().library.store.close();
    commands::CreateNode(state().storeSession, 2);
    EXPECT_EQ(printed(), "F(A)");
    EXPECT_EQ(m_desktop.labelEditIndex, -1);
}

TEST_F(NodeCommands, KindNumbersOutsideOneToEightDoNothing) {
    start("F(A)");
    for (int k : {0, 9, -1}) commands::CreateNode(state().storeSession, k);
    EXPECT_EQ(printed(), "F(A)");
    // The two records are F and A; the root has none.
    EXPECT_EQ(state().library.store.records().recordCount(), 2);
}

struct ConvertCase {
    const char* notation;
    const char* selected;
    store::NodeKind kind;
    const char* expected;
};

std::ostream& operator<<(std::ostream& out, const ConvertCase& c) {
    return out << c.notation << " " << c.selected << " " << static_cast<int>(c.kind);
}

class Conversion : public EditingFixture, public ::testing::WithParamInterface<ConvertCase> {};

TEST_P(Conversion, ChangesKindInTreeStoreAndStatus) {
    const ConvertCase& c = GetParam();
    start(c.notation);
    select(c.selected);
    commands::ConvertNode(state().storeSession, state().status, c.kind);
    EXPECT_EQ(printed(), c.expected);
    const int s = indexOf(c.selected);
    // Here the enum value is the picture index itself, without the offset of one that CreateNode's
    // numbers have.
    const int k = static_cast<int>(c.kind);
    EXPECT_EQ(tree().selected(), s);
    EXPECT_EQ(tree().picture(s), k);
    EXPECT_EQ(tree().selectedPicture(s), k);
    EXPECT_EQ(m_desktop.status[0].picture, k);
    // Conversion works on childless nodes, so the refreshed child count is 0 in each case.
    EXPECT_EQ(status(2), "子节点数目：0");
    restart();
    EXPECT_EQ(printed(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Conversion,
                         ::testing::Values(ConvertCase{"F(A)", "A", store::NodeKind::Folder, "F(F:A)"},
                                           ConvertCase{"F:E", "E", store::NodeKind::Constant, "N:E"},
                                           ConvertCase{"F:E", "E", store::NodeKind::Folder, "F:E"},
                                           ConvertCase{"M:Cmd", "Cmd", store::NodeKind::Code, "Cmd"},
                                           ConvertCase{"A,B", "B", store::NodeKind::Type, "A,T:B"}));

class FolderWithChildren : public EditingFixture, public ::testing::WithParamInterface<int> {};

// A folder with children can't be converted, not even to Folder. The refusal comes before the
// page's text is written back, so the store keeps "folder code" although "edited" was typed. It is
// reported in the status bar and puts nothing into messages.
TEST_P(FolderWithChildren, RefusesEveryKind) {
    start("F(A)");
    setStored("F", store::field::Code, gbk("folder code"));
    select("F");
    type("edited");
    commands::ConvertNode(state().storeSession, state().status,
                          static_cast<store::NodeKind>(GetParam()));
    EXPECT_EQ(status(2), "父夹类型的节点在有子项的情况下不能转换为其他类型。");
    // The message has 25 characters of two GBK bytes each, hence the 50; the part widens to 330.
    EXPECT_EQ(m_desktop.statusWidth[2], 50 * 6 + 30);
    EXPECT_EQ(printed(), "F(A)");
    EXPECT_EQ(tree().selected(), 1);
    EXPECT_EQ(stored("F", store::field::Icon), "0");
    EXPECT_EQ(stored("F", store::field::Code), "folder code");
    EXPECT_TRUE(m_desktop.messages.empty());
}

// The end of Range is exclusive, so this runs through 0, Folder itself, up to the last kind.
INSTANTIATE_TEST_SUITE_P(Kinds, FolderWithChildren, ::testing::Range(0, store::kNodeKindCount));

// The new node must land inside A. Had A still counted as code, it would stand beside it as A,新代码.
TEST_F(NodeCommands, ConvertedCodeNodeTakesNewNodes) {
    start("A");
    select("A");
    commands::ConvertNode(state().storeSession, state().status, store::NodeKind::Folder);
    commands::CreateNode(state().storeSession, 2);
    EXPECT_EQ(printed(), "A(新代码)");
}

// Unlike a refused conversion, a successful one stores the pending text first. Selecting B
// afterwards shows that A's new picture, 5 for a method, doesn't depend on the selection.
TEST_F(NodeCommands, ConversionStoresTheEditedText) {
    start("A,B");
    select("A");
    type("edited before converting");
    commands::ConvertNode(state().storeSession, state().status, store::NodeKind::Method);
    EXPECT_EQ(stored("A", store::field::Code), "edited before converting");
    EXPECT_EQ(utf8(m_desktop.codeText), "edited before converting");
    select("B");
    EXPECT_EQ(tree().picture(indexOf("A")), 5);
}

TEST_F(NodeCommands, ConvertingTheRootOrNothingDoesNothing) {
    start("A");
    for (int s : {0, -1}) {
        tree().setSelected(s);
        // Read after the selection is set, as that may change the status; the comparison then
        // covers the conversion alone.
        const std::string partTwo = status(2);
        commands::ConvertNode(state().storeSession, state().status, store::NodeKind::Code);
        EXPECT_EQ(tree().picture(0), 0);
        EXPECT_EQ(tree().selected(), s);
        EXPECT_EQ(status(2), partTwo);
    }
    EXPECT_EQ(printed(), "A");
}

}  // namespace
}  // namespace tavrine::testing
