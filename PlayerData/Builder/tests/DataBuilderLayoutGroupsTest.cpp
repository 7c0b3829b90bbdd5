// The UI library's layout groups written by the builder through their serialized fields (padding,
// alignment, spacing, force expand; the grid's corner, axis, cell size, spacing and constraint)
// and read back into behaviours of the same scripts.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/ScriptInstanceTestSupport.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptNativeRecords.h"
#include "ScriptApi/UiLibrary/UI/GridLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/HorizontalLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/VerticalLayoutGroup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using namespace OrvexEngine::UI;

// The three behaviours stand alone: no game object, no transform and no references between them,
// so their order doesn't matter to the test. The padding numbers differ within the row and within
// the column, so two swapped sides would show up. The row and the column also store opposite force
// expand flags.
constexpr const char* kLayoutGroupsSource = R"({
  "scriptManager": 1000,
  "objects": [
    { "class": "MonoBehaviour", "pathID": 100,
      "fields": { "m_Script": "script:OrvexEngine.UI.HorizontalLayoutGroup", "m_Name": "Row",
                  "m_Padding": { "m_Left": 1, "m_Right": 2, "m_Top": 3, "m_Bottom": 4 },
                  "m_ChildAlignment": 4, "m_Spacing": 10.5,
                  "m_ChildForceExpandWidth": false, "m_ChildForceExpandHeight": true } },
    { "class": "MonoBehaviour", "pathID": 101,
      "fields": { "m_Script": "script:OrvexEngine.UI.VerticalLayoutGroup", "m_Name": "Column",
                  "m_Padding": { "m_Left": 5, "m_Right": 6, "m_Top": 7, "m_Bottom": 8 },
                  "m_ChildAlignment": 8, "m_Spacing": 2,
                  "m_ChildForceExpandWidth": true, "m_ChildForceExpandHeight": false } },
    { "class": "MonoBehaviour", "pathID": 102,
      "fields": { "m_Script": "script:OrvexEngine.UI.GridLayoutGroup", "m_Name": "Grid",
                  "m_Padding": { "m_Left": 9, "m_Right": 0, "m_Top": 0, "m_Bottom": 11 },
                  "m_ChildAlignment": 2, "m_StartCorner": 3, "m_StartAxis": 1,
                  "m_CellSize": { "x": 64, "y": 32 }, "m_Spacing": { "x": 4, "y": 6 },
                  "m_Constraint": 2, "m_ConstraintCount": 0 } }
  ]
})";

// The padding's values live in a native record that the managed m_Padding object points to through
// m_Ptr. Both pointers must be set. The record is returned by value, so the caller's copy stays as
// it was when the next group is read.
ScriptRectOffsetData PaddingOf(const LayoutGroup* group)
{
    return *static_cast<const ScriptRectOffsetData*>(group->m_Padding->m_Ptr);
}

// The parameter is the typeTrees option, as in the other round trip tests.
class DataBuilderLayoutGroupsTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(DataBuilderLayoutGroupsTest, TheGroupsFieldsAreWrittenAndReadBack)
{
    EnsureDataBuilderClassesRegistered();
    DataBuildOptions options;
    options.typeTrees = GetParam();
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(kLayoutGroupsSource, "layout.json", options, bytes, error)) << error;

    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    // The path IDs are the ones the source assigns: 100 for the row, 101 for the column and 102
    // for the grid. The casts below rely on that pairing.
    std::map<SInt64, void*> instances = ReadScriptInstances(file, {SInt64(100), SInt64(101), SInt64(102)});
    for (const auto& [pathID, instance] : instances)
        ASSERT_NE(instance, nullptr) << pathID;

    auto* row = reinterpret_cast<HorizontalLayoutGroup*>(instances[100]);
    ScriptRectOffsetData padding = PaddingOf(row);
    EXPECT_EQ(padding.m_Left, 1);
    EXPECT_EQ(padding.m_Right, 2);
    EXPECT_EQ(padding.m_Top, 3);
    EXPECT_EQ(padding.m_Bottom, 4);
    // The alignments used here follow row times three plus column, counted from the upper left. 4
    // is row 1, column 1, so MiddleCenter; the column's 8 is row 2, column 2, so LowerRight; the
    // grid's 2 is row 0, column 2, so UpperRight.
    EXPECT_EQ(row->m_ChildAlignment, OrvexEngine::TextAnchor::MiddleCenter);
    EXPECT_EQ(row->m_Spacing, 10.5f);
    // The row stores false for width and true for height, and the column the reverse. Exchanging
    // the two fields would fail in both groups.
    EXPECT_FALSE(row->m_ChildForceExpandWidth);
    EXPECT_TRUE(row->m_ChildForceExpandHeight);

    auto* column = reinterpret_cast<VerticalLayoutGroup*>(instances[101]);
    // Overwrites the row's copy. Only the first and the last of the four sides are compared for
    // this group and for the grid.
    padding = PaddingOf(column);
    EXPECT_EQ(padding.m_Left, 5);
    EXPECT_EQ(padding.m_Bottom, 8);
    EXPECT_EQ(column->m_ChildAlignment, OrvexEngine::TextAnchor::LowerRight);
    EXPECT_EQ(column->m_Spacing, 2.0f);
    EXPECT_TRUE(column->m_ChildForceExpandWidth);
    EXPECT_FALSE(column->m_ChildForceExpandHeight);

    auto* grid = reinterpret_cast<GridLayoutGroup*>(instances[102]);
    padding = PaddingOf(grid);
    EXPECT_EQ(padding.m_Left, 9);
    EXPECT_EQ(padding.m_Bottom, 11);
    EXPECT_EQ(grid->m_ChildAlignment, OrvexEngine::TextAnchor::UpperRight);
    // Corner 3 reads back as LowerRight, and axis 1 on the next line as Vertical.
    EXPECT_EQ(grid->m_StartCorner, GridLayoutGroup::Corner::LowerRight);
    EXPECT_EQ(grid->m_StartAxis, GridLayoutGroup::Axis::Vertical);
    EXPECT_EQ(grid->m_CellSize.x, 64.0f);
    EXPECT_EQ(grid->m_CellSize.y, 32.0f);
    // The grid's "m_Spacing" is a pair of numbers, while the row and the column store a single
    // number under the same field name. The type comes from the script's class, not from the name.
    EXPECT_EQ(grid->m_Spacing.x, 4.0f);
    EXPECT_EQ(grid->m_Spacing.y, 6.0f);
    // Constraint 2 is FixedRowCount. Its count of 0 in the next check is an edge value that must
    // come through without being raised.
    EXPECT_EQ(grid->m_Constraint, GridLayoutGroup::Constraint::FixedRowCount);
    EXPECT_EQ(grid->m_ConstraintCount, 0); // stored as given
}

// One run for each value of the option, named after whether the type trees are stored.
INSTANTIATE_TEST_SUITE_P(StoredLayouts, DataBuilderLayoutGroupsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithTypeTrees") : std::string("WithoutTypeTrees");
                         });
} // namespace
