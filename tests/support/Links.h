#pragma once

#include <gtest/gtest.h>

// Making a symbolic link on Windows needs a right that a user does not have by default (and
// there are no named pipes beside files): a test that makes either is skipped there, saying why.
#ifdef _WIN32
#define TAVRINE_SKIP_WITHOUT_LINKS() \
    GTEST_SKIP() << "symbolic links need a right that a Windows user lacks by default"
#else
#define TAVRINE_SKIP_WITHOUT_LINKS() static_cast<void>(0)
#endif
