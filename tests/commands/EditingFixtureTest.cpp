#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "EditingFixture.h"

namespace tavrine::testing {
namespace {

// The fixture on its own, to see what a failed start leaves behind.
class StartedFixture : public EditingFixture {
public:
    void TestBody() override {}
    using EditingFixture::start;
    using EditingFixture::state;
};

// A start whose store cannot be written fails the test that asked for it, and what the test does
// next still finds a program: a failed set-up must not crash every test after it.
TEST(EditingFixtureStart, AStoreThatCannotBeWrittenFailsTheTestWithoutACrash) {
    StartedFixture fixture;
    EXPECT_NONFATAL_FAILURE(fixture.start("@+(unclosed"), "@+(unclosed");
    EXPECT_GE(fixture.state().library.tree.count(), 1);
}

}  // namespace
}  // namespace tavrine::testing
