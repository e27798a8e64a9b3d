#include "app/Shell.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/FakeDesktop.h"
#include "support/TempDir.h"

namespace tavrine {
namespace {

using testing::FakeDesktop;
using testing::gbk;

TEST(Shell, FirstRunCreatesStoreShowsRootAndShutsDownCleanly) {
    testing::TempDir dir;
    FakeDesktop desktop;
    {
        Shell shell(dir.path().string(), desktop.ports());
        shell.OnMainWindowCreated();
        AppState& s = shell.state();
        EXPECT_TRUE(desktop.messages.empty());
        EXPECT_TRUE(s.store.isOpen());
        ASSERT_EQ(s.tree.count(), 1);
        EXPECT_EQ(s.tree.text(0), gbk("易语言代码"));
        EXPECT_TRUE(s.tree.isExpanded(0));
        EXPECT_EQ(s.tree.selected(), 0);
        EXPECT_EQ(desktop.codeText, AboutText());
        EXPECT_EQ(desktop.status[2].text, gbk("子节点数目：0"));
        EXPECT_TRUE(std::filesystem::exists(s.PagePath));
        shell.OnMainWindowDestroying();
        EXPECT_FALSE(std::filesystem::exists(s.PagePath));
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("Tavrine.edb")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("Tavrine.ini")));
}

}  // namespace
}  // namespace tavrine
