// The UI library's fitters and canvas scaler given by their serialized fields in a source: the
// builder writes them through their scripts' field lists, and behaviours loaded from the built file
// hold every value, with and without stored layouts.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/ScriptInstanceTestSupport.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "ScriptApi/UiLibrary/UI/AspectRatioFitter.h"
#include "ScriptApi/UiLibrary/UI/CanvasScaler.h"
#include "ScriptApi/UiLibrary/UI/ContentSizeFitter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using OrvexEngine::UI::AspectRatioFitter;
using OrvexEngine::UI::CanvasScaler;
using OrvexEngine::UI::ContentSizeFitter;

// Every field away from its default.
constexpr const char* kUiLayoutSource = R"({
  "scriptManager": 1000,
  "objects": [
    { "class": "MonoBehaviour", "pathID": 100,
      "fields": { "m_Script": "script:OrvexEngine.UI.ContentSizeFitter", "m_Name": "", "m_Enabled": true,
                  "m_HorizontalFit": 1, "m_VerticalFit": 2 } },
    { "class": "MonoBehaviour", "pathID": 101,
      "fields": { "m_Script": "script:OrvexEngine.UI.AspectRatioFitter", "m_Name": "", "m_Enabled": true,
                  "m_AspectMode": 4, "m_AspectRatio": 0.5 } },
    { "class": "MonoBehaviour", "pathID": 102,
      "fields": { "m_Script": "script:OrvexEngine.UI.CanvasScaler", "m_Name": "", "m_Enabled": true,
                  "m_UiScaleMode": 2, "m_ReferencePixelsPerUnit": 64, "m_ScaleFactor": 1.5,
                  "m_ReferenceResolution": { "x": 750, "y": 1334 }, "m_ScreenMatchMode": 1,
                  "m_MatchWidthOrHeight": 0.25, "m_PhysicalUnit": 1, "m_FallbackScreenDPI": 160,
                  "m_DefaultSpriteDPI": 72, "m_DynamicPixelsPerUnit": 3 } }
  ]
})";

// The bool parameter decides whether the file is built with type trees, so the same source and the
// same checks run for both ways of storing it.
class DataBuilderUiLayoutTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(DataBuilderUiLayoutTest, FittersAndTheScalerReadBackEveryField)
{
    // Registration comes before the build in each test body, because gtest can run a test alone or
    // in another order.
    EnsureDataBuilderClassesRegistered();
    DataBuildOptions options;
    options.typeTrees = GetParam();
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(kUiLayoutSource, "uilayout.json", options, bytes, error)) << error;

    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    // The behaviours again, now that their scripts name their classes.
    std::map<SInt64, void*> read = ReadScriptInstances(file, {100, 101, 102});
    // The map's operator[] adds a null entry for a path ID that was not read, so a missing
    // behaviour reaches the loop below as null and is reported by its ID. The slot is the path ID
    // minus 100: the CanvasScaler, 102, lands in slot 2.
    void* instances[3] = {read[100], read[101], read[102]};
    for (SInt64 pathID = 100; pathID <= 102; ++pathID)
        ASSERT_NE(instances[pathID - 100], nullptr) << pathID;

    // The instances come as void*, so these casts are unchecked. Each one is right only while its
    // slot matches the script given to that path ID in the source; reordering the objects means
    // changing the casts too.
    auto* content = static_cast<ContentSizeFitter*>(instances[0]);
    EXPECT_EQ(content->m_HorizontalFit, ContentSizeFitter::FitMode::MinSize);
    EXPECT_EQ(content->m_VerticalFit, ContentSizeFitter::FitMode::PreferredSize);
    auto* aspect = static_cast<AspectRatioFitter*>(instances[1]);
    // Enums are stored as numbers, and the test ties each number to its name: 4 must read as
    // EnvelopeParent. Renumbering an enum would change what existing sources mean, and fails here.
    EXPECT_EQ(aspect->m_AspectMode, AspectRatioFitter::AspectMode::EnvelopeParent);
    // Exact comparison works because the fractions in the source (0.5, 1.5, 0.25) have exact
    // binary forms. A value such as 0.1 needs the same float literal on this side.
    EXPECT_EQ(aspect->m_AspectRatio, 0.5f);
    auto* scaler = static_cast<CanvasScaler*>(instances[2]);
    EXPECT_EQ(scaler->m_UiScaleMode, CanvasScaler::ScaleMode::ConstantPhysicalSize);
    EXPECT_EQ(scaler->m_ReferencePixelsPerUnit, 64.0f);
    EXPECT_EQ(scaler->m_ScaleFactor, 1.5f);
    EXPECT_EQ(scaler->m_ReferenceResolution.x, 750.0f);
    EXPECT_EQ(scaler->m_ReferenceResolution.y, 1334.0f);
    EXPECT_EQ(scaler->m_ScreenMatchMode, CanvasScaler::ScreenMatchMode::Expand);
    EXPECT_EQ(scaler->m_MatchWidthOrHeight, 0.25f);
    EXPECT_EQ(scaler->m_PhysicalUnit, CanvasScaler::Unit::Millimeters);
    EXPECT_EQ(scaler->m_FallbackScreenDPI, 160.0f);
    EXPECT_EQ(scaler->m_DefaultSpriteDPI, 72.0f);
    EXPECT_EQ(scaler->m_DynamicPixelsPerUnit, 3.0f);
    // The run-time values are not stored: they keep their starting values.
    EXPECT_EQ(scaler->m_PrevScaleFactor, 1.0f);
    // The source sets 64 pixels per unit and a scale of 1.5, so 100 and 1 here also show that
    // loading does not copy the serialized values into these two.
    EXPECT_EQ(scaler->m_PrevReferencePixelsPerUnit, 100.0f);
}

INSTANTIATE_TEST_SUITE_P(StoredLayouts, DataBuilderUiLayoutTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The suffix becomes part of the test's name, where gtest accepts
                             // only letters, digits and underscores and needs each one to be
                             // different.
                             return info.param ? std::string("WithTypeTrees") : std::string("WithoutTypeTrees");
                         });

TEST(DataBuilderUiLayoutFieldsTest, ARunTimeFieldIsNotASourceField)
{
    EnsureDataBuilderClassesRegistered();
    std::string source = kUiLayoutSource;
    // 24 is the length of the key with its two quotes (22 + 2). Only the key is swapped and its
    // value 3 stays, so the source is still well-formed and differs from the one that builds above
    // in this name alone.
    source.replace(source.find("\"m_DynamicPixelsPerUnit\""), 24, "\"m_PrevScaleFactor\"");
    std::vector<UInt8> bytes;
    std::string error;
    EXPECT_FALSE(BuildSerializedFileFromJson(source, "uilayout.json", DataBuildOptions{}, bytes, error));
    // The message must name the field; otherwise a failure for some unrelated reason would pass as
    // the expected refusal.
    EXPECT_NE(error.find("m_PrevScaleFactor"), std::string::npos) << error;
}
} // namespace
