// The main of the core's test programs: the tests, or the child role the command line names.
#include <gmock/gmock.h>

#include "platform/Process.h"
#include "support/ChildProcess.h"

int main(int argc, char** argv) {
    const auto arguments = tavrine::platform::programArguments(argc, argv);
    if (const std::optional<int> exitCode = tavrine::testing::runChildRole(arguments))
        return *exitCode;
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
