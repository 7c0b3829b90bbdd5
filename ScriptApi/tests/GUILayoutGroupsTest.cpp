// The layout tree's nodes driven directly: entries with fixed sizes, rows and columns sharing
// their room, options, spaces, the word-wrap sizer and the scroll group, over the real style
// records (measuring natives stood in where a node measures text).
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "ScriptApi/Event.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUILayout.h"
#include "ScriptApi/GUILayoutEntry.h"
#include "ScriptApi/GUILayoutOption.h"
#include "ScriptApi/GUILayoutUtility.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/Internal/ValueTypeSupport.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using OrvexEngine::GUILayout;
using OrvexEngine::GUILayoutEntry;
using OrvexEngine::GUILayoutGroup;
using OrvexEngine::GUILayoutOption;
using OrvexEngine::GUILayoutUtility;
using OrvexEngine::GUIScrollGroup;
using OrvexEngine::GUIStyle;
using OrvexEngine::GUIWordWrapSizer;
using OrvexEngine::Rect;
using LayoutOptions = Managed::Array<GUILayoutOption*>;

// Builds layout nodes by hand and compares their sizes and rectangles with exact numbers. The
// helpers make option arrays, styles, entries and rows, and the fixture registers the managed
// classes and native calls they need. A check usually runs the passes in a fixed order: CalcWidth,
// SetHorizontal, CalcHeight, SetVertical, each using what the one before left in the node. Two
// tests change state that outlives them, the measuring call's slot and the current event, and put
// it back themselves.
LayoutOptions* Options(std::initializer_list<GUILayoutOption*> list)
{
    // The array gets exactly the list's length, and a null element is stored as it is, which the
    // null-option check relies on.
    auto* options = static_cast<LayoutOptions*>(
        Managed::ArrayNew(Managed::ClassOf<GUILayoutOption>(), static_cast<int>(list.size())));
    int i = 0;
    for (GUILayoutOption* option : list)
        (*options)[i++] = option;
    return options;
}

// A style that does not stretch, with the same margin on every side.
GUIStyle* MarginStyle(int32_t margin)
{
    GUIStyle* style = GUIStyle::New();
    // Without this an entry using the style would take surplus room, and the fixed widths expected
    // in the tests would not hold.
    style->set_stretchWidth(false);
    style->set_stretchHeight(false);
    style->get_margin()->set_left(margin);
    style->get_margin()->set_right(margin);
    style->get_margin()->set_top(margin);
    style->get_margin()->set_bottom(margin);
    return style;
}

// The minimum equals the maximum on both axes, so the entry has no range to share. New takes
// minimum width, maximum width, minimum height, maximum height, in that order.
GUILayoutEntry* Fixed(float width, float height, GUIStyle* style)
{
    return GUILayoutEntry::New(width, width, height, height, style);
}

// The height is pinned at 10 because the callers check widths only.
GUILayoutEntry* Ranged(float minWidth, float maxWidth, GUIStyle* style)
{
    return GUILayoutEntry::New(minWidth, maxWidth, 10.0f, 10.0f, style);
}

GUILayoutGroup* Row(std::initializer_list<GUILayoutEntry*> children)
{
    GUILayoutGroup* row = GUILayoutGroup::New();
    // A new group stacks its children vertically, as the column test relies on, so a row must
    // clear this before its width pass.
    row->isVertical = false;
    for (GUILayoutEntry* child : children)
        row->Add(child);
    return row;
}

// Walks the linked list of slots and compares the whole text, parameter types included. The result
// is null when nothing matches, so the caller has to check it before exchanging the function.
InternalCallSlotBase* LayoutSlotNamed(const char* text)
{
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::strcmp(slot->GetText(), text) == 0)
            return slot;
    return nullptr;
}

class GUILayoutGroupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This runs before each test in the fixture, so every step has to bear repeating. The
        // classes must be registered before a test calls New, and the native calls before it
        // touches a style or an event.
        ScriptComponentTest::EnsureLoadedManager();
        RegisterScriptApiClasses();
        RegisterRectOffsetInternalCalls();
        RegisterGUIStyleInternalCalls();
        RegisterGUIScriptInternalCalls();
        RegisterEventInternalCalls();
    }
};

TEST_F(GUILayoutGroupsTest, RowWithMarginsCollapsesTheInnerMarginsAndBubblesTheOuterOnes)
{
    GUIStyle* style = MarginStyle(4);
    GUILayoutEntry* first = Fixed(50.0f, 20.0f, style);
    GUILayoutEntry* second = Fixed(30.0f, 20.0f, style);
    GUILayoutGroup* row = Row({first, second});
    row->CalcWidth();
    // 50 + 4 + 30 = 84: the two margins of 4 that meet between the entries count once, not as 8.
    EXPECT_EQ(row->childMinWidth, 84.0f);
    EXPECT_EQ(row->childMaxWidth, 84.0f);
    // The margins at the row's ends become the row's own margins for its parent to use. They are
    // not part of the 84.
    EXPECT_EQ(row->m_Margin->get_left(), 4);
    EXPECT_EQ(row->m_Margin->get_right(), 4);
    EXPECT_EQ(row->minWidth, 84.0f);
    // The room is far more than 84, yet neither entry grows, since neither stretches nor has a
    // range. The second starts at 10 + 50 + 4 = 64.
    row->SetHorizontal(10.0f, 200.0f);
    EXPECT_EQ(first->rect.get_x(), 10.0f);
    EXPECT_EQ(first->rect.get_width(), 50.0f);
    EXPECT_EQ(second->rect.get_x(), 64.0f);
    EXPECT_EQ(second->rect.get_width(), 30.0f);
}

// Rows of children and their room: the x and width every child gets.
struct SharingCase
{
    const char* label;
    // A function, not a finished list: the table is built before SetUp has registered the managed
    // classes, so the entries can only be made once the test runs.
    std::vector<GUILayoutEntry*> (*children)();
    float room;
    // Both lists hold one value per child, in the order the children are added.
    std::vector<float> xs;
    std::vector<float> widths;
};

// Entries made with this style have stretch weight 1, the unit the larger weights in the table are
// measured against.
GUIStyle* StretchingStyle()
{
    GUIStyle* style = GUIStyle::New();
    style->set_stretchWidth(true);
    return style;
}

// In the range case the minimums add up to 30 and the maximums to 90, so a room of 60 lies
// halfway. Each child gets half of its own range: 10 + 10 = 20 and 20 + 20 = 40.
const SharingCase kSharingCases[] = {
    {"weights 1 and 3 share a surplus of 40",
     [] {
         // The two widths take 20 of the 60, leaving 40 to share among 1 + 3 = 4 parts of 10. The
         // first gets 10 + 10 = 20, the second 10 + 30 = 40.
         GUILayoutEntry* a = Ranged(10.0f, 10.0f, StretchingStyle());
         GUILayoutEntry* b = Ranged(10.0f, 10.0f, StretchingStyle());
         // The weight is overwritten after construction, since the style can only switch
         // stretching on or off.
         b->stretchWidth = 3;
         return std::vector<GUILayoutEntry*>{a, b};
     },
     60.0f, {0.0f, 20.0f}, {20.0f, 40.0f}},
    {"the same fraction of every range",
     [] { return std::vector<GUILayoutEntry*>{Ranged(10.0f, 30.0f, MarginStyle(0)), Ranged(20.0f, 60.0f, MarginStyle(0))}; },
     60.0f, {0.0f, 20.0f}, {20.0f, 40.0f}},
    {"positions accumulate unrounded",
     [] {
         // The running positions are 0, 10.4 and 20.8, which round to 0, 10 and 21. Adding up
         // rounded widths would put the third entry at 20 instead.
         return std::vector<GUILayoutEntry*>{Ranged(10.4f, 10.4f, MarginStyle(0)), Ranged(10.4f, 10.4f, MarginStyle(0)),
                                             Ranged(10.4f, 10.4f, MarginStyle(0))};
     },
     31.2f, {0.0f, 10.0f, 21.0f}, {10.0f, 10.0f, 10.0f}},
    {"a flexible space pushes the second entry to the far end",
     [] {
         // Only the space stretches, so it takes all that is left: 200 - 30 - 20 - 4 = 146. The 4
         // is the entries' collapsed margin, which falls after the space: 30 + 146 + 4 = 180.
         GUILayoutEntry* space = GUILayoutEntry::New(0.0f, 0.0f, 0.0f, 0.0f, GUILayoutUtility::get_spaceStyle(),
                                                     Options({GUILayout::ExpandWidth(true)}));
         // Set after New because the options are applied during construction, and ExpandWidth
         // writes this same field.
         space->stretchWidth = 10000;
         return std::vector<GUILayoutEntry*>{Ranged(30.0f, 30.0f, MarginStyle(4)), space, Ranged(20.0f, 20.0f, MarginStyle(4))};
     },
     200.0f, {0.0f, 30.0f, 180.0f}, {30.0f, 146.0f, 20.0f}},
    {"beside weight-1 entries a flexible space takes 10000 parts",
     [] {
         // All three start at width 0, so the whole room is surplus: 10002 pixels over 1 + 10000 +
         // 1 parts is one pixel for each part.
         GUILayoutEntry* space = GUILayoutEntry::New(0.0f, 0.0f, 0.0f, 0.0f, GUILayoutUtility::get_spaceStyle());
         space->stretchWidth = 10000;
         return std::vector<GUILayoutEntry*>{Ranged(0.0f, 0.0f, StretchingStyle()), space,
                                             Ranged(0.0f, 0.0f, StretchingStyle())};
     },
     10002.0f, {0.0f, 1.0f, 10001.0f}, {1.0f, 10000.0f, 1.0f}},
};

TEST_F(GUILayoutGroupsTest, RowsShareTheirRoomByRangeAndWeight)
{
    for (const SharingCase& c : kSharingCases)
    {
        SCOPED_TRACE(c.label);
        std::vector<GUILayoutEntry*> children = c.children();
        // Row takes an initializer list, which a vector filled at run time cannot supply, so the
        // row is put together here.
        GUILayoutGroup* row = GUILayoutGroup::New();
        row->isVertical = false;
        for (GUILayoutEntry* child : children)
            row->Add(child);
        // Has to come before SetHorizontal, which divides the room by the ranges and weights
        // gathered here.
        row->CalcWidth();
        row->SetHorizontal(0.0f, c.room);
        // Stops the test on a length mismatch, because the loop indexes the expected values by
        // child.
        ASSERT_EQ(children.size(), c.xs.size());
        for (size_t i = 0; i < children.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(children[i]->rect.get_x(), c.xs[i]);
            EXPECT_EQ(children[i]->rect.get_width(), c.widths[i]);
        }
    }
}

TEST_F(GUILayoutGroupsTest, OptionsApplyInOrderAndCheckTheirBoxTypes)
{
    struct Case
    {
        const char* label;
        std::vector<GUILayoutOption*> (*options)();
        float minWidth;
        float maxWidth;
    };
    // The later option wins and drags the other limit along. From 0 to 0, a maximum of 30 and then
    // a minimum of 50 lifts the maximum to 50; the other way round, the maximum of 30 pulls the
    // minimum of 50 down to 30.
    const Case cases[] = {
        {"minWidth after maxWidth", [] { return std::vector<GUILayoutOption*>{
                                               GUILayoutOption::New(GUILayoutOption::Type::maxWidth, OrvexEngine::ValueTypes::BoxFloat(30.0f)),
                                               GUILayout::MinWidth(50.0f)}; },
         50.0f, 50.0f},
        {"maxWidth after minWidth", [] { return std::vector<GUILayoutOption*>{
                                               GUILayout::MinWidth(50.0f),
                                               GUILayoutOption::New(GUILayoutOption::Type::maxWidth, OrvexEngine::ValueTypes::BoxFloat(30.0f))}; },
         30.0f, 30.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<GUILayoutOption*> list = c.options();
        // Exactly two options are read, so a new case must return at least two.
        LayoutOptions* options = Options({list[0], list[1]});
        GUILayoutEntry* entry = GUILayoutEntry::New(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none(), options);
        EXPECT_EQ(entry->minWidth, c.minWidth);
        EXPECT_EQ(entry->maxWidth, c.maxWidth);
    }

    // A group with a maxWidth option never stretches, though its style does.
    GUILayoutGroup* limited = GUILayoutGroup::New();
    limited->ApplyStyleSettings(StretchingStyle());
    limited->ApplyOptions(
        Options({GUILayoutOption::New(GUILayoutOption::Type::maxWidth, OrvexEngine::ValueTypes::BoxFloat(80.0f))}));
    // The child stretches as well, so the 0 expected below shows that the option outweighs both
    // the style and the content.
    limited->Add(Ranged(10.0f, 10.0f, StretchingStyle()));
    limited->CalcWidth();
    EXPECT_EQ(limited->stretchWidth, 0);
    EXPECT_EQ(limited->maxWidth, 80.0f);
    // A width option marks the height as user-specified, not the width.
    EXPECT_TRUE(limited->userSpecifiedHeight);
    EXPECT_FALSE(limited->userSpecifiedWidth);

    // The style's fixed width overrides what the options and children gave.
    GUIStyle* fixedStyle = GUIStyle::New();
    GUILayoutGroup* fixedGroup = GUILayoutGroup::New();
    fixedGroup->Add(Ranged(10.0f, 500.0f, MarginStyle(0)));
    fixedGroup->ApplyOptions(Options({GUILayout::MinWidth(300.0f)}));
    // The fixed width is written straight into the native style record behind the managed object.
    static_cast<::GUIStyle*>(fixedStyle->m_Ptr)->m_FixedWidth = 42.0f;
    // The style is assigned directly, without ApplyStyleSettings, so CalcWidth itself has to read
    // the fixed width from it.
    fixedGroup->m_Style = fixedStyle;
    fixedGroup->CalcWidth();
    // 42 replaces both the minimum of 300 from the option and the child's range of 10 to 500.
    EXPECT_EQ(fixedGroup->minWidth, 42.0f);
    EXPECT_EQ(fixedGroup->maxWidth, 42.0f);
    EXPECT_EQ(fixedGroup->stretchWidth, 0);

    // ExpandWidth(false) boxes the integer 0, which switches stretching off.
    GUILayoutOption* noExpand = GUILayout::ExpandWidth(false);
    EXPECT_EQ(noExpand->type, GUILayoutOption::Type::stretchWidth);
    // The class is asserted first because the unboxing that follows is only meaningful for a boxed
    // Int32.
    ASSERT_EQ(Managed::ObjectGetClass(noExpand->value), Managed::Corlib().m_Int32);
    EXPECT_EQ(Managed::UnboxAs<int32_t>(noExpand->value), 0);
    // The style asks for stretching, so a weight of 0 can only come from the option.
    GUILayoutEntry* stiff = GUILayoutEntry::New(0.0f, 0.0f, 0.0f, 0.0f, StretchingStyle(), Options({noExpand}));
    EXPECT_EQ(stiff->stretchWidth, 0);
    EXPECT_EQ(Managed::ObjectGetClass(GUILayout::Width(5.0f)->value), Managed::Corlib().m_Single);

    // A float given to a stretch kind, or an int to a size kind, is an invalid cast.
    GUILayoutOption* floatStretch =
        GUILayoutOption::New(GUILayoutOption::Type::stretchWidth, OrvexEngine::ValueTypes::BoxFloat(1.0f));
    // Unboxing wants the exact type and converts nothing, so 1.0f is refused though it equals 1.
    // The exception comes out of New, where the options are applied.
    EXPECT_EQ(CatchRaise([&] {
                  GUILayoutEntry::New(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none(), Options({floatStretch}));
              }).className,
              "InvalidCastException");
    GUILayoutOption* intWidth =
        GUILayoutOption::New(GUILayoutOption::Type::fixedWidth, OrvexEngine::ValueTypes::BoxInt(5));
    EXPECT_EQ(CatchRaise([&] {
                  GUILayoutEntry::New(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none(), Options({intWidth}));
              }).className,
              "InvalidCastException");
    // Spacing takes an int; a null option element is a null reference.
    GUILayoutGroup* spaced = GUILayoutGroup::New();
    spaced->ApplyOptions(
        Options({GUILayoutOption::New(GUILayoutOption::Type::spacing, OrvexEngine::ValueTypes::BoxInt(6))}));
    EXPECT_EQ(spaced->spacing, 6.0f);
    // The array itself is valid here; it is reading the null element that raises.
    EXPECT_EQ(CatchRaise([&] { spaced->ApplyOptions(Options({nullptr})); }).className, "NullReferenceException");
}

TEST_F(GUILayoutGroupsTest, SpacesEmptyGroupsAndTheWordWrapSizer)
{
    // A 10-pixel space in a column: 0 x 10, no stretch, no margins taken into the column.
    GUIStyle* space = GUILayoutUtility::get_spaceStyle();
    space->get_margin()->set_left(0);
    GUILayoutGroup* column = GUILayoutGroup::New();
    GUIStyle* style = MarginStyle(4);
    GUILayoutEntry* above = Fixed(20.0f, 20.0f, style);
    GUILayoutEntry* gap = GUILayoutEntry::New(0.0f, 0.0f, 10.0f, 10.0f, space,
                                              Options({GUILayout::Height(10.0f)}));
    GUILayoutEntry* below = Fixed(20.0f, 20.0f, style);
    column->Add(above);
    column->Add(gap);
    column->Add(below);
    EXPECT_EQ(gap->stretchWidth, 0);
    EXPECT_EQ(gap->stretchHeight, 0);
    // The widths are measured and placed before the heights, because a node's height may depend on
    // its placed width, as the word-wrap sizer's does below.
    column->CalcWidth();
    column->SetHorizontal(0.0f, 100.0f);
    column->CalcHeight();
    // 20 + 10 + 4 + 20: the space adds its height only; the margins between the controls on
    // either side of it still collapse to one.
    EXPECT_EQ(column->childMinHeight, 54.0f);
    column->SetVertical(0.0f, 54.0f);
    // The space starts directly under the first entry, with no margin between them.
    EXPECT_EQ(gap->rect.get_y(), 20.0f);
    EXPECT_EQ(gap->rect.get_height(), 10.0f);
    EXPECT_EQ(gap->rect.get_width(), 0.0f);
    // 20 + 10 + 4 = 34: the collapsed margin comes after the space.
    EXPECT_EQ(below->rect.get_y(), 34.0f);

    // An empty group measures its padding and SetVertical sets only its own rectangle.
    GUIStyle* padded = GUIStyle::New();
    padded->get_padding()->set_left(3);
    padded->get_padding()->set_right(5);
    padded->get_padding()->set_top(7);
    padded->get_padding()->set_bottom(1);
    GUILayoutGroup* empty = GUILayoutGroup::New();
    empty->ApplyStyleSettings(padded);
    empty->CalcWidth();
    empty->CalcHeight();
    // Left and right padding, 3 + 5 = 8. The minimum height is likewise 7 + 1 = 8.
    EXPECT_EQ(empty->minWidth, 8.0f);
    EXPECT_EQ(empty->maxWidth, 8.0f);
    EXPECT_EQ(empty->minHeight, 8.0f);
    // With no children this field reads 100, neither 0 nor the padding, so it must not be taken as
    // the content width of an empty group.
    EXPECT_EQ(empty->childMinWidth, 100.0f);
    empty->SetVertical(3.0f, 9.0f);
    EXPECT_EQ(empty->rect.get_y(), 3.0f);
    EXPECT_EQ(empty->rect.get_height(), 9.0f);

    // The word-wrap sizer measures its height at its placed width, unless both heights are forced.
    InternalCallSlotBase* calcHeight =
        LayoutSlotNamed("OrvexEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,OrvexEngine.GUIContent,System.Single)");
    ASSERT_NE(calcHeight, nullptr);
    // Static so that the lambda can use it without a capture; only a lambda without captures
    // converts to the plain function pointer the slot takes.
    static float s_AskedWidth = 0.0f;
    // The parameters and result must match the native call's signature, since the cast below
    // removes any type checking.
    float (*standIn)(void*, ScriptingObjectPtr, float) = [](void*, ScriptingObjectPtr, float width) {
        s_AskedWidth = width;
        // The height depends on the width asked for, so 1000 / 100 = 10 also proves which width
        // reached the call.
        return 1000.0f / width;
    };
    InternalCallFunction real = calcHeight->Exchange(reinterpret_cast<InternalCallFunction>(standIn));
    GUIWordWrapSizer* sizer = GUIWordWrapSizer::New(GUIStyle::New(), OrvexEngine::GUIContent::New(Managed::StringNew("w")),
                                                    Options({GUILayout::Width(100.0f)}));
    // Must come before CalcHeight, which measures at the width of the rectangle placed here.
    sizer->SetHorizontal(0.0f, 100.0f);
    sizer->CalcHeight();
    EXPECT_EQ(s_AskedWidth, 100.0f);
    EXPECT_EQ(sizer->minHeight, 10.0f);
    EXPECT_EQ(sizer->maxHeight, 10.0f);
    // Cleared so that a 0 at the end means the measuring call was never made for the second sizer.
    s_AskedWidth = 0.0f;
    GUIWordWrapSizer* forced = GUIWordWrapSizer::New(
        GUIStyle::New(), OrvexEngine::GUIContent::New(Managed::StringNew("w")),
        Options({GUILayoutOption::New(GUILayoutOption::Type::minHeight, OrvexEngine::ValueTypes::BoxFloat(12.0f)),
                 GUILayoutOption::New(GUILayoutOption::Type::maxHeight, OrvexEngine::ValueTypes::BoxFloat(40.0f))}));
    forced->SetHorizontal(0.0f, 100.0f);
    forced->CalcHeight();
    calcHeight->Exchange(real);
    EXPECT_EQ(s_AskedWidth, 0.0f);
    EXPECT_EQ(forced->minHeight, 12.0f);
    EXPECT_EQ(forced->maxHeight, 40.0f);
}

TEST_F(GUILayoutGroupsTest, ScrollGroupLaysOutOverflowingContentAtItsOwnWidth)
{
    GUIScrollGroup* scroll = GUIScrollGroup::New();
    GUILayoutEntry* wide = Fixed(500.0f, 20.0f, MarginStyle(0));
    scroll->Add(wide);
    GUIStyle* bar = GUIStyle::New();
    scroll->horizontalScrollbar = bar;
    scroll->verticalScrollbar = bar;
    scroll->CalcWidth();
    // A scroll group asks its parent for only 32, however wide its content is. The content's real
    // need of 500 is kept in calcMinWidth for the placing pass.
    EXPECT_EQ(scroll->minWidth, 32.0f);
    EXPECT_EQ(scroll->calcMinWidth, 500.0f);
    // 500 does not fit in 200, so the group turns its horizontal bar on and places the child at
    // 500, while its own rectangle keeps the 200 it was given.
    scroll->SetHorizontal(0.0f, 200.0f);
    EXPECT_TRUE(scroll->needsHorizontalScrollbar);
    EXPECT_EQ(scroll->clientWidth, 500.0f);
    EXPECT_EQ(scroll->rect.get_width(), 200.0f);
    EXPECT_EQ(wide->rect.get_width(), 500.0f);

    // Content that fits gets the room.
    GUIScrollGroup* fits = GUIScrollGroup::New();
    GUILayoutEntry* small = Fixed(50.0f, 20.0f, MarginStyle(0));
    fits->Add(small);
    fits->CalcWidth();
    fits->SetHorizontal(0.0f, 200.0f);
    fits->CalcHeight();
    fits->SetVertical(0.0f, 100.0f);
    EXPECT_FALSE(fits->needsHorizontalScrollbar);
    // The client area is at least the size of the view, so it is 200 x 100 here and not the
    // content's 50 x 20.
    EXPECT_EQ(fits->clientWidth, 200.0f);
    EXPECT_EQ(fits->clientHeight, 100.0f);

    // Content too tall without bar flags: the vertical bar's room is taken from the width and the
    // width pass re-runs at the narrower client width; the content keeps its full height.
    GUIScrollGroup* tall = GUIScrollGroup::New();
    GUILayoutEntry* stretching = GUILayoutEntry::New(50.0f, 50.0f, 500.0f, 500.0f, StretchingStyle());
    tall->Add(stretching);
    GUIStyle* verticalBar = GUIStyle::New();
    // This is the room the bar costs: 200 - 15 = 185 is the client width expected after the
    // vertical pass.
    static_cast<::GUIStyle*>(verticalBar->m_Ptr)->m_FixedWidth = 15.0f;
    tall->verticalScrollbar = verticalBar;
    tall->CalcWidth();
    tall->SetHorizontal(0.0f, 200.0f);
    // Before the heights are known no bar is counted, so the stretching child first gets the full
    // 200.
    EXPECT_EQ(stretching->rect.get_width(), 200.0f);
    tall->CalcHeight();
    EXPECT_EQ(tall->minHeight, 32.0f);
    // Only here does the group learn that 500 exceeds 100, so this call changes widths too. Widths
    // read before it are out of date.
    tall->SetVertical(0.0f, 100.0f);
    EXPECT_EQ(tall->clientWidth, 185.0f);
    EXPECT_EQ(stretching->rect.get_width(), 185.0f);
    // The second width pass narrows the content only; the group's own rectangle gets its full
    // width back.
    EXPECT_EQ(tall->rect.get_width(), 200.0f);
    EXPECT_EQ(tall->rect.get_height(), 100.0f);
    EXPECT_EQ(tall->clientHeight, 500.0f);
    EXPECT_EQ(stretching->rect.get_height(), 500.0f);
}

// A caller's own group type overrides a layout operation through the managed slot.
struct GUILayoutProbeGroup : GUILayoutGroup
{
    // Shared by all probe groups and not reset, so the expected count of 1 holds only while a
    // single probe is measured once.
    static inline int s_Calls = 0;
    void ProbeCalcWidth()
    {
        ++s_Calls;
        // Calls the base group's measuring directly. Going through the CalcWidth slot would lead
        // back into this method without end.
        GroupCalcWidth();
        // The extra pixel makes the override visible in the result as well as in the counter.
        minWidth += 1.0f;
    }
    static void RegisterManagedClass()
    {
        // The managed name CalcWidth and the virtual flag tie the method to the base operation;
        // its C++ name plays no part in the dispatch.
        Managed::ClassBuilder<GUILayoutProbeGroup>("Tests.dll", "Tests", "GUILayoutProbeGroup", GUILayoutGroup::Class())
            .Method<&GUILayoutProbeGroup::ProbeCalcWidth>("CalcWidth", Managed::kMethodPublic | Managed::kMethodVirtual)
            .Done();
    }
};

TEST_F(GUILayoutGroupsTest, ACallersGroupTypeOverridesThroughTheSlotAndTextFormsNest)
{
    // Created from the probe's own class record, since GUILayoutGroup::New would make a plain
    // group without the override.
    auto* probe = static_cast<GUILayoutProbeGroup*>(Managed::ObjectNewConstructed(Managed::ClassOf<GUILayoutProbeGroup>()));
    probe->Add(Fixed(10.0f, 10.0f, MarginStyle(0)));
    GUILayoutGroup* outer = GUILayoutGroup::New();
    outer->Add(probe);
    // The outer group knows the probe only as an entry, so a count of 1 shows that it measures
    // children through the managed slot. The width becomes 10 + 1 = 11.
    outer->CalcWidth();
    EXPECT_EQ(GUILayoutProbeGroup::s_Calls, 1);
    EXPECT_EQ(probe->minWidth, 11.0f);

    GUIStyle* label = GUIStyle::New();
    label->set_name(Managed::StringNew("label"));
    // A width that stretches is printed with a plus sign, as the group's is below, so stretching
    // is off here.
    label->set_stretchWidth(false);
    GUILayoutEntry* entry = GUILayoutEntry::New(50.0f, 50.0f, 20.0f, 20.0f, label);
    entry->SetHorizontal(0.0f, 50.0f);
    entry->SetVertical(0.0f, 20.0f);
    EXPECT_EQ(Managed::StringToUTF8(entry->ToString()),
              "OrvexEngine.GUILayoutEntry-label (x:0-50, y:0-20)   -   W: 50-50, H: 20-20");
    GUILayoutGroup* group = GUILayoutGroup::New();
    group->Add(entry);
    // The group has been neither measured nor placed, hence the zeros in its own line. The child's
    // text follows between the braces, indented by four spaces.
    const std::string text = Managed::StringToUTF8(group->ToString());
    EXPECT_EQ(text, "OrvexEngine.GUILayoutGroup- (x:0-0, y:0-0)   -   W: 0-0+, H: 0-0 Margins: 100 {\n"
                    "    OrvexEngine.GUILayoutEntry-label (x:0-50, y:0-20)   -   W: 50-50, H: 20-20\n}");
    // The nesting depth is static and shared by all nodes, so a group must restore it after
    // printing its children or later texts would be shifted.
    EXPECT_EQ(GUILayoutEntry::indent, 0);
}
// Replay hands the children out in order; one too many raises the overrun text with the event's
// raw type and leaves the cursor where it was.
TEST_F(GUILayoutGroupsTest, GetNextPastTheLastChildRaisesTheOverrunText)
{
    GUILayoutGroup* group = GUILayoutGroup::New();
    GUILayoutEntry* first = Fixed(1.0f, 1.0f, MarginStyle(0));
    GUILayoutEntry* second = Fixed(1.0f, 1.0f, MarginStyle(0));
    group->Add(first);
    group->Add(second);
    // The current event is shared by the whole process. It is saved here and put back before the
    // checks on the raised exception.
    OrvexEngine::Event* previous = OrvexEngine::Event::s_Current;
    OrvexEngine::Event* repaint = OrvexEngine::Event::New();
    static_cast<InputEvent*>(repaint->m_Ptr)->type = kInputEventRepaint;
    OrvexEngine::Event::s_Current = repaint;
    // No measuring pass is needed: GetNext only follows the order in which the children were
    // added.
    EXPECT_EQ(group->GetNext(), first);
    EXPECT_EQ(group->GetNext(), second);
    const Raised raised = CatchRaise([&] { group->GetNext(); });
    OrvexEngine::Event::s_Current = previous;
    EXPECT_EQ(raised.className, "ArgumentException");
    // Controls are counted from 0, so the two children are 0 and 1, and the third request is for
    // control 2.
    EXPECT_EQ(raised.message, "Getting control 2's position in a group with only 2 controls when doing Repaint\nAborting");
    EXPECT_EQ(group->cursor, 2);
    // Moves the cursor back to the first child, so the group can be replayed from the start even
    // after an overrun.
    group->ResetCursor();
    EXPECT_EQ(group->GetNext(), first);
}
} // namespace
