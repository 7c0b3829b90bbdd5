/*
 * Checks a GUIStyle as plain data, without a device, a font or a text module. A fresh style must
 * hold its defaults, and an assigned one must be independent of its source. State(i) and named
 * members such as m_Hover reach the same storage, so the order of the indices is part of what
 * other code relies on.
 */
#include "Runtime/IMGUI/GUIStyle.h"

#include <gtest/gtest.h>

TEST(GUIStyleTest, DefaultsGiveEmptyStatesWithOpaqueTextAndNoSpacing)
{
    const GUIStyle style;
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
    {
        EXPECT_EQ(style.State(i).m_Background, 0) << i;
        EXPECT_EQ(style.State(i).m_TextColor.a, 1.0f) << i;
    }
    for (const RectOffset* offset : {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow})
        EXPECT_EQ(offset->m_Left + offset->m_Right + offset->m_Top + offset->m_Bottom, 0);
    EXPECT_EQ(style.m_FontSize, 0);
    EXPECT_EQ(style.m_WordWrap, 0);
    EXPECT_EQ(style.m_TextClipping, kGUIStyleTextOverflow);
    EXPECT_EQ(style.m_ImagePosition, kGUIStyleImageLeft);
    EXPECT_EQ(style.m_RichText, 1);
    EXPECT_EQ(style.m_StretchWidth, 1);
    EXPECT_EQ(style.m_StretchHeight, 0);
    EXPECT_TRUE(style.m_Name.empty());
}

TEST(GUIStyleTest, StatesAreInStoredOrder)
{
    GUIStyle style;
    // Written by name and read by index: Hover is 1 and OnFocused is 7, the last one.
    style.m_Hover.m_Background = 2;
    style.m_OnFocused.m_Background = 8;
    EXPECT_EQ(style.State(1).m_Background, 2);
    EXPECT_EQ(style.State(7).m_Background, 8);
}

TEST(GUIStyleTest, AssignmentCopiesEveryField)
{
    GUIStyle source;
    source.m_Name = "button";
    source.m_Active.m_TextColor = ColorRGBAf(0.5f, 0.25f, 0.125f, 0.75f);
    source.m_Padding.m_Top = 4;
    source.m_Font = 77;
    source.m_ContentOffset = Vector2f(1.5f, -2.0f);
    source.m_StretchHeight = 1;
    GUIStyle copy;
    // Assigning to an existing style runs the assignment operator, which a declaration with an
    // initialiser would not.
    copy = source;
    source.m_Name = "changed"; // the copy owns its own text
    EXPECT_EQ(copy.m_Name, "button");
    EXPECT_EQ(copy.m_Active.m_TextColor.g, 0.25f);
    EXPECT_EQ(copy.m_Padding.m_Top, 4);
    EXPECT_EQ(copy.m_Font, 77);
    EXPECT_EQ(copy.m_ContentOffset.y, -2.0f);
    EXPECT_EQ(copy.m_StretchHeight, 1);
}
