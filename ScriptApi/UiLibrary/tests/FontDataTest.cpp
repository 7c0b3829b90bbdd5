// FontData: the default record, the load-time clamp of the sizes and the property setters that
// store as given.

#include "ScriptApi/UiLibrary/UI/FontData.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using OrvexEngine::UI::FontData;

// Checks the font record in three ways: the values a default record starts with, the correction of
// its sizes after loading, and the metadata its class carries for serialization. Records are
// created through the managed runtime and their fields are read directly, which separates what a
// setter stored from what the load step made of it.
TEST(FontData, DefaultRecordsAreIndependent)
{
    RegisterUiLibraryClasses();
    FontData* first = FontData::get_defaultFontData();
    EXPECT_EQ(first->m_FontSize, 14);
    EXPECT_EQ(first->m_LineSpacing, 1.0f);
    EXPECT_EQ(first->m_MinSize, 10);
    EXPECT_EQ(first->m_MaxSize, 40);
    EXPECT_TRUE(first->m_RichText);
    EXPECT_FALSE(first->m_BestFit);
    EXPECT_EQ(first->m_Alignment, 0);
    EXPECT_EQ(first->m_Font.Get(), nullptr);
    first->set_fontSize(99);
    // The first record now holds 99, so reading 14 here fails if both calls hand out the same
    // object.
    EXPECT_EQ(FontData::get_defaultFontData()->m_FontSize, 14);
}

struct ClampCase
{
    int32_t stored, loaded;
};

TEST(FontData, LoadingClampsTheSizes)
{
    // The range is 0 to 300 with both ends included: 500 comes down to 300, -3 goes up to 0, and
    // 300, 0 and 17 stay as they are.
    const ClampCase cases[] = {{500, 300}, {-3, 0}, {300, 300}, {0, 0}, {17, 17}};
    for (const ClampCase& c : cases)
    {
        FontData* data = static_cast<FontData*>(Managed::ObjectNew(Managed::ClassOf<FontData>()));
        data->set_fontSize(c.stored);
        data->set_minSize(c.stored);
        data->set_maxSize(c.stored);
        EXPECT_EQ(data->get_fontSize(), c.stored); // the setter stores as given
        // Called directly in place of a real load; this step, not the setters, brings the three
        // sizes into range.
        data->OnAfterDeserialize();
        EXPECT_EQ(data->m_FontSize, c.loaded) << c.stored;
        EXPECT_EQ(data->m_MinSize, c.loaded) << c.stored;
        EXPECT_EQ(data->m_MaxSize, c.loaded) << c.stored;
    }
}

TEST(FontData, TheClassIsSerializableWithItsFormerNames)
{
    Managed::ClassRecord* klass = Managed::ClassOf<FontData>();
    ASSERT_NE(klass, nullptr);
    EXPECT_STREQ(klass->m_Namespace, "OrvexEngine.UI");
    // Without this flag the test would pass unchecked if the loop never met a field called m_Font.
    bool sawFont = false;
    for (const Managed::FieldRecord* fieldPointer : klass->m_Fields)
    {
        const Managed::FieldRecord& field = *fieldPointer;
        if (std::strcmp(field.m_Name, "m_Font") == 0)
        {
            sawFont = true;
            // Must stop the test on failure, since the next line reads element 0.
            ASSERT_EQ(field.m_FormerNames.size(), 1u);
            EXPECT_STREQ(field.m_FormerNames[0], "font");
        }
    }
    EXPECT_TRUE(sawFont);
}
} // namespace
