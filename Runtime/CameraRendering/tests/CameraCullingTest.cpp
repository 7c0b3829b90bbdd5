// Camera culling: what a cull admits (frustum, mask, layer distances), the camera states that
// refuse it, the recursion guard, the node sources, the will-render renderers and the transform
// data the visible nodes carry.

#include "Runtime/CameraRendering/tests/CameraCullingTestSupport.h"

#include "Runtime/CameraRendering/CameraCulling.h"
#include "Runtime/GraphicsResources/Renderers/LODGroup.h"
#include "Runtime/GraphicsResources/Renderers/LODGroupManager.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/GlobalCallbacks.h"
#include "Runtime/SceneLighting/ActiveLights.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/SceneLighting/ShadowCullData.h"
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Adds nothing to the base: it gives the tests their suite name, while the base's SetUp and
// TearDown give each test its own objects and an empty log.
class CameraCullingTest : public CullingTestBase
{
};

// The handler runs inside the outer cull and culls with the same camera again. The guard must
// refuse the inner call without spoiling the outer one.
TEST_F(CameraCullingTest, ACullFromThePreCullHandlerLogsAndLeavesTheInnerResultsInvalid)
{
    Camera& camera = MakeCamera();
    CullingProbe& probe = AddProbe(camera.GetGameObject());
    MakeRenderer(Vector3f(0.0f, 0.0f, 10.0f));

    int innerCulls = 0;
    // Starts as true so that the false expected below can come only from the refused inner cull.
    bool innerValid = true;
    probe.onPreCull = [&] {
        if (innerCulls++ > 0)
            return; // a second inner cull would mean the guard failed; stop here
        CullResults inner;
        camera.Cull(inner);
        innerValid = inner.isValid;
    };
    CullResults outer;
    camera.Cull(outer);

    // One call means the inner cull was turned away before it sent its own pre-cull message.
    EXPECT_EQ(innerCulls, 1);
    EXPECT_FALSE(innerValid);
    EXPECT_TRUE(outer.isValid);
    EXPECT_EQ(outer.nodes.size(), 1u);
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0], "Recursive culling with the same camera is not possible.");
    // The culling mark must be gone after the outer cull, or later culls with this camera would be
    // taken for recursive ones.
    EXPECT_FALSE(camera.IsCulling());
}

// Each entry breaks one condition for rendering on an otherwise usable camera. The refusal is
// silent: no nodes, no pre-cull message and no log entry.
TEST_F(CameraCullingTest, CamerasThatCannotRenderCullNothingAndSayNothing)
{
    struct Case
    {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // needs no std::function.
        void (*apply)(Camera&);
    };
    // The viewport is a fraction of the target, 0 to 1 on both axes. The second entry starts at x
    // = 1 and the third spans y from -1 to 0, so each touches an edge of the target without
    // covering any of it.
    const Case cases[] = {
        {"zero-width viewport", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.0f, 1.0f)); }},
        {"viewport right of the target", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(1.0f, 0.0f, 1.0f, 1.0f)); }},
        {"viewport below the target", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0.0f, -1.0f, 1.0f, 1.0f)); }},
        {"near at far", [](Camera& c) { c.SetNear(5.0f), c.SetFar(5.0f); }},
        {"zero field of view", [](Camera& c) { c.SetFov(0.0f); }},
        {"zero near in perspective", [](Camera& c) { c.SetNear(0.0f); }},
        {"zero orthographic size", [](Camera& c) { c.SetOrthographic(true), c.SetOrthographicSize(0.0f); }},
    };
    // Stands straight ahead of the cameras, where a working camera would see it, so an empty node
    // list means the cull was refused and not that the scene was empty.
    MakeRenderer(Vector3f(0.0f, 0.0f, 10.0f));
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // A fresh camera for each case keeps one case's broken setting out of the next; it is
        // destroyed at the end of the pass.
        Camera& camera = MakeCamera();
        CullingProbe& probe = AddProbe(camera.GetGameObject());
        testCase.apply(camera);
        EXPECT_FALSE(camera.IsValidForRendering());
        CullResults results;
        camera.Cull(results);
        EXPECT_FALSE(results.isValid);
        EXPECT_TRUE(results.nodes.empty());
        // The validity check comes before the notification, unlike the check for a disabled
        // camera, where the pre-cull message is still sent.
        EXPECT_EQ(probe.preCulls, 0);
        EXPECT_TRUE(Logged().empty());
        DestroyCamera(camera);
    }

    // Zero near stays valid for an orthographic camera.
    Camera& orthographic = MakeCamera();
    orthographic.SetOrthographic(true);
    orthographic.SetNear(0.0f);
    EXPECT_TRUE(orthographic.IsValidForRendering());
}

TEST_F(CameraCullingTest, ADisabledCameraCullsOnlyWhenForced)
{
    Camera& camera = MakeCamera();
    CullingProbe& probe = AddProbe(camera.GetGameObject());
    TestCullRenderer& renderer = MakeRenderer(Vector3f(0.0f, 0.0f, 10.0f));
    camera.SetEnabled(false);

    CullResults plain;
    camera.Cull(plain);
    EXPECT_FALSE(plain.isValid);
    EXPECT_TRUE(plain.nodes.empty());
    EXPECT_EQ(probe.preCulls, 1); // the notification still goes out
    EXPECT_FALSE(camera.IsCulling());

    CameraCullingParameters forced;
    forced.camera = &camera;
    // The flag lifts the enabled check for this one cull; the camera itself stays disabled.
    forced.cullFlag = kCullFlagForceEvenIfCameraIsNotActive;
    CullResults explicitResults;
    camera.Cull(forced, explicitResults);
    EXPECT_TRUE(explicitResults.isValid);
    ASSERT_EQ(explicitResults.nodes.size(), 1u);
    EXPECT_EQ(explicitResults.nodes[0].renderer, static_cast<BaseRenderer*>(&renderer));
    // One notification from the refused cull and one from the forced cull.
    EXPECT_EQ(probe.preCulls, 2);

    // A camera under an inactive parent counts as disabled too.
    camera.SetEnabled(true);
    GameObject& parent = MakeInactiveGameObject(Vector3f(0.0f, 0.0f, 0.0f));
    camera.GetTransform().SetParent(parent.QueryComponent<Transform>());
    CullResults inactive;
    camera.Cull(inactive);
    EXPECT_FALSE(inactive.isValid);
}

// All cases share one cull: each gets its own renderer in the same scene, and its node must be
// present or absent whatever the others do.
TEST_F(CameraCullingTest, TheFrustumTheMaskAndTheLayerDistancesDecide)
{
    // Camera at the origin looking along +Z (its transform's forward), 60 degrees, aspect 1, far 100.
    struct Case
    {
        const char* name;
        Vector3f position;
        int layer;
        bool visible;
    };
    // At depth 10 a 60-degree view reaches 10 * tan 30 = 5.77 to each side, so an offset of 20 is
    // well outside. Boxes decide, not centres: the renderer at 100.5 is past the far plane at 100,
    // yet is kept because its box reaches back over it.
    const Case cases[] = {
        {"ahead", Vector3f(0.0f, 0.0f, 10.0f), 0, true},
        {"behind", Vector3f(0.0f, 0.0f, -10.0f), 0, false},
        {"left of the frustum", Vector3f(-20.0f, 0.0f, 10.0f), 0, false},
        {"above the frustum", Vector3f(0.0f, 20.0f, 10.0f), 0, false},
        {"in front of near", Vector3f(0.0f, 0.0f, 0.1f), 0, true}, // its box reaches past near
        {"beyond far", Vector3f(0.0f, 0.0f, 102.0f), 0, false},
        {"touching far", Vector3f(0.0f, 0.0f, 100.5f), 0, true},
        {"masked layer", Vector3f(0.0f, 0.0f, 10.0f), 3, false},
        // Layer 5 has distance 0: the far plane.
        {"layer 5 before far", Vector3f(0.0f, 0.0f, 99.0f), 5, true},
        {"layer 5 beyond far", Vector3f(0.0f, 0.0f, 101.0f), 5, false},
        // Layer 6 stops at 40.
        {"layer 6 before its distance", Vector3f(0.0f, 0.0f, 39.0f), 6, true},
        {"layer 6 beyond its distance", Vector3f(0.0f, 0.0f, 42.0f), 6, false},
        {"layer 0 at that depth", Vector3f(0.0f, 0.0f, 42.0f), 0, true},
    };
    Camera& camera = MakeCamera();
    camera.SetFar(100.0f);
    // Clears bit 3 and leaves the other 31 layers on, so the renderer on layer 3 is dropped
    // although it stands where the "ahead" one is visible.
    camera.SetCullingMask(~(1u << 3));
    // An entry of 0 means the layer has no distance of its own and goes by the far plane; just
    // layer 6 gets a shorter one.
    float distances[32] = {};
    distances[6] = 40.0f;
    camera.SetLayerCullDistances(distances);

    // Kept in step with the table: renderers[i] belongs to cases[i].
    std::vector<TestCullRenderer*> renderers;
    for (const Case& testCase : cases)
        renderers.push_back(&MakeRenderer(testCase.position, testCase.layer));

    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(HasNode(results, *renderers[i]), cases[i].visible);
    }
}

// Planar distances are stored as positions along the view axis in world space, so the camera's own
// offset is added in. Spherical ones are stored unchanged. The second half culls the same three
// renderers in both modes to show where the results differ.
TEST_F(CameraCullingTest, PlanarDistancesFollowTheViewAxisSphericalOnesAreKeptAsGiven)
{
    Camera& camera = MakeCamera(Vector3f(0.0f, 0.0f, -10.0f));
    camera.SetFar(100.0f);
    float distances[32] = {};
    distances[6] = 50.0f;
    camera.SetLayerCullDistances(distances);

    SceneCullingParameters planar;
    CalculateCullingParameters(camera, planar);
    // Planar is what a camera uses until SetLayerCullSpherical is called.
    EXPECT_EQ(planar.layerCull, kLayerCullPlanar);
    // The view axis is +Z, so the camera's offset along it is -10.
    EXPECT_FLOAT_EQ(planar.layerFarCullDistances[6], 40.0f);
    // Layer 0 has no distance, so the far plane stands in for it: 100 - 10 = 90.
    EXPECT_FLOAT_EQ(planar.layerFarCullDistances[0], 90.0f);
    EXPECT_EQ(planar.cullingPlaneCount, 6);
    // A point p is inside when normal * p + d is at least 0. The near plane faces +Z with d = 10 -
    // near, which keeps z >= near - 10.
    EXPECT_EQ(planar.cullingPlanes[4].normal, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(planar.cullingPlanes[4].d, 10.0f - camera.GetNear());
    // The far plane faces back to the camera with d = 90, which keeps z <= 90, the same limit as
    // layer 0 above.
    EXPECT_EQ(planar.cullingPlanes[5].normal, Vector3f(0.0f, 0.0f, -1.0f));
    EXPECT_FLOAT_EQ(planar.cullingPlanes[5].d, -10.0f + 100.0f);

    camera.SetLayerCullSpherical(true);
    SceneCullingParameters spherical;
    CalculateCullingParameters(camera, spherical);
    EXPECT_EQ(spherical.layerCull, kLayerCullSpherical);
    EXPECT_EQ(spherical.layerFarCullDistances[6], 50.0f);
    // The 0 is not replaced by the far distance here, so in spherical mode it still has to be read
    // as "no limit of its own".
    EXPECT_EQ(spherical.layerFarCullDistances[0], 0.0f);

    // 47 deep but 51 away: kept by the plane, dropped by the sphere. 45 deep on the axis: kept by
    // both. Layer 0 (distance 0) keeps everything up to the far plane either way.
    TestCullRenderer& offAxis = MakeRenderer(Vector3f(20.0f, 0.0f, 37.0f), 6, 0.0f);
    TestCullRenderer& onAxis = MakeRenderer(Vector3f(0.0f, 0.0f, 35.0f), 6, 0.0f);
    // 95 from the camera: beyond layer 6's 50 but before the far plane at 100.
    TestCullRenderer& farLayer0 = MakeRenderer(Vector3f(0.0f, 0.0f, 85.0f), 0, 0.0f);
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_FALSE(HasNode(results, offAxis));
        EXPECT_TRUE(HasNode(results, onAxis));
        EXPECT_TRUE(HasNode(results, farLayer0));
    }
    // Nothing but the mode changes between the two culls, so offAxis turning visible is down to
    // the shape of the limit.
    camera.SetLayerCullSpherical(false);
    {
        CullResults results;
        camera.Cull(results);
        EXPECT_TRUE(HasNode(results, offAxis));
        EXPECT_TRUE(HasNode(results, onAxis));
        EXPECT_TRUE(HasNode(results, farLayer0));
    }
}

TEST_F(CameraCullingTest, WithoutOcclusionDataEverySceneRendererComesFromTheDynamicSource)
{
    Camera& camera = MakeCamera();
    TestCullRenderer& a = MakeRenderer(Vector3f(0.0f, 0.0f, 10.0f));
    MakeRenderer(Vector3f(0.0f, 0.0f, -10.0f));
    TestCullRenderer& c = MakeRenderer(Vector3f(1.0f, 0.0f, 20.0f));

    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    EXPECT_FALSE(results.useOcclusionCulling);
    // The static source is the one that would need occlusion data; without it, both its candidates
    // and its visible list are empty.
    EXPECT_EQ(results.sceneCullParameters.renderers[kStaticRenderers].size, 0);
    EXPECT_EQ(results.visibleLists[kStaticRenderers].size, 0);
    EXPECT_EQ(results.sceneCullParameters.renderers[kDynamicRenderers].size, GetRendererScene().GetNodeCount());
    // Room is reserved for the case where all candidates are visible: 3 here, of which 2 are used.
    EXPECT_EQ(results.visibleLists[kDynamicRenderers].reservedSize, GetRendererScene().GetNodeCount());
    EXPECT_EQ(results.visibleLists[kDynamicRenderers].size, 2);
    for (int source : {int(kSceneIntermediate), int(kCameraIntermediate), int(kTreeRenderers)})
        EXPECT_EQ(results.visibleLists[source].size, 0);
    ASSERT_EQ(results.nodes.size(), 2u);
    // The nodes follow the order in which the renderers were made, with the one behind the camera
    // left out.
    EXPECT_EQ(results.nodes[0].renderer, static_cast<BaseRenderer*>(&a));
    EXPECT_EQ(results.nodes[1].renderer, static_cast<BaseRenderer*>(&c));
    // The parameters point at the lists inside this same CullResults, so the pointer is good only
    // as long as that object lives.
    EXPECT_EQ(results.sceneCullParameters.sceneVisibilityLists, results.visibleLists);
}

TEST_F(CameraCullingTest, VisibleNodesCarryTheRenderersCurrentTransformInfo)
{
    Camera& camera = MakeCamera();
    TestCullRenderer& renderer = MakeRenderer(Vector3f(1.0f, 2.0f, 10.0f));
    {
        CullResults results;
        camera.Cull(results);
        ASSERT_EQ(results.nodes.size(), 1u);
        const VisibleNode& node = results.nodes[0];
        const TransformInfo& info = renderer.GetTransformInfo();
        // Get takes row, then column: column 3 holds the translation, so (0, 3) is x and (2, 3) is
        // z.
        EXPECT_EQ(node.worldMatrix.Get(0, 3), 1.0f);
        EXPECT_EQ(node.worldMatrix.Get(1, 3), 2.0f);
        EXPECT_EQ(node.worldAABB, info.worldAABB);
        EXPECT_EQ(node.localAABB, info.localAABB);
        EXPECT_EQ(node.transformType, info.transformType);
        EXPECT_EQ(node.lodFade, 0.0f);
    }

    // Moved since the last cull: the node gets the refreshed data, not the cached copy.
    renderer.GetTransform().SetPosition(Vector3f(-1.0f, 0.0f, 12.0f));
    // A new CullResults, so nothing from the first cull can pass for refreshed data.
    CullResults results;
    camera.Cull(results);
    ASSERT_EQ(results.nodes.size(), 1u);
    EXPECT_EQ(results.nodes[0].worldMatrix.Get(0, 3), -1.0f);
    EXPECT_EQ(results.nodes[0].worldMatrix.Get(2, 3), 12.0f);
    EXPECT_EQ(results.nodes[0].worldAABB.GetCenter().z, 12.0f);
    // The cull itself brings the cached transform data up to date and clears the dirty mark.
    EXPECT_FALSE(renderer.IsTransformInfoDirty());
}

// Three renderers separate the two conditions: one is visible and asks, one asks but is behind the
// camera, one is visible but does not ask.
TEST_F(CameraCullingTest, OnlyVisibleRenderersThatAskForItHearOnWillRenderObject)
{
    Camera& camera = MakeCamera();
    TestCullRenderer& asking = MakeRenderer(Vector3f(0.0f, 0.0f, 10.0f));
    CullingProbe& askingProbe = AddProbe(asking.GetGameObject(), true);
    TestCullRenderer& hidden = MakeRenderer(Vector3f(0.0f, 0.0f, -10.0f));
    CullingProbe& hiddenProbe = AddProbe(hidden.GetGameObject(), true);
    TestCullRenderer& quiet = MakeRenderer(Vector3f(0.0f, 0.0f, 12.0f));
    CullingProbe& quietProbe = AddProbe(quiet.GetGameObject(), false);
    // MakeRenderer updated the pending renderers before the probes were attached, so they are
    // updated once more for the probes to be taken into account.
    Renderer::UpdatePendingRenderers();

    bool flagDuringMessage = false;
    // The scene's flag is set just while the messages go out, so it has to be sampled from inside
    // the handler.
    askingProbe.onWillRender = [&] { flagDuringMessage = GetRendererScene().IsInsideWillRenderObject(); };
    CullResults results;
    camera.Cull(results);
    ASSERT_EQ(results.willRenderRenderers.size(), 1u);
    EXPECT_EQ(results.willRenderRenderers[0], static_cast<BaseRenderer*>(&asking));
    EXPECT_EQ(askingProbe.willRenders, 1);
    EXPECT_EQ(hiddenProbe.willRenders, 0);
    EXPECT_EQ(quietProbe.willRenders, 0);
    EXPECT_TRUE(flagDuringMessage);
    EXPECT_FALSE(GetRendererScene().IsInsideWillRenderObject());
    // Not asking for the message does not hide a renderer: quiet still has its node beside asking.
    EXPECT_EQ(results.nodes.size(), 2u);
}

TEST_F(CameraCullingTest, TheLODGroupsPickWhichOfTheirRenderersAreCulled)
{
    // LOD 0 (above 0.6 of the screen's height) draws `detailed`, LOD 1 (above 0.3) `coarse`; a
    // group of size 1 fills 1 / (2 d tan 30) of a 60-degree view at distance d.
    struct Case
    {
        float distance;
        bool detailed;
        bool coarse;
    };
    // 1 / (2 d tan 30) is about 0.866 / d. At 1 that is 0.87, above 0.6, so detailed is drawn; at
    // 2.5 it is 0.35, between 0.3 and 0.6, so coarse is; at 10 it is 0.09, below both, and the
    // group draws nothing.
    const Case cases[] = {{1.0f, true, false}, {2.5f, false, true}, {10.0f, false, false}};
    for (const Case& testCase : cases)
    {
        SCOPED_TRACE(testCase.distance);
        const Vector3f position(0.0f, 0.0f, testCase.distance);
        Camera& camera = MakeCamera();
        TestCullRenderer& detailed = MakeRenderer(position, 0, 0.1f);
        TestCullRenderer& coarse = MakeRenderer(position, 0, 0.1f);
        TestCullRenderer& plain = MakeRenderer(position, 0, 0.1f);
        // The group's object stays inactive until its levels and size are set, so activation works
        // with complete settings.
        GameObject& groupObject = MakeInactiveGameObject(position);
        std::string error;
        LODGroup* group =
            static_cast<LODGroup*>(AddComponentChecked(groupObject, LODGroup::kClassID, nullptr, nullptr, &error));
        ASSERT_NE(group, nullptr) << error;
        LODGroup::LODArray lods(2);
        lods[0].screenRelativeHeight = 0.6f;
        // A renderer belongs to a level through its instance ID; plain is put in no level and so
        // must be visible at each of the three distances.
        lods[0].renderers.push_back(LODRenderer{PPtr<Renderer>(detailed.GetInstanceID())});
        lods[1].screenRelativeHeight = 0.3f;
        lods[1].renderers.push_back(LODRenderer{PPtr<Renderer>(coarse.GetInstanceID())});
        group->SetLODs(lods);
        group->SetSize(1.0f);
        groupObject.Activate();
        Renderer::UpdatePendingRenderers();

        CullResults results;
        camera.Cull(results);
        ASSERT_TRUE(results.isValid);
        EXPECT_EQ(HasNode(results, detailed), testCase.detailed);
        EXPECT_EQ(HasNode(results, coarse), testCase.coarse);
        EXPECT_TRUE(HasNode(results, plain)); // in no group
        ASSERT_GE(results.lodDataArrays.size(), 1u);
        EXPECT_EQ(results.lodDataArrays[0].count, GetLODGroupManager().GetEntryCount());
        // Points into the vector's storage, so growing lodDataArrays after this would leave the
        // parameters with a dangling pointer.
        EXPECT_EQ(results.sceneCullParameters.lodDataArrays, results.lodDataArrays.data());
        // Switches this pass's group off before the next one is built. Its camera and renderers
        // stay in the scene until the fixture is torn down.
        groupObject.Deactivate(0);
    }
}

// The callback is registered as a plain function and cannot capture, so the test's vector reaches
// it through this pointer, which must be set for as long as the callback is registered.
std::vector<int>* s_CallbackListSizes = nullptr;
// Appends two numbers per cull: the visible dynamic renderers, then the dynamic candidates they
// were chosen from.
void RecordAfterCulling(SceneCullingParameters& parameters, CullResults& results)
{
    // The scene culling jobs are done: the lists are complete.
    s_CallbackListSizes->push_back(results.visibleLists[kDynamicRenderers].size);
    s_CallbackListSizes->push_back(parameters.renderers[kDynamicRenderers].size);
}

TEST_F(CameraCullingTest, AfterCullingCallbacksSeeTheFinishedListsAndTheResultsOwnTheirRecords)
{
    Camera& camera = MakeCamera();
    MakeRenderer(Vector3f(0.0f, 0.0f, 10.0f));
    MakeRenderer(Vector3f(0.0f, 0.0f, -10.0f));
    std::vector<int> sizes;
    // Set before the callback is registered and cleared after it is unregistered, so the callback
    // does not meet a null pointer.
    s_CallbackListSizes = &sizes;
    GlobalCallbacks::Get().afterCulling.Register(&RecordAfterCulling);
    {
        CullResults results;
        camera.Cull(results);
        // Lighting is asked for by a camera's own cull: the shadow culling record is made.
        ASSERT_NE(results.shadowCullData, nullptr);
        EXPECT_EQ(results.shadowCullData->camera, static_cast<const LightingCamera*>(&camera));
        EXPECT_EQ(results.sceneCullParameters.needsLighting, true);
        EXPECT_EQ(results.replacementShader, nullptr);
        EXPECT_EQ(results.replacementTagID, -1);
    }
    GlobalCallbacks::Get().afterCulling.Unregister(&RecordAfterCulling);
    s_CallbackListSizes = nullptr;
    // One renderer ahead is visible out of two candidates. Exactly two entries also prove that the
    // callback ran once.
    EXPECT_EQ(sizes, (std::vector<int>{1, 2}));
}

// A disabled camera shows that the replacement cull is forced: a plain Cull with it would give
// invalid results.
TEST_F(CameraCullingTest, ReplacementCullsAreForcedAndWithoutAShaderKeepTheCamerasOwnReplacement)
{
    Camera& camera = MakeCamera();
    MakeRenderer(Vector3f(0.0f, 0.0f, 10.0f));
    camera.SetEnabled(false);
    CullResults results;
    camera.CullWithReplacement(nullptr, "RenderType", results);
    EXPECT_TRUE(results.isValid);
    EXPECT_EQ(results.nodes.size(), 1u);
    // No shader given: the camera's own replacement, which is none.
    EXPECT_EQ(results.replacementShader, nullptr);
    // -1 stands for no tag. The "RenderType" passed in is ignored because no shader came with it.
    EXPECT_EQ(results.replacementTagID, -1);

    // Now the camera has a tag of its own, though still no shader, and that tag wins over the one
    // in the call.
    camera.SetReplacementShader(PPtr<Shader>(), "Opaque Tag");
    CullResults own;
    camera.CullWithReplacement(nullptr, "RenderType", own);
    // Interning the same text gives the same ID, so the IDs can be compared instead of the
    // strings.
    EXPECT_EQ(own.replacementTagID, ShaderLab::InternTagName("Opaque Tag"));
}

TEST_F(CameraCullingTest, ShadowDistanceIsCappedByTheFarPlane)
{
    Camera& camera = MakeCamera();
    camera.SetFar(20.0f);
    // Without quality settings the fallback equals the far plane and the expected value is 20.
    // With them, a shadow distance of 50 would be cut to 20 and one of 15 would stay 15.
    const float qualityDistance = GetQualitySettingsPtr() ? GetQualitySettingsPtr()->GetShadowDistance() : 20.0f;
    EXPECT_EQ(GetShadowDistanceForCamera(camera), std::min(qualityDistance, 20.0f));
}
TEST_F(CameraCullingTest, ALitCullHoldsTheLightRecordsMainLightFirstAndEachRenderersLights)
{
    Camera& camera = MakeCamera();
    MakeRenderer(Vector3f(0.0f, 0.0f, 10.0f));
    std::vector<Light*> lights;
    // The point light is made first and the directional one second, so finding the directional
    // light at index 0 proves that the records are reordered and not kept in creation order.
    for (const Vector3f& position : {Vector3f(0.5f, 0.0f, 9.0f), Vector3f(0.0f, 0.0f, 0.0f)})
    {
        GameObject& gameObject = MakeInactiveGameObject(position);
        std::string error;
        Component* component = AddComponentChecked(gameObject, Light::kClassID, nullptr, nullptr, &error);
        ASSERT_NE(component, nullptr) << error;
        lights.push_back(static_cast<Light*>(component));
        gameObject.Activate();
    }
    lights[0]->SetType(kLightPoint);
    // The light is sqrt(0.25 + 1) = 1.12 from the renderer's centre, so a range of 3 reaches it.
    lights[0]->SetRange(3.0f);
    lights[1]->SetType(kLightDirectional);
    {
        CullResults results;
        camera.Cull(results);
        ASSERT_NE(results.activeLights, nullptr);
        const ActiveLights& active = *results.activeLights;
        ASSERT_EQ(active.lights.size(), 2u);
        EXPECT_EQ(active.hasMainLight, 1);
        // lights is in creation order and active.lights in record order, so the indices are
        // crossed on purpose.
        EXPECT_EQ(active.lights[0].light, lights[1]);
        EXPECT_EQ(active.lights[1].light, lights[0]);
        EXPECT_EQ(active.numLights[kActiveLightGroupDirectional], 1);
        EXPECT_EQ(active.numLights[kActiveLightGroupOnScreenPoint], 1);
        EXPECT_EQ(active.lights[1].isOnScreen, 1);
        EXPECT_EQ(results.shadowCullData->eyePos, camera.GetPosition());

        // The lights are assigned to the nodes behind this fence, so the offsets may be read only
        // after waiting on it.
        results.lightAssignmentFence.Sync();
        ASSERT_EQ(results.nodes.size(), 1u);
        // There is one offset more than there are nodes: node i's lights lie between entries i and
        // i + 1. With one node, entry 1 is also the total, here both lights.
        ASSERT_EQ(results.perObjectLightOffsets.size(), 2u);
        EXPECT_EQ(results.perObjectLightOffsets[1], 2u);
    }
    EXPECT_TRUE(Logged().empty());
}
} // namespace
