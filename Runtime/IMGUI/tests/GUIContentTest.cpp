// The native GUI content: UTF-16 text that owns or views its code units, and the shared content
// converted from a script's (a null one warns and gives empty content).

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/PlatformServices/tests/ThreadLogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::u16string Units(const UTF16String& s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s.text), size_t(s.length));
}

TEST(UTF16StringTest, UTF8IsConvertedIntoABufferOfItsOwn)
{
    struct Case
    {
        const char* utf8;
        std::u16string expected;
    };
    const Case cases[] = {
        {"Orvex", u"Orvex"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"}, // a surrogate pair
        {"a\xFF" "b", u"a\uFFFDb"},          // a malformed byte
        {"\xE2\x82", u"\uFFFD"},             // a truncated sequence
    };
    for (const Case& c : cases)
    {
        const UTF16String s(c.utf8);
        EXPECT_EQ(Units(s), c.expected) << c.utf8;
        EXPECT_TRUE(s.owns) << c.utf8;
    }
    // Empty text has no buffer.
    const UTF16String empty("");
    EXPECT_EQ(empty.text, nullptr);
    EXPECT_EQ(empty.length, 0);
    EXPECT_FALSE(empty.owns);
}

TEST(UTF16StringTest, AViewOwnsNothingAndACopyOwnsItsBuffer)
{
    const std::u16string script = u"label";
    UTF16String view;
    view.BorrowString(reinterpret_cast<const uint16_t*>(script.data()), int32_t(script.size()));
    EXPECT_FALSE(view.owns);
    EXPECT_EQ(view.text, reinterpret_cast<const uint16_t*>(script.data()));
    const UTF16String copy(view);
    EXPECT_TRUE(copy.owns);
    EXPECT_NE(copy.text, view.text);
    EXPECT_EQ(Units(copy), u"label");
    UTF16String assigned("other");
    assigned = copy;
    EXPECT_EQ(Units(assigned), u"label");
    // Copying its own units (a view of itself) keeps the text.
    assigned.CopyString(assigned.text, assigned.length);
    EXPECT_EQ(Units(assigned), u"label");
    view.Clear();
    EXPECT_EQ(view.text, nullptr);
}

TEST(GUIContentTest, ANullScriptContentWarnsOncePerConversionAndIsEmpty)
{
    ThreadLogCapture log;
    GUIContent& first = GUIContent::TempFromManaged(nullptr);
    EXPECT_EQ(first.m_Text.length, 0);
    EXPECT_EQ(first.m_Image, 0);
    GUIContent& second = GUIContent::TempFromManaged(nullptr);
    EXPECT_EQ(&first, &second); // the one shared content
    const std::vector<ThreadLogCapture::Entry> taken = log.Taken();
    ASSERT_EQ(taken.size(), 2u);
    for (const ThreadLogCapture::Entry& entry : taken)
    {
        EXPECT_EQ(entry.message, "GUIContent is null. Use GUIContent.none.");
        EXPECT_EQ(entry.logType, kLogTypeWarning);
    }
}
} // namespace
