#include <QApplication>

#include <gtest/gtest.h>

// One application object for every widget test of the binary.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
