// The vertex-lit loop (rendering path 0): which passes an object draws by the lightmap the scene's
// lightmap settings hold for it, how the passes sort against the forward loop's order, what a draw
// sets up, and how the queue renderables are walked across the opaque and the transparent list.

#include "Runtime/CameraRendering/VertexLitRenderLoop.h"
#include "Runtime/CameraRendering/tests/RenderLoopTestSupport.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Swaps a settings object of its own into the lightmap manager slot for the length of each test.
// Each shader pass in these tests carries a marker number, so the list from DrawnMarkers tells
// which passes were drawn and in what order. Run(0) goes through the vertex-lit loop and Run(1)
// through the forward loop.
class VertexLitLoopTest : public RenderLoopTestBase
{
protected:
    void SetUp() override
    {
        RenderLoopTestBase::SetUp();
        // One lightmap: index 0 has one, any other index none.
        m_Lightmaps = static_cast<LightmapSettings*>(
            Object::Produce(LightmapSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        dynamic_array<LightmapData> lightmaps(kMemRenderer);
        lightmaps.push_back(LightmapData());
        m_Lightmaps->SetLightmaps(lightmaps);
        // The previous pointer must be read before the slot is overwritten, or TearDown would have
        // nothing to put back.
        m_SavedLightmaps = ManagerPtrByIndex(kManagerIndexLightmapSettings);
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_Lightmaps);
    }
    void TearDown() override
    {
        // The slot is restored before the object is destroyed, so the manager table never points
        // at a dead LightmapSettings.
        SetManagerPtrByIndex(kManagerIndexLightmapSettings, m_SavedLightmaps);
        DestroySingleObject(m_Lightmaps);
        RenderLoopTestBase::TearDown();
    }

    // The opaque list of the nodes added so far, prepared for the vertex-lit loop.
    VertexLitPasses PrepareOpaque()
    {
        Loop().Prepare();
        // PreparePasses reads the opaque list that this call fills from m_Results, so the nodes
        // must be added before PrepareOpaque runs.
        Loop().BuildRenderObjectLists(m_Results);
        VertexLitPasses passes;
        VertexLitRenderLoop::PreparePasses(m_Results, Loop().GetOpaqueObjects(), true, &m_ActiveLights,
                                           passes);
        return passes;
    }

    // The entries as "object/pass", with " first" and " multi" for bits 16 and 17.
    static std::vector<std::string> Describe(const VertexLitPasses& passes)
    {
        std::vector<std::string> out;
        // An entry for object 0, pass 1, with only the first-of-object bit set reads "0/1 first".
        for (const VertexLitPassEntry& e : passes.entries)
            out.push_back(std::to_string(e.objectIndex) + "/" + std::to_string(e.GetPassIndex()) +
                          ((e.passBits & kVertexLitPassFirstOfObject) ? " first" : "") +
                          ((e.passBits & kVertexLitPassMultiPass) ? " multi" : ""));
        return out;
    }

    LightmapSettings* m_Lightmaps = nullptr;
    Object* m_SavedLightmaps = nullptr;
};

TEST_F(VertexLitLoopTest, PassesFollowTheLightmapTheSettingsHold)
{
    // "Vertex" is pass 0 with marker 0.1 and "VertexLM" is pass 1 with marker 0.2, so both the
    // entry and the marker reveal which one was picked.
    Material* vertexLit = MakeMaterial(
        MakeShader(PassWithMarker("Vertex", 0.1f) + PassWithMarker("VertexLM", 0.2f), "", "Test/VL"));
    // The pass without a light mode is accepted beside "Vertex", which gives one object two
    // entries: both are marked multi, but only pass 0 is marked first.
    Material* always = MakeMaterial(
        MakeShader(PassWithMarker("", 0.3f) + PassWithMarker("Vertex", 0.4f), "", "Test/AlwaysVL"));
    Material* forwardOnly = MakeMaterial(MakeShader(PassWithMarker("ForwardBase", 0.5f), "", "Test/Forward"));
    const struct
    {
        const char* name;
        Material* material;
        uint16_t lightmapIndex;
        std::vector<std::string> entries;
        std::vector<float> drawn;
    } cases[] = {
        // only "VERTEXLM": no device here reads RGBM lightmaps
        {"lightmapped", vertexLit, 0, {"0/1 first"}, {0.2f}},
        {"an index the settings hold no lightmap for", vertexLit, 3, {"0/0 first"}, {0.1f}},
        {"no lightmap", vertexLit, 0xffff, {"0/0 first"}, {0.1f}},
        {"two accepted passes", always, 0xffff, {"0/0 first multi", "0/1 multi"}, {0.3f, 0.4f}},
        {"lightmapped without a lightmapped subshader", always, 0, {}, {}},
        {"no vertex-lit subshader", forwardOnly, 0xffff, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Nodes and renderers from the case before are dropped, so the object under test is again
        // index 0, as the expected entries assume.
        m_Results.nodes.resize_uninitialized(0);
        m_Renderers.clear();
        AddNode(Vector3f(0, 0, 5), {c.material}).SetStaticLightmap(c.lightmapIndex, Vector4f(1, 1, 0, 0));
        const VertexLitPasses passes = PrepareOpaque();
        EXPECT_EQ(Describe(passes), c.entries);
        // Checked both ways: a case without entries must also leave object 0 without a light
        // record.
        EXPECT_EQ(passes.GetRecord(0) != nullptr, !c.entries.empty())
            << "a light record for every drawn object";
        // The checks above look at the prepared entries alone; this runs the whole loop to see
        // that the same passes reach the device.
        Run(0);
        EXPECT_EQ(DrawnMarkers(), c.drawn);
    }
}

// Before an error shader has loaded, a material without a shader leaves a record with none: each
// loop skips it and draws the rest.
TEST_F(VertexLitLoopTest, ARecordWithoutAShaderIsSkippedByEveryLoop)
{
    ASSERT_EQ(Shader::GetErrorShader(), nullptr);
    Material* vertexLit = MakeMaterial(MakeShader(PassWithMarker("Vertex", 0.1f), "", "Test/VertexOnly"));
    Material* noShader = MakeMaterial(nullptr);
    AddNode(Vector3f(0, 0, 4), {noShader});
    AddNode(Vector3f(0, 0, 5), {vertexLit});
    for (int path : {0, 1})
    {
        SCOPED_TRACE(path);
        Run(path);
        // The object without a shader is the nearer of the two, at depth 4 against 5. It must add
        // no marker and must not keep the other object from drawing.
        EXPECT_EQ(DrawnMarkers(), (std::vector<float>{0.1f}));
    }
}

TEST_F(VertexLitLoopTest, StaticBatchKeysSortAscendingHereAndDescendingInTheForwardLoop)
{
    // The forward loop draws a shader without a forward subshader through its vertex-lit fallback.
    Material* vertexLit = MakeMaterial(MakeShader(PassWithMarker("Vertex", 0.1f), "", "Test/VertexOnly"));
    // Both objects share position and material, so the static batch key is what tells them apart.
    // Key 9 is added first, so five leading on path 0 cannot come from the order of adding.
    LoopTestRenderer& nine = AddNode(Vector3f(0, 0, 5), {vertexLit});
    nine.staticBatchKey = 9;
    LoopTestRenderer& five = AddNode(Vector3f(0, 0, 5), {vertexLit});
    five.staticBatchKey = 5;

    const struct
    {
        int path;
        const BaseRenderer* first;
    } cases[] = {{0, &five}, {1, &nine}};
    for (const auto& c : cases)
    {
        Run(c.path);
        // A fatal check, because the next line indexes the first draw.
        ASSERT_EQ(m_Device.m_LoopDraws.size(), 2u) << "path " << c.path;
        EXPECT_EQ(m_Device.m_LoopDraws[0].renderer, c.first) << "path " << c.path;
    }
}

TEST_F(VertexLitLoopTest, OpaqueDrawsNearFirstAndTransparentFarFirst)
{
    Material* opaque = MakeMaterial(MakeShader(PassWithMarker("Vertex", 0.1f), "", "Test/Opaque"));
    Material* transparent = MakeMaterial(
        MakeShader(PassWithMarker("Vertex", 0.6f), "\"Queue\"=\"Transparent\"", "Test/Transparent"));
    // The far opaque object is added before the near one, so the expected order has to come from
    // sorting. Transparent surfaces go from depth 30 to depth 3 because a nearer one must blend
    // over what lies behind it.
    LoopTestRenderer& far = AddNode(Vector3f(0, 0, 30), {opaque});
    LoopTestRenderer& near = AddNode(Vector3f(0, 0, 3), {opaque});
    LoopTestRenderer& farGlass = AddNode(Vector3f(0, 0, 30), {transparent});
    LoopTestRenderer& nearGlass = AddNode(Vector3f(0, 0, 3), {transparent});
    Run(0);
    ASSERT_EQ(m_Device.m_LoopDraws.size(), 4u);
    EXPECT_EQ(m_Device.m_LoopDraws[0].renderer, &near);
    EXPECT_EQ(m_Device.m_LoopDraws[1].renderer, &far);
    EXPECT_EQ(m_Device.m_LoopDraws[2].renderer, &farGlass);
    EXPECT_EQ(m_Device.m_LoopDraws[3].renderer, &nearGlass);
}

TEST_F(VertexLitLoopTest, ADrawSetsTheVertexLightsAndTheLightmapScaleOffset)
{
    Material* material = MakeMaterial(MakeShader(PassWithMarker("VertexLM", 0.2f), "", "Test/LM"));
    // Four different powers of two: they print exactly in the call log, and a swapped component
    // would change the text.
    AddNode(Vector3f(0, 0, 5), {material}).SetStaticLightmap(0, Vector4f(0.5f, 0.25f, 0.125f, 0.0625f));
    Light* light = MakeLight(kLightPoint, Vector3f(0, 1, 5));
    AddActiveLight(*light, kActiveLightGroupOnScreenPoint);
    AssignAllLightsToNodes();
    // Logging starts after the scene is set up, so the search below sees the calls made from here
    // on.
    m_Device.StartCallLog();
    Run(0);
    EXPECT_EQ(DrawnMarkers(), (std::vector<float>{0.2f}));
    bool scaleOffset = false;
    bool lightZero = false;
    for (const std::string& call : m_Device.GetCallLog())
    {
        scaleOffset |= call == "SetLightmapST(0.5,0.25,0.125,0.0625)";
        // rfind with position 0 is a prefix test: slot 0 must be set, whatever the light's values
        // are.
        lightZero |= call.rfind("SetLight(0,", 0) == 0;
    }
    EXPECT_TRUE(scaleOffset) << "the vertex-lit lightmap slot gets the renderer's scale and offset";
    EXPECT_TRUE(lightZero) << "the point light is the object's first vertex light";
}

TEST_F(VertexLitLoopTest, AQueueRenderableBelowTheTransparentRangeRunsOncePerCamera)
{
    Material* opaque = MakeMaterial(MakeShader(PassWithMarker("Vertex", 0.1f), "", "Test/Opaque"));
    Material* transparent = MakeMaterial(
        MakeShader(PassWithMarker("Vertex", 0.6f), "\"Queue\"=\"Transparent+100\"", "Test/Transparent"));
    AddNode(Vector3f(0, 0, 5), {opaque});
    AddNode(Vector3f(0, 0, 6), {transparent});
    CountingQueueRenderable alphaTested; // a projector on an alpha-tested material
    CountingQueueRenderable halo;
    RenderManager& manager = GetRenderManager();
    // 2450 lies between the opaque object and the transparent one, whose queue "Transparent+100"
    // is 3100. Both list walks could come across such a renderable, and the count of 1 shows that
    // just one of them runs it.
    manager.AddQueueRenderable(&alphaTested, 2450);
    manager.AddQueueRenderable(&halo, 3000);
    Run(0);
    // The manager was given the addresses of two locals, so they are taken out before the test
    // returns.
    manager.RemoveQueueRenderable(&alphaTested);
    manager.RemoveQueueRenderable(&halo);
    EXPECT_EQ(alphaTested.calls, 1);
    EXPECT_EQ(halo.calls, 1);
    EXPECT_EQ(DrawnMarkers(), (std::vector<float>{0.1f, 0.6f}));
}
} // namespace
