// The deferred loops on the recording device: the base pass's stencil values, the light passes'
// stencil, raster and depth set-ups per light kind and lightmapping class, the light volumes, the
// fallback light buffer, the G-buffer targets and the objects handed back to the forward loop.

#include "Runtime/CameraRendering/DeferredRenderLoop.h"
#include "Runtime/CameraRendering/DeferredLightingLoop.h"
#include "Runtime/CameraRendering/DeferredShadingLoop.h"
#include "Runtime/CameraRendering/GraphicsSettings.h"
#include "Runtime/CameraRendering/tests/RenderLoopTestSupport.h"

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/BuiltinTextures.h"
#include "Runtime/GraphicsResources/RenderTexture.h"
#include "Runtime/GraphicsResources/TempBufferPool.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/SceneLighting/ActiveLightList.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Where RecordDeferredLog puts messages; null drops them. It points at a test's local vector, so
// it must be null again before that vector goes out of scope.
std::vector<std::string>* g_DeferredLog = nullptr;

void RecordDeferredLog(const std::string& message, std::string&, std::string&, int, std::string&, int*, int,
                       int)
{
    if (g_DeferredLog != nullptr)
        g_DeferredLog->push_back(message);
}

// Stands in for console printing while a test provokes a message it expects, so the test's output
// stays clear of it.
int QuietDeferredConsole(int, const char*, va_list)
{
    return 0;
}

// Runs the deferred paths on a recording device with every needed capability switched on and a
// GraphicsSettings of its own in the manager slot. Tests set up nodes and lights, call RunPath,
// then read the recorded states. Capabilities, the manager slot and the global shader sheet
// outlive a test, so TearDown has to put them back.
class DeferredLoopTest : public RenderLoopTestBase
{
protected:
    void SetUp() override
    {
        RenderLoopTestBase::SetUp();
        // Copied before the overrides below; TearDown writes this copy back, which also undoes
        // what a single test changes, such as a format it switches off.
        m_SavedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.hasDeferredLighting = true;
        caps.hasDeferredShading = true;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        // surfaces of render textures exist with the call log on
        m_Device.StartCallLog();
        m_SavedSettings = ManagerPtrByIndex(kManagerIndexGraphicsSettings);
        m_Settings = static_cast<GraphicsSettings*>(
            Object::Produce(GraphicsSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexGraphicsSettings, m_Settings);
    }
    void TearDown() override
    {
        // The loops' cached materials and textures go first, while the device and the settings
        // they were made with still exist.
        CleanupDeferredRenderLoopMaterials();
        Loop().ReleaseBuiltinRenderTextures();
        // the pooled textures' surfaces belong to this fixture's device
        GetTempBufferPool().DestroyAll();
        // The slot gets its old object back before ours is destroyed, so it never points at a dead
        // object.
        SetManagerPtrByIndex(kManagerIndexGraphicsSettings, m_SavedSettings);
        DestroySingleObject(m_Settings);
        // The tests read _LightAsQuad and _LightBuffer from this global sheet; a value left behind
        // could satisfy the next test's check.
        GetGlobalShaderState().sheet.Clear();
        GetGraphicsCaps() = m_SavedCaps;
        RenderLoopTestBase::TearDown();
    }

    // A lighting shader of the given number of passes as "m_LegacyDeferred" and "m_Deferred".
    void InstallLightingShaders(int passes)
    {
        // Two passes give "Pass { } Pass { } ". They carry no marker, unlike the passes of the
        // drawn objects. One shader serves both settings, so a test can run path 2 or 3 with it.
        std::string body;
        for (int i = 0; i < passes; ++i)
            body += "Pass { } ";
        Shader* shader = MakeShader(body, "", "Test/DeferredLighting");
        m_Settings->GetLegacyDeferred().m_Shader.SetInstanceID(shader->GetInstanceID());
        m_Settings->GetDeferred().m_Shader.SetInstanceID(shader->GetInstanceID());
    }
    Material* DeferredMaterial(const char* extraPasses = "")
    {
        // Markers tell which pass drew: path 2 uses 0.1 and then 0.2, path 3 uses 0.3. Extra
        // passes go after these three.
        return MakeMaterial(MakeShader(PassWithMarker("PrepassBase", 0.1f) +
                                       PassWithMarker("PrepassFinal", 0.2f) +
                                       PassWithMarker("Deferred", 0.3f) + extraPasses));
    }
    // Runs path 2 or 3 through the render loop and answers the stencil sets it made.
    const std::vector<LoopStencilRecord>& RunPath(int path)
    {
        // Each run starts with empty lists, because the counts stored in a stencil record index
        // the raster and depth lists of the same run. m_Clears is not emptied here: a test that
        // compares clears has to do that itself. The returned reference is to the device's own
        // list, so the next run overwrites it.
        m_Device.m_StencilSets.clear();
        m_Device.m_RasterSets.clear();
        m_Device.m_DepthSets.clear();
        m_Device.m_BlendSets.clear();
        m_Device.m_ImmediateDraws = 0;
        Run(path);
        return m_Device.m_StencilSets;
    }
    // The stencil sets of the base pass: those writing with mask 0xEF.
    std::vector<int32_t> BasePassRefs() const
    {
        std::vector<int32_t> refs;
        // 0xEF is all bits but 0x10, the bit the light passes use as their mark. The base pass
        // leaves that bit alone, and its mask is what tells its sets from theirs.
        for (const LoopStencilRecord& r : m_Device.m_StencilSets)
            if (r.state.stencilEnable && r.state.writeMask == 0xEF)
                refs.push_back(r.ref);
        return refs;
    }
    // The light passes' stencil sets (everything enabled after the base pass).
    std::vector<LoopStencilRecord> LightPassSets() const
    {
        std::vector<LoopStencilRecord> sets;
        // Sorted out by write mask, not by position in the frame. The recorded order is kept, so a
        // marking pass comes before its lit pass.
        for (const LoopStencilRecord& r : m_Device.m_StencilSets)
            if (r.state.stencilEnable && r.state.writeMask != 0xEF)
                sets.push_back(r);
        return sets;
    }

    GraphicsCaps m_SavedCaps;
    GraphicsSettings* m_Settings = nullptr;
    Object* m_SavedSettings = nullptr;
};

TEST_F(DeferredLoopTest, StencilReferencesOfObjects)
{
    // Two excluded layers, 8 and 9, take the two highest of the layer bits: 8 gets bit 3 and 9
    // gets bit 2.
    LightLayerStencilTable table;
    BuildLightLayerStencilTable(table, (1u << 8) | (1u << 9));
    // The expected values are sums of bits: 0x80 is in each of them, 0x40 marks realtime lit
    // objects, 0x20 those beyond the shadow distance, and the low bits an excluded layer. A
    // lightmapped object beyond the distance has 0x80 + 0x20 = 0xA0; a realtime one on layer 8 has
    // 0x80 + 0x40 + 0x08 = 0xC8.
    const struct
    {
        bool probeLit;
        uint16_t lightmap;
        bool nearShadows;
        int layer;
        uint32_t expected;
    } cases[] = {
        {false, 3, true, 0, 0x80},      // lightmapped: never 0x40
        {false, 3, false, 0, 0xA0},     // beyond the shadow distance
        {true, 0xFFFF, true, 0, 0x80},  // lit by light probes
        {false, 0xFFFF, true, 0, 0xC0}, // realtime lit
        {false, 0xFFFE, true, 0, 0xC0}, // 0xFFFE is no lightmap either
        {false, 0xFFFF, true, 8, 0xC8}, // first excluded layer: bit 3
        {false, 0xFFFF, true, 9, 0xC4}, // second: bit 2
    };
    // The light probe case has no lightmap and still lacks 0x40, so the probe flag alone is enough
    // to take that bit away.
    for (const auto& c : cases)
        EXPECT_EQ(DeferredRenderLoop::ComputeObjectStencilRef(c.probeLit, c.lightmap, c.nearShadows, c.layer,
                                                              table),
                  c.expected)
            << "lightmap " << c.lightmap << " layer " << c.layer;

    // Six layers compete for four bits. Layers 1 to 4 get bits 3, 2, 1 and 0 in rising order; 5
    // and 6 are still counted but get -1, as do layers that no light excludes.
    BuildLightLayerStencilTable(table, 0x7Eu); // layers 1 to 6
    EXPECT_EQ(table.excludedLayerCount, 6);
    const int expectedBits[8] = {-1, 3, 2, 1, 0, -1, -1, -1};
    for (int layer = 0; layer < 8; ++layer)
        EXPECT_EQ(table.layerStencilBit[layer], expectedBits[layer]) << "layer " << layer;
}

TEST_F(DeferredLoopTest, VisitingOrdersOfBothLoops)
{
    // Each case changes one field of this object, so the result of a comparison can come from that
    // field alone.
    RenderObjectData base{};
    base.queueIndex = 2000;
    base.lightmapIndex = 0xffffffffu;
    base.distance = 4.0f;
    base.sortingKey = 5;
    const struct
    {
        // The changes are lambdas without captures, which convert to this plain function pointer.
        const char* what;
        void (*change)(RenderObjectData&);
        bool lightingLess; // the changed object before the base one
        bool shadingLess;
    } cases[] = {
        {"lower sorting key", [](RenderObjectData& o) { o.sortingKey = 1; }, true, true},
        {"lower queue", [](RenderObjectData& o) { o.queueIndex = 1000; }, true, true},
        {"nearer in the same bucket", [](RenderObjectData& o) { o.distance = 4.5f; }, true, true},
        {"other distance bucket", [](RenderObjectData& o) { o.distance = -400.0f; }, false, false},
        {"lightmapped", [](RenderObjectData& o) { o.lightmapIndex = 3; }, true, true},
        {"statically batched", [](RenderObjectData& o) { o.staticBatchIndex = 5; }, true, true},
        {"higher distance sorting order", [](RenderObjectData& o) { o.distanceSortingOrder = 2; }, true,
         false},
    };
    for (const auto& c : cases)
    {
        RenderObjectData changed = base;
        c.change(changed);
        // A greater distance value sorts first: 4.5 comes before 4 and -400 after it. The distance
        // sorting order is the one case where the two loops disagree, as the shading loop does not
        // put the changed object first.
        EXPECT_EQ(DeferredLightingObjectLess(changed, base), c.lightingLess) << c.what;
        EXPECT_EQ(DeferredShadingObjectLess(changed, base), c.shadingLess) << c.what;
        // An object must not be less than itself; std::sort and its relatives need such a strict
        // order.
        EXPECT_FALSE(DeferredLightingObjectLess(base, base)) << c.what;
    }
}

TEST_F(DeferredLoopTest, ExcludedLayersComeFromTheEnabledLightsAndMaskZeroExcludesNothing)
{
    // No light exists yet, so nothing is excluded.
    EXPECT_EQ(DeferredRenderLoop::GetLightExcludedLayers(), 0u);
    Light* a = MakeLight(kLightPoint, Vector3f(0, 0, 5));
    Light* b = MakeLight(kLightPoint, Vector3f(0, 0, 5));
    Light* none = MakeLight(kLightPoint, Vector3f(0, 0, 5));
    a->SetCullingMask(~(1u << 8));
    b->SetCullingMask(~(1u << 9));
    // Taken literally, a mask of 0 would exclude all 32 layers and use up the four bits. Such a
    // light must add nothing, so the result below holds just the layers of the other two.
    none->SetCullingMask(0);
    EXPECT_EQ(DeferredRenderLoop::GetLightExcludedLayers(), (1u << 8) | (1u << 9));

    LightLayerStencilTable table;
    BuildLightLayerStencilTable(table, DeferredRenderLoop::GetLightExcludedLayers());
    // Layer 8 is the lower one and gets bit 3, value 8; layer 9 gets bit 2, value 4. Each light's
    // mask holds the bit of its own excluded layer and not that of the other light.
    EXPECT_EQ(DeferredRenderLoop::GetLightLayerStencilMask(*a, table), 1u << 3);
    EXPECT_EQ(DeferredRenderLoop::GetLightLayerStencilMask(*b, table), 1u << 2);
    // The table still lists layer 8, but the light's current culling mask decides: it leaves
    // nothing out, so it has no bits to test.
    a->SetCullingMask(~0u);
    EXPECT_EQ(DeferredRenderLoop::GetLightLayerStencilMask(*a, table), 0u);
}

TEST_F(DeferredLoopTest, BasePassOrsThePassesOwnReferenceAndHandsForwardOnlyObjectsBack)
{
    InstallLightingShaders(2);
    // This base pass brings a stencil reference of its own, 2, which must survive beside the bits
    // the loop computes.
    Material* deferred = MakeMaterial(
        MakeShader("Pass { Tags { \"LightMode\"=\"PrepassBase\" } Stencil { Ref 2 } Color (0.1,0,0,1) } " +
                   PassWithMarker("PrepassFinal", 0.2f)));
    // With no prepass or deferred pass, this object cannot be drawn by the lighting loop and has
    // to come back to the forward loop.
    Material* forward = MakeMaterial(MakeShader(PassWithMarker("ForwardBase", 0.7f)));
    AddNode(Vector3f(0, 0, 5), {deferred});
    AddNode(Vector3f(1, 0, 5), {forward});
    // m_Results keeps a pointer to this local, so the pointer is set to null again before the test
    // ends.
    ShadowCullData shadows;
    shadows.shadowDistance = 50.0f;
    m_Results.shadowCullData = &shadows;
    RunPath(2);
    // 0x80 + 0x40 for a realtime lit object within the 50 units, plus the pass's 2, gives 0xC2.
    // The single entry also shows that the forward-only object made no base pass set.
    EXPECT_EQ(BasePassRefs(), std::vector<int32_t>{0xC2});
    // beyond the shadow distance the far bit joins in
    shadows.shadowDistance = 1.0f;
    RunPath(2);
    // 0xC2 + 0x20 = 0xE2.
    EXPECT_EQ(BasePassRefs(), std::vector<int32_t>{0xE2});
    m_Results.shadowCullData = nullptr;
    // base, final, then the forward-only object through the forward loop
    EXPECT_EQ(DrawnMarkers(), (std::vector<float>{0.1f, 0.2f, 0.7f}));
    // This flag is global, so the loop must leave it on for whatever is drawn after it.
    EXPECT_TRUE(PassStencilStateEnabled);
}

TEST_F(DeferredLoopTest, PointLightVolumesByPlaneCrossings)
{
    InstallLightingShaders(2);
    AddNode(Vector3f(0, 0, 5), {DeferredMaterial()});
    Light* light = MakeLight(kLightPoint, Vector3f(0, 0, 5), 2.0f);
    AddActiveLight(*light, kActiveLightGroupOnScreenPoint);
    // The way a light volume is drawn depends on which clip planes it cuts. Cutting neither allows
    // a marking pass before the lit one; cutting the near plane switches to back faces, cutting
    // the far plane keeps front faces, and cutting both replaces the volume by a quad.
    const struct
    {
        bool crossesNear;
        bool crossesFar;
        bool marked;
        uint8_t litCull;
        float asQuad;
    } cases[] = {
        {false, false, true, kCullBack, 0.0f},
        {true, false, false, kCullFront, 0.0f},
        {false, true, false, kCullBack, 0.0f},
        {true, true, false, kCullBack, 1.0f},
    };
    for (const auto& c : cases)
    {
        // The crossings are set by hand on the one active light, so the cases don't depend on
        // where the light stands relative to the camera.
        m_ActiveLights.lights[0].intersectsNear = c.crossesNear;
        m_ActiveLights.lights[0].intersectsFar = c.crossesFar;
        RunPath(2);
        const std::vector<LoopStencilRecord> sets = LightPassSets();
        SCOPED_TRACE(testing::Message() << "near " << c.crossesNear << " far " << c.crossesFar);
        // Has to stop the case on a wrong count, since back() on an empty vector is undefined.
        ASSERT_EQ(sets.size(), c.marked ? 2u : 1u);
        const LoopStencilRecord& lit = sets.back();
        if (c.marked)
        {
            const LoopStencilRecord& mark = sets[0];
            // The marking pass touches bit 0x10 alone. It inverts the bit wherever a face of the
            // volume fails the depth test: a surface inside the volume hides just the back face,
            // one inversion, and ends up marked; a surface in front hides both faces, two
            // inversions, and ends up unmarked; a surface behind hides neither.
            EXPECT_EQ(mark.state.writeMask, 0x10);
            EXPECT_EQ(mark.state.stencilFuncFront, kFuncAlways);
            EXPECT_EQ(mark.state.stencilZFailOpFront, kStencilOpInvert);
            EXPECT_EQ(mark.state.stencilZFailOpBack, kStencilOpInvert);
            // The Always test and the Invert operation don't use the reference value.
            EXPECT_EQ(mark.ref, 0xC0);
            // the lit pass tests the mark and clears it
            EXPECT_EQ(lit.ref, 0x90);
            EXPECT_EQ(lit.state.readMask, 0x90);
            // Just the mark is writable, so the object bits survive for the next light.
            EXPECT_EQ(lit.state.writeMask, 0x10);
            EXPECT_EQ(lit.state.stencilPassOpFront, kStencilOpZero);
            // The mark is zeroed on a failed depth test too; otherwise it would stay behind and be
            // inverted the wrong way by the next light.
            EXPECT_EQ(lit.state.stencilZFailOpBack, kStencilOpZero);
            // The marking pass must not change the light buffer, so a blend state with colour
            // writes off has to be among those set.
            EXPECT_TRUE(std::any_of(m_Device.m_BlendSets.begin(), m_Device.m_BlendSets.end(),
                                    [](const GfxBlendState& b) { return b.renderTargetWriteMask == 0; }));
        }
        else
        {
            // Without a mark the lit pass takes all pixels with the base pass's 0x80. Its write
            // mask is full, but Keep leaves the stencil of lit pixels as it is.
            EXPECT_EQ(lit.ref, 0x80);
            EXPECT_EQ(lit.state.readMask, 0x80);
            EXPECT_EQ(lit.state.writeMask, 0xFF);
            EXPECT_EQ(lit.state.stencilPassOpFront, kStencilOpKeep);
        }
        EXPECT_EQ(lit.state.stencilFuncFront, kFuncEqual);
        // the lit pass sets its raster and depth states right after its stencil
        ASSERT_LT(lit.rasterCount, m_Device.m_RasterSets.size());
        // A record holds how many raster and depth states had been set before it, so that count is
        // the index of the next one: with 5 set earlier, element 5 is the first set afterwards.
        // These checks keep the indexing below in range.
        ASSERT_LT(lit.depthCount, m_Device.m_DepthSets.size());
        EXPECT_EQ(m_Device.m_RasterSets[lit.rasterCount].cullMode, c.litCull);
        // Back faces are drawn where they lie behind the scene's surface, hence Greater; front
        // faces are drawn where they lie before it, hence LEqual.
        EXPECT_EQ(m_Device.m_DepthSets[lit.depthCount].depthFunc,
                  c.litCull == kCullFront ? kFuncGreater : kFuncLEqual);
        // A light volume is not part of the scene, so it must not write depth that later draws
        // would test against.
        EXPECT_EQ(m_Device.m_DepthSets[lit.depthCount].depthWrite, 0);
        if (c.marked)
        {
            // The marking pass sets its raster state before its stencil, so the state is one below
            // the count. Both faces have to be drawn for the inversions to pair up.
            EXPECT_EQ(m_Device.m_RasterSets[sets[0].rasterCount - 1].cullMode, kCullOff);
        }
        // The global sheet keeps the value of the last light drawn, which is unambiguous here with
        // a single light.
        const float* asQuad = GetGlobalShaderState().sheet.FindFloat(FastPropertyName("_LightAsQuad").index);
        ASSERT_NE(asQuad, nullptr);
        EXPECT_EQ(*asQuad, c.asQuad);
        // The quad is the one immediate draw; the volume meshes are not drawn that way.
        EXPECT_EQ(m_Device.m_ImmediateDraws, c.asQuad == 1.0f ? 1 : 0);
    }
}

TEST_F(DeferredLoopTest, PassesPerLightmappingClass)
{
    InstallLightingShaders(2);
    AddNode(Vector3f(0, 0, 5), {DeferredMaterial()});
    Light* light = MakeLight(kLightDirectional, Vector3f(0, 0, 0));
    AddActiveLight(*light, kActiveLightGroupDirectional);
    // With an Equal test, class 0 reaches all base pass pixels. Class 1 reads 0x40 as well, so a
    // lightmapped pixel of 0x80 fails against 0xC0. In class 2 the first pass has reference 0xC0
    // but reads 0x80 only, so both of its passes compare just that bit.
    const struct
    {
        bool lightmapped;
        int mode;
        std::vector<int32_t> refs;
        std::vector<uint8_t> readMasks;
    } cases[] = {
        {false, 0, {0x80}, {0x80}},            // class 0
        {true, 1, {0xC0}, {0xC0}},             // class 1
        {true, 2, {0xC0, 0x80}, {0x80, 0x80}}, // class 2
    };
    for (const auto& c : cases)
    {
        // The class follows from the two settings together: whether the light was really
        // lightmapped, and its mode.
        light->SetActuallyLightmapped(c.lightmapped);
        light->SetLightmappingMode(c.mode);
        RunPath(2);
        const std::vector<LoopStencilRecord> sets = LightPassSets();
        SCOPED_TRACE(testing::Message() << "lightmapping mode " << c.mode);
        // Must stop on a mismatch, because the loop below indexes the expected lists by the
        // recorded sets.
        ASSERT_EQ(sets.size(), c.refs.size());
        for (size_t i = 0; i < sets.size(); ++i)
        {
            EXPECT_EQ(sets[i].ref, c.refs[i]);
            EXPECT_EQ(sets[i].state.readMask, c.readMasks[i]);
        }
        if (sets.size() == 2)
        {
            const Vector4f& first = sets[0].lightmapFade;
            const Vector4f& second = sets[1].lightmapFade;
            // The two passes differ in the fade vector they run with: z and w are zero in the
            // first, w is not in the second, while x is shared.
            EXPECT_EQ(first.z, 0.0f);
            EXPECT_EQ(first.w, 0.0f);
            EXPECT_EQ(second.x, first.x);
            EXPECT_NE(second.w, 0.0f); // (p0, p1, p2, p3): p3 is 1 without a fade distance
        }
    }
}

TEST_F(DeferredLoopTest, LightVolumeMeshesAndMatrices)
{
    // The size argument picks the finer mesh for a point light at 0.30 and the coarser one at
    // 0.20. A spot light has its own shape.
    EXPECT_EQ(DeferredRenderLoop::ChooseLightVolumeMesh(kLightPoint, 0.30f),
              DeferredRenderLoop::kLightVolumeIcosphere);
    EXPECT_EQ(DeferredRenderLoop::ChooseLightVolumeMesh(kLightPoint, 0.20f),
              DeferredRenderLoop::kLightVolumeIcosahedron);
    EXPECT_EQ(DeferredRenderLoop::ChooseLightVolumeMesh(kLightSpot, 0.30f),
              DeferredRenderLoop::kLightVolumePyramid);

    // A pure translation, so the diagonal of the results shows the volume's scale and nothing of
    // the light's rotation.
    Matrix4x4f lightToWorld;
    lightToWorld.SetTranslate(Vector3f(1, 2, 3));
    const Matrix4x4f spot =
        DeferredRenderLoop::ComputeLightVolumeMatrix(kLightSpot, Vector3f(1, 2, 3), lightToWorld, 8.0f, 2.0f);
    // 8 / 2 = 4 across the spot's axis, while the full range of 8 goes along it.
    EXPECT_FLOAT_EQ(spot.Get(0, 0), 4.0f); // range / cotangent
    EXPECT_FLOAT_EQ(spot.Get(1, 1), 4.0f);
    EXPECT_FLOAT_EQ(spot.Get(2, 2), 8.0f); // range
    EXPECT_FLOAT_EQ(spot.Get(0, 3), 1.0f);
    // A point light scales by its range of 5 in all directions. The cotangent is passed as 0, so
    // it must not be divided by for this kind.
    const Matrix4x4f point = DeferredRenderLoop::ComputeLightVolumeMatrix(kLightPoint, Vector3f(1, 2, 3),
                                                                          lightToWorld, 5.0f, 0.0f);
    EXPECT_FLOAT_EQ(point.Get(0, 0), 5.0f);
    EXPECT_FLOAT_EQ(point.Get(2, 2), 5.0f);
    EXPECT_FLOAT_EQ(point.Get(2, 3), 3.0f);
}

TEST_F(DeferredLoopTest, WithoutVisibleLightsAFakeLightBufferStandsIn)
{
    InstallLightingShaders(2);
    // A deferred object but no light: the final pass still has to read a light buffer.
    AddNode(Vector3f(0, 0, 5), {DeferredMaterial()});
    RunPath(2);
    RenderTexture* buffer = Loop().GetBuiltinRenderTexture(kBuiltinRTLightBuffer);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(buffer->GetName()), "Fake Light Buffer");
    EXPECT_EQ(buffer->GetWidth(), 16);
    EXPECT_EQ(buffer->GetHeight(), 16);
    bool clearedWhite = false;
    // The clear may come anywhere in the sequence, so a single match is enough. Flag value 1 is a
    // clear of colour alone; the first and the last channel are compared.
    for (const RecordedClear& clear : m_Device.m_Clears)
        clearedWhite |= clear.flags == 1 && clear.color[0] == 1.0f && clear.color[3] == 1.0f;
    EXPECT_TRUE(clearedWhite);
}

TEST_F(DeferredLoopTest, AOnePassLightingShaderLogsAndTheFinalPassReadsWhite)
{
    // One pass less than the loop needs, so it has to give up on the lights without failing the
    // frame.
    InstallLightingShaders(1);
    AddNode(Vector3f(0, 0, 5), {DeferredMaterial()});
    Light* light = MakeLight(kLightDirectional, Vector3f(0, 0, 0));
    AddActiveLight(*light, kActiveLightGroupDirectional);
    std::vector<std::string> log;
    // The target is set before the hook that writes to it, and both hooks are removed before the
    // target is cleared.
    g_DeferredLog = &log;
    SetLogMessageHook(&RecordDeferredLog);
    SetPrintConsoleHook(&QuietDeferredConsole);
    RunPath(2);
    SetPrintConsoleHook(nullptr);
    SetLogMessageHook(nullptr);
    g_DeferredLog = nullptr;
    // Comparing the whole list shows that the message came exactly once in the frame and that
    // nothing else was logged.
    EXPECT_EQ(log,
              std::vector<std::string>{"This custom render path shader needs to have at least 2 passes."});
    EXPECT_EQ(Loop().GetBuiltinRenderTexture(kBuiltinRTLightBuffer), nullptr);
    EXPECT_TRUE(LightPassSets().empty());
    const ShaderLab::TexEnv* env =
        GetGlobalShaderState().sheet.FindTexEnv(FastPropertyName("_LightBuffer").index);
    ASSERT_NE(env, nullptr);
    EXPECT_EQ(env->GetTexture(), static_cast<Texture*>(GetWhiteTexture()));
}

TEST_F(DeferredLoopTest, ShadingDrawsIntoTheGBufferAndBlendsByDynamicRange)
{
    InstallLightingShaders(2);
    AddNode(Vector3f(0, 0, 5), {DeferredMaterial()});
    AddNode(Vector3f(1, 0, 5), {MakeMaterial(MakeShader(PassWithMarker("ForwardBase", 0.7f)))});
    Light* light = MakeLight(kLightDirectional, Vector3f(0, 0, 0));
    AddActiveLight(*light, kActiveLightGroupDirectional);
    // With this format unavailable all four targets fall back to ARGB32, so the loop below can
    // expect one format.
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatARGB2101010] = false;
    RunPath(3);
    for (int i = 0; i < 4; ++i)
    {
        // The four G-buffer entries follow each other in the enumeration, so adding i reaches each
        // of them.
        RenderTexture* gbuffer = Loop().GetBuiltinRenderTexture(kBuiltinRTGBuffer0 + i);
        ASSERT_NE(gbuffer, nullptr) << i;
        EXPECT_EQ(std::string(gbuffer->GetName()), "Deferred GBuffer");
        EXPECT_EQ(gbuffer->GetColorFormat(), kRTFormatARGB32) << i;
    }
    // The first object draws its deferred pass alone, not the prepass ones with 0.1 and 0.2; the
    // second comes through the forward loop afterwards.
    EXPECT_EQ(DrawnMarkers(), (std::vector<float>{0.3f, 0.7f}));
    EXPECT_EQ(LightPassSets().size(), 1u);

    // LDR lights multiply the lighting target, HDR ones add to it.
    Material* shading =
        MakeMaterial(DereferenceAs<Shader>(m_Settings->GetDeferred().m_Shader.GetInstanceID()));
    // Empty table: no layer is excluded.
    LightLayerStencilTable table;
    BuildLightLayerStencilTable(table, 0);
    DeferredReceiverBounds bounds;
    for (const bool hdr : {false, true})
    {
        DeferredLightingInputs inputs;
        inputs.loop = &Loop();
        inputs.lights = &m_ActiveLights;
        inputs.table = &table;
        inputs.receiverBounds = &bounds;
        inputs.hdr = hdr;
        // Called directly and not through RunPath, so that the hdr input can be switched and the
        // blend factors read back from a material the test holds.
        DeferredShadingLoop::RenderLighting(inputs, *shading);
        // Factors 1 and 1 add the light to the target. For LDR the pair is 2 and 0, which
        // multiplies the two and adds nothing.
        EXPECT_EQ(shading->GetFloat(FastPropertyName("_SrcBlend").index), hdr ? 1.0f : 2.0f);
        EXPECT_EQ(shading->GetFloat(FastPropertyName("_DstBlend").index), hdr ? 1.0f : 0.0f);
    }
}
} // namespace

// With the clear-stencil setting on, each deferred loop clears the stencil alone once, at its own
// point in the sequence of clears; with it off neither does.
TEST_F(DeferredLoopTest, TheStencilClearPointFollowsTheSetting)
{
    InstallLightingShaders(2);
    AddNode(Vector3f(0, 0, 5), {DeferredMaterial()});
    // A visible light is needed here: without one, path 2 would take the fake light buffer with a
    // clear of its own.
    Light* light = MakeLight(kLightDirectional, Vector3f(0, 0, 0));
    AddActiveLight(*light, kActiveLightGroupDirectional);
    // The clears' flags in order: the camera's (7), colour-only clears of the loops' targets (1), the
    // stencil alone (4).
    const auto clearFlags = [this](int path, bool on)
    {
        // Set on each call, so no result depends on the order of the calls below.
        m_Camera->SetClearStencilAfterLighting(on);
        // RunPath does not empty this list; without this line the clears of earlier runs would
        // come first.
        m_Device.m_Clears.clear();
        RunPath(path);
        std::vector<uint32_t> flags;
        for (const RecordedClear& clear : m_Device.m_Clears)
            flags.push_back(clear.flags);
        return flags;
    };
    using Flags = std::vector<uint32_t>;
    EXPECT_EQ(clearFlags(2, false), (Flags{7, 1, 1}));
    // lighting: between its two colour-only clears
    EXPECT_EQ(clearFlags(2, true), (Flags{7, 1, 4, 1}));
    EXPECT_EQ(clearFlags(3, false), (Flags{7, 1}));
    // shading: after its colour-only clear, last
    EXPECT_EQ(clearFlags(3, true), (Flags{7, 1, 4}));
    m_Camera->SetClearStencilAfterLighting(false);
}

namespace
{
// After the transparent list the deferred paths complete the camera's depth-normals texture from
// it: the replacement shader draws each transparent object whose render type it matches.
TEST_F(DeferredLoopTest, TheTransparentListCompletesTheDepthNormalsTexture)
{
    InstallLightingShaders(2);
    // The loops find these two shaders by name through the script mapper, so the test puts its own
    // mapper in the slot and keeps the old one for the end.
    ScriptMapper* mapper = static_cast<ScriptMapper*>(
        Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    Object* savedMapper = ManagerPtrByIndex(kManagerIndexScriptMapper);
    SetManagerPtrByIndex(kManagerIndexScriptMapper, mapper);
    Shader* combine = MakeShader("Pass { } ", "", "Hidden/Internal-CombineDepthNormals");
    mapper->AddShader(PPtr<Shader>(combine->GetInstanceID()), "Hidden/Internal-CombineDepthNormals");
    // The replacement shader's tag value, Opaque, is what an object's shader has to match to be
    // drawn with it.
    Shader* depthNormals =
        MakeShader(PassWithMarker("", 0.9f), "\"RenderType\"=\"Opaque\"", "Hidden/Camera-DepthNormalTexture");
    mapper->AddShader(PPtr<Shader>(depthNormals->GetInstanceID()), "Hidden/Camera-DepthNormalTexture");

    // This object's shader has no render type tag, so the replacement does not draw it and the
    // count of 0.9 markers stays at one.
    AddNode(Vector3f(0, 0, 5), {DeferredMaterial()});
    Material* glass =
        MakeMaterial(MakeShader(PassWithMarker("ForwardBase", 0.7f), "\"RenderType\"=\"Opaque\""));
    // Queue 3000 puts the object in the transparent list although its render type says Opaque; the
    // list comes from the queue, the replacement match from the tag.
    glass->SetCustomRenderQueue(3000);
    AddNode(Vector3f(1, 0, 5), {glass});
    m_Camera->SetDepthTextureMode(kDepthTexDepthNormalsBit);
    for (int path : {2, 3})
    {
        RunPath(path);
        const std::vector<float> markers = DrawnMarkers();
        // Markers are floats read back from the recording, so they are compared within 0.0001.
        EXPECT_EQ(std::count_if(markers.begin(), markers.end(),
                                [](float m) { return std::fabs(m - 0.9f) < 1e-4f; }),
                  1)
            << "path " << path;
        EXPECT_EQ(std::count_if(markers.begin(), markers.end(),
                                [](float m) { return std::fabs(m - 0.7f) < 1e-4f; }),
                  1)
            << "the glass itself, path " << path;
        // Path 3 has to start without the depth-normals texture and targets of path 2. The loop
        // gives its textures up first, then the pool destroys them.
        Loop().ReleaseBuiltinRenderTextures();
        GetTempBufferPool().DestroyAll();
    }
    m_Camera->SetDepthTextureMode(0);
    // The loops' cached materials go before the mapper whose shaders they may use, and the slot is
    // restored before the mapper is destroyed.
    CleanupDeferredRenderLoopMaterials();
    SetManagerPtrByIndex(kManagerIndexScriptMapper, savedMapper);
    DestroySingleObject(mapper);
}
} // namespace
