/*
 * Checks the text form in which the editing tests write and compare trees. Text is parsed into
 * records or built into a tree, and a tree printed again must give the same text, through the
 * store as well as directly. Malformed text must be refused as a whole.
 */
#include "support/TreeNotation.h"

#include "EditingFixture.h"

namespace tavrine::testing {
namespace {

class TreeNotationRoundTrip : public EditingFixture,
                              public ::testing::WithParamInterface<const char*> {};

TEST_P(TreeNotationRoundTrip, LoadsAndPrintsBackUnchanged) {
    start(GetParam());
    EXPECT_EQ(printed(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeNotationRoundTrip,
                         ::testing::Values("", "A", "F(A,B(C))", "F:Docs,C:x(M:y)",
                                           "代码库(F:空夹,I:接口一,K:类,P:方法,N:常量,T:类型)",
                                           "A(B(C(D(E)))),F", "@(A),C:X(Y)"));

// The whole form keeps the expansion marks and the items beside the root.
class TreeNotationWholeForm : public ::testing::TestWithParam<const char*> {};

TEST_P(TreeNotationWholeForm, BuildsAndPrintsBackUnchanged) {
    tree::NodeTree tree;
    ASSERT_TRUE(TreeNotation::buildTree(tree, GetParam()));
    EXPECT_EQ(TreeNotation::print(tree), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeNotationWholeForm,
                         ::testing::Values("@", "@+", "@+(F+(A,B),C),X", "@(F:E),X+(P:Y)"));

// A parent is given by its record's position counted from 1, with 0 for the root: A and B name F,
// record 1, while C goes back to 0.
TEST(TreeNotation, KindsAndParentsOfTheRecords) {
    std::vector<store::NodeRecord> records;
    ASSERT_TRUE(TreeNotation::parse("F(A,M:B),T:C", records));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].icon, 0);
    EXPECT_EQ(records[0].parent, 0);
    EXPECT_EQ(records[1].icon, 1);
    EXPECT_EQ(records[1].parent, 1);
    EXPECT_EQ(records[2].icon, 2);
    EXPECT_EQ(records[2].parent, 1);
    EXPECT_EQ(records[3].icon, 7);
    EXPECT_EQ(records[3].parent, 0);
}

TEST(TreeNotation, CodesAndExpansionOfTheRecords) {
    std::vector<store::NodeRecord> records;
    ASSERT_TRUE(TreeNotation::parse("@+(F+=(A=a b),B=),X", records));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].code, "");
    EXPECT_TRUE(records[0].expanded);
    EXPECT_EQ(records[1].code, "a b");
    EXPECT_FALSE(records[1].expanded);
    EXPECT_EQ(records[1].parent, 1);
    // "B=" sets an empty code, whereas X, without "=", gets the default from codeOf.
    EXPECT_EQ(records[2].code, "");
    EXPECT_EQ(records[3].code, TreeNotation::codeOf("X"));
    // After "@(…)" an item stands beside the root, which is parent -1.
    EXPECT_EQ(records[3].parent, -1);
}

TEST(TreeNotation, MalformedTextIsRejected) {
    std::vector<store::NodeRecord> records;
    // Among them are an unclosed bracket, a missing name, an unknown kind, empty brackets and a
    // doubled mark.
    for (const char* bad : {"F(A", "A,", ",A", "A)", "X:A", "F()", "A(B)C", "@(A", "A++", "(A)"})
        EXPECT_FALSE(TreeNotation::parse(bad, records)) << bad;
}

}  // namespace
}  // namespace tavrine::testing
