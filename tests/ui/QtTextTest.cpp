#include "ui/QtText.h"

#include <gtest/gtest.h>

#include "text/Gbk.h"

using namespace tavrine;

// The widgets and the core must read the same bytes as the same characters, also where
// converters disagree: the two-byte codes FE 51 and A6 D9, a four-byte character and a damaged
// byte.
TEST(QtText, ConvertsExactlyAsTheCoreDoes) {
    const std::string cases[] = {"\xFE\x51", "\xA6\xD9", "\xA8\xBC", "\x81\x35\xF4\x37",
                                 "a\x95\x32\x82\x36" "b", "\xD2\xD7\xFF"};
    for (const std::string& gbk : cases) {
        const QString shown = ui::toQString(gbk);
        EXPECT_EQ(shown.toStdString(), text::gbkToUtf8(gbk)) << text::gbkToUtf8(gbk);
        EXPECT_EQ(ui::toGbk(shown), text::utf8ToGbk(text::gbkToUtf8(gbk)));
    }
}

TEST(QtText, EveryCharacterATextCanHoldComesBack) {
    const QString typed = QString::fromUtf8("易语言 😀 㐀 \xEF\xBF\xBE \xF0\xA0\x82\x87");
    EXPECT_EQ(ui::toQString(ui::toGbk(typed)), typed);
}
