#include "platform/core/TextEncoding.h"

#include <gtest/gtest.h>

namespace ql {
namespace {

// A page goes back into the set it was read in: unedited characters keep their bytes, and what
// the set lacks becomes a reference that reads back as the same character.
TEST(EncodeMarkupTest, WritesThePagesOwnSetAndRefersToWhatItLacks)
{
    const std::string markup = "<p title=\"\xC3\xA9\">\xE4\xBD\xA0\xE5\xA5\xBD \xC3\xA9\xF0\x9F\x98\x80</p>";
    EXPECT_EQ(EncodeMarkup(markup, "UTF-8"), markup);
    EXPECT_EQ(EncodeMarkup(markup, ""), markup);
    EXPECT_EQ(EncodeMarkup(markup, "GBK"),
              "<p title=\"\xA8\xA6\">\xC4\xE3\xBA\xC3 \xA8\xA6&#128512;</p>");  // é is in GBK, the emoji is not
    EXPECT_EQ(EncodeMarkup(markup, "windows-1252"), "<p title=\"\xE9\">&#20320;&#22909; \xE9&#128512;</p>");
    EXPECT_EQ(EncodeMarkup("a\xE2\x82\xAC"
                           "b",
                           "windows-1252"),
              "a\x80"
              "b");
    // A document read as UTF-16 had a byte-order mark; it gets it back.
    EXPECT_EQ(EncodeMarkup("a\xC3\xA9", "UTF-16LE"), std::string("\xFF\xFE"
                                                                 "a\0\xE9\0",
                                                                 6));
    EXPECT_EQ(EncodeMarkup("a", "no-such-set"), std::nullopt);
}

}  // namespace
}  // namespace ql
