// The UI library's raw image, mask and vertex effects written by the builder through their stored
// fields (the graphic's own among them) and read back from the built file with the same values.
// The run-time fields (the masking state, the caches) are not stored.

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/ScriptInstanceTestSupport.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/PlayerAndLoading/Serialize/TypeTree.h"
#include "ScriptApi/UiLibrary/UI/Mask.h"
#include "ScriptApi/UiLibrary/UI/PositionAsUV1.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"
#include "ScriptApi/UiLibrary/UI/Shadow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Rect;
using OrvexEngine::Vector2;

// The raw image refers to its texture by path ID 10 and not by name. The texture's 4 by 2 pixels
// come from "make", which fills them with one colour. The material is left out of the raw image,
// and the last behaviour gives nothing beyond its script and name, so the test can check what
// unstored values look like.
constexpr const char* kMaskAndEffectsSource = R"({
  "scriptManager": true,
  "objects": [
    { "class": "Texture2D", "pathID": 10, "make": { "pixels": "solid", "size": [4, 2], "format": 4,
                                                   "color": [10, 20, 30, 255] },
      "fields": { "m_Name": "Picture" } },
    { "class": "MonoBehaviour", "pathID": 20,
      "fields": { "m_Script": "script:OrvexEngine.UI.RawImage", "m_Name": "Raw",
                  "m_Color": { "r": 0.5, "g": 0.25, "b": 1, "a": 0.75 },
                  "m_Texture": 10, "m_UVRect": { "x": 0.25, "y": 0, "width": 0.5, "height": 1 } } },
    { "class": "MonoBehaviour", "pathID": 21,
      "fields": { "m_Script": "script:OrvexEngine.UI.Mask", "m_Name": "Mask", "m_ShowMaskGraphic": false } },
    { "class": "MonoBehaviour", "pathID": 22,
      "fields": { "m_Script": "script:OrvexEngine.UI.Shadow", "m_Name": "Shadow",
                  "m_EffectColor": { "r": 0.1, "g": 0.2, "b": 0.3, "a": 0.4 },
                  "m_EffectDistance": { "x": 4, "y": -4 }, "m_UseGraphicAlpha": false } },
    { "class": "MonoBehaviour", "pathID": 23,
      "fields": { "m_Script": "script:OrvexEngine.UI.Outline", "m_Name": "Outline",
                  "m_EffectColor": { "r": 1, "g": 1, "b": 1, "a": 1 },
                  "m_EffectDistance": { "x": 2, "y": 3 }, "m_UseGraphicAlpha": true } },
    { "class": "MonoBehaviour", "pathID": 24,
      "fields": { "m_Script": "script:OrvexEngine.UI.PositionAsUV1", "m_Name": "PositionAsUV1" } }
  ]
})";

// The parameter is the typeTrees option. It also decides whether the test's last block, which
// inspects the stored trees, is run.
class DataBuilderMaskAndEffectsTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(DataBuilderMaskAndEffectsTest, TheStoredFieldsReadBack)
{
    EnsureDataBuilderClassesRegistered();
    DataBuildOptions options;
    options.typeTrees = GetParam();
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(kMaskAndEffectsSource, "ui.json", options, bytes, error))
        << error;

    LoadedFile file(bytes);
    ASSERT_TRUE(file.Ok());
    // The texture, path ID 10, is not in this list: it is a native object, not a script instance,
    // and is reached through the file below.
    std::map<SInt64, void*> instances = ReadScriptInstances(file, {SInt64(20), SInt64(21), SInt64(22), SInt64(23), SInt64(24)});
    for (const auto& [pathID, instance] : instances)
        ASSERT_NE(instance, nullptr) << pathID;

    auto* raw = reinterpret_cast<OrvexEngine::UI::RawImage*>(instances[20]);
    EXPECT_EQ(raw->m_Color.r, 0.5f);
    EXPECT_EQ(raw->m_Color.a, 0.75f);
    ASSERT_NE(raw->m_Texture.Get(), nullptr);
    // The managed texture wraps a native one. Its cached pointer must be the object loaded for
    // path ID 10, which shows that the reference was resolved within this file.
    EXPECT_EQ(raw->m_Texture.Get()->m_CachedPtr, file.At(10));
    // The arguments are x, y, width and height. The four stored numbers, 0.25, 0, 0.5 and 1, all
    // differ, so a changed order would fail.
    EXPECT_EQ(raw->m_UVRect, Rect(0.25f, 0.0f, 0.5f, 1.0f));
    // The source gives no "m_Material", so the reference is null, although the field itself is
    // part of the stored layout as checked below.
    EXPECT_EQ(raw->m_Material.Get(), nullptr);
    // Not stored: a loaded graphic starts maskable and recalculates.
    EXPECT_TRUE(raw->m_Maskable);
    EXPECT_TRUE(raw->m_ShouldRecalculate);

    // Stored as false in the source and read directly from the mask's instance, path ID 21.
    EXPECT_FALSE(reinterpret_cast<OrvexEngine::UI::Mask*>(instances[21])->m_ShowMaskGraphic);

    auto* shadow = reinterpret_cast<OrvexEngine::UI::Shadow*>(instances[22]);
    EXPECT_EQ(shadow->m_EffectColor.g, 0.2f);
    EXPECT_EQ(shadow->m_EffectColor.a, 0.4f);
    // The y distance is negative in the source, so the sign has to survive as well as the size.
    EXPECT_EQ(shadow->m_EffectDistance, Vector2(4.0f, -4.0f));
    EXPECT_FALSE(shadow->m_UseGraphicAlpha);

    // The outline uses the same three effect fields as the shadow but stores other values, among
    // them true for the graphic alpha flag where the shadow has false.
    auto* outline = reinterpret_cast<OrvexEngine::UI::Outline*>(instances[23]);
    EXPECT_EQ(outline->m_EffectColor.b, 1.0f);
    EXPECT_EQ(outline->m_EffectDistance, Vector2(2.0f, 3.0f));
    EXPECT_TRUE(outline->m_UseGraphicAlpha);

    // No stored fields of its own; the defaults of the effect base.
    EXPECT_EQ(reinterpret_cast<OrvexEngine::UI::PositionAsUV1*>(instances[24])->m_Graphic.Get(), nullptr);

    // A file built without type trees has no layout to inspect, so these checks belong to the
    // other run only.
    if (GetParam())
    {
        const TypeTree* rawTree = file.File().GetStoredTypeTree(20);
        ASSERT_NE(rawTree, nullptr);
        // The layout follows the class and not the source: "m_Material" must be there even though
        // the source left it out. The inherited graphic fields stand beside the raw image's own.
        for (const char* stored : {"m_Material", "m_Color", "m_Texture", "m_UVRect"})
            EXPECT_FALSE(FindTypeTreeNodeByPath(rawTree->Root(), stored).IsNull()) << stored;
        // These exist on the instance, but are set at run time. Finding one in the tree would mean
        // that the file's layout had gained a field.
        for (const char* runtime : {"m_Maskable", "m_MaskMaterial", "m_StencilValue", "m_CanvasRender"})
            EXPECT_TRUE(FindTypeTreeNodeByPath(rawTree->Root(), runtime).IsNull()) << runtime;
        const TypeTree* maskTree = file.File().GetStoredTypeTree(21);
        ASSERT_NE(maskTree, nullptr);
        EXPECT_FALSE(FindTypeTreeNodeByPath(maskTree->Root(), "m_ShowMaskGraphic").IsNull());
        // The mask's layout holds the flag that the source sets, but not the material it works out
        // at run time.
        EXPECT_TRUE(FindTypeTreeNodeByPath(maskTree->Root(), "m_RenderMaterial").IsNull());
        const TypeTree* effectTree = file.File().GetStoredTypeTree(24);
        ASSERT_NE(effectTree, nullptr);
        // m_Graphic can be read on the instance, as above, yet must not be part of the effect's
        // stored layout.
        EXPECT_TRUE(FindTypeTreeNodeByPath(effectTree->Root(), "m_Graphic").IsNull());
    }
}

// Both runs compare the same field values; the run named WithTypeTrees also goes through the
// layout checks.
INSTANTIATE_TEST_SUITE_P(StoredLayouts, DataBuilderMaskAndEffectsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithTypeTrees")
                                               : std::string("WithoutTypeTrees");
                         });

} // namespace
