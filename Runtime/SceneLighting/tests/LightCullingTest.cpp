// Light culling per camera: the records of each light kind and group, the main light, the
// off-screen fades, and the shadow cull data (the stable-fit sphere, the precision rebuild).
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/PlatformServices/Math/Frustum.h"
#include "Runtime/SceneLighting/tests/LightCullingTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// What a case expects of one record, in container order.
struct ExpectedRecord
{
    int light; // index among the lights the case made
    int group;
    // Separate from the group: a light can be in an on-screen group and still not count as on
    // screen, as in SpotBeyondTheFarClipIsNotOnScreen.
    bool onScreen;
    float fade;
};

struct RecordsCase
{
    // Becomes the suffix of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Makes the case's lights (in active-list order) and returns them.
    std::function<std::vector<Light*>(LightCullingTestBase&)> make;
    bool hasMainLight;
    // In the order culling writes them, which may differ from the order in which the lights were
    // made. Empty when every light is culled.
    std::vector<ExpectedRecord> records;
};

// Records carry no group number here; they lie packed group by group, so the group follows from
// the running total of the counts. With counts 2, 0, 1 the totals are 2, 2, 3, and index 2 is
// first below the total of group 2; the empty group is skipped. An index past the last record
// gives -1.
int GroupOf(const ActiveLights& lights, int index)
{
    int start = 0;
    for (int group = 0; group < kActiveLightGroupCount; ++group)
    {
        start += lights.numLights[group];
        if (index < start)
            return group;
    }
    return -1;
}

Light* Shadowed(Light* light)
{
    // Read, changed and written back so that the other shadow settings stay as they were. The
    // light is returned so that the call can sit inside a light list.
    ShadowSettings shadows = light->GetShadows();
    shadows.m_Type = ShadowSettings::kShadowHard;
    light->SetShadows(shadows);
    return light;
}

const Vector3f kForward(0.0f, 0.0f, 1.0f);
const Vector3f kBackward(0.0f, 0.0f, -1.0f);

// The camera is at the origin looking along +z: near 0.3, far 100, 60 degrees, shadow distance 15.
const RecordsCase kRecordsCases[] = {
    {"EqualBrightnessTheFirstIsMain",
     [](LightCullingTestBase& f) {
         // On a tie the earlier light stays main; a later one has to be strictly brighter to
         // replace it.
         return std::vector<Light*>{f.MakeDirectionalLight(1.0f), f.MakeDirectionalLight(1.0f)};
     },
     true,
     {{0, kActiveLightGroupDirectional, true, 1.0f}, {1, kActiveLightGroupDirectional, true, 1.0f}}},
    {"ShadowedWinsWhenSixteenTimesItsValueIsLarger",
     [](LightCullingTestBase& f) {
         // 16 * 0.1 = 1.6 beats the unshadowed 1.0, so the second light becomes main and moves to
         // the front of the records.
         return std::vector<Light*>{f.MakeDirectionalLight(1.0f), Shadowed(f.MakeDirectionalLight(0.1f))};
     },
     true,
     {{1, kActiveLightGroupDirectional, true, 1.0f}, {0, kActiveLightGroupDirectional, true, 1.0f}}},
    {"ShadowedLosesWhenSixteenTimesItsValueIsSmaller",
     [](LightCullingTestBase& f) {
         // 16 * 0.05 = 0.8 stays below 1.0, so the shadowed light remains second.
         return std::vector<Light*>{f.MakeDirectionalLight(1.0f), Shadowed(f.MakeDirectionalLight(0.05f))};
     },
     true,
     {{0, kActiveLightGroupDirectional, true, 1.0f}, {1, kActiveLightGroupDirectional, true, 1.0f}}},
    {"RenderModeTwoIsNeverMain",
     [](LightCullingTestBase& f) {
         Light* bright = f.MakeDirectionalLight(5.0f);
         // Ten times brighter than the other light, yet the not-important mode takes it out of the
         // choice and it is recorded after the main light.
         bright->SetRenderMode(kLightRenderModeNotImportant);
         return std::vector<Light*>{bright, f.MakeDirectionalLight(0.5f)};
     },
     true,
     {{1, kActiveLightGroupDirectional, true, 1.0f}, {0, kActiveLightGroupDirectional, true, 1.0f}}},
    {"OnlyRenderModeTwoHasNoMainButIsRecorded",
     [](LightCullingTestBase& f) {
         Light* light = f.MakeDirectionalLight(1.0f);
         light->SetRenderMode(kLightRenderModeNotImportant);
         return std::vector<Light*>{light};
     },
     false,
     {{0, kActiveLightGroupDirectional, true, 1.0f}}},
    {"PointOneAndAHalfRangesOutsideAPlaneFadesToAHalf",
     [](LightCullingTestBase& f) {
         // The far plane is at 100, so the centre is 3 units outside, or 1.5 ranges. The fade
         // falls from 1 at one range to 0 at two, which gives 0.5.
         return std::vector<Light*>{f.MakePointLight(Vector3f(0.0f, 0.0f, 103.0f), 2.0f)};
     },
     false,
     {{0, kActiveLightGroupOffScreenPoint, false, 0.5f}}},
    {"PointTwoRangesOutsideIsCulled",
     [](LightCullingTestBase& f) {
         // 4 units outside at range 2 is exactly two ranges, where the fade reaches 0 and no
         // record is made.
         return std::vector<Light*>{f.MakePointLight(Vector3f(0.0f, 0.0f, 104.0f), 2.0f)};
     },
     false,
     {}},
    {"NothingBeyondTheNearPlaneIsOffScreenAtFullFade",
     [](LightCullingTestBase& f) {
         // The cone points away from the view and ends at z = -2, so none of it passes the near
         // plane at 0.3. Its position is only 0.15 ranges outside that plane, hence no fade.
         return std::vector<Light*>{f.MakeSpotLight(Vector3f(0.0f, 0.0f, 0.0f), 2.0f, kBackward)};
     },
     false,
     {{0, kActiveLightGroupOffScreenSpot, false, 1.0f}}},
    {"SpotBeyondTheFarClipIsNotOnScreen",
     [](LightCullingTestBase& f) {
         // The range of 5 reaches back across the far plane, which keeps the light in the
         // on-screen group, but the cone itself starts at 101 and has no visible part.
         return std::vector<Light*>{f.MakeSpotLight(Vector3f(0.0f, 0.0f, 101.0f), 5.0f, kForward)};
     },
     false,
     {{0, kActiveLightGroupOnScreenSpot, false, 1.0f}}},
    {"LightmappedKindOneWhoseShadowsCannotReachIsNotOnScreen",
     [](LightCullingTestBase& f) {
         // The nearest point of the light is at depth 48, well beyond the shadow distance of 15.
         Light* light = f.MakePointLight(Vector3f(0.0f, 0.0f, 50.0f), 2.0f);
         light->SetLightmappingMode(kLightmappingAuto);
         // Needed together with the mode: the light counts as lightmapped here once both are set.
         light->SetActuallyLightmapped(true);
         return std::vector<Light*>{light};
     },
     false,
     {{0, kActiveLightGroupOnScreenPoint, false, 1.0f}}},
    {"LightsComeInGroupOrder",
     [](LightCullingTestBase& f) {
         // Made in a mixed order, so the expected indices 4, 3, 1, 2, 0 can come only from
         // grouping by kind and visibility.
         return std::vector<Light*>{f.MakePointLight(Vector3f(0.0f, 0.0f, 103.0f), 2.0f),
                                    f.MakePointLight(Vector3f(1.0f, 0.0f, 10.0f), 2.0f),
                                    f.MakeSpotLight(Vector3f(0.0f, 0.0f, 0.0f), 2.0f, kBackward),
                                    f.MakeSpotLight(Vector3f(0.0f, 1.0f, 5.0f), 4.0f, kForward),
                                    f.MakeDirectionalLight(1.0f)};
     },
     true,
     {{4, kActiveLightGroupDirectional, true, 1.0f},
      {3, kActiveLightGroupOnScreenSpot, true, 1.0f},
      {1, kActiveLightGroupOnScreenPoint, true, 1.0f},
      {2, kActiveLightGroupOffScreenSpot, false, 1.0f},
      {0, kActiveLightGroupOffScreenPoint, false, 0.5f}}},
};

class LightCullingCaseTest : public LightCullingTestBase, public ::testing::WithParamInterface<RecordsCase>
{
};

TEST_P(LightCullingCaseTest, RecordsFollowTheTable)
{
    const RecordsCase& c = GetParam();
    const std::vector<Light*> made = c.make(*this);
    TestLightingCamera camera;
    Cull(camera);
    EXPECT_TRUE(LoggedErrors().empty());
    EXPECT_EQ(m_Lights.hasMainLight != 0, c.hasMainLight);
    // Fatal, because the loop below indexes the records by the table's count.
    ASSERT_EQ(m_Lights.lights.size(), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i)
    {
        const ExpectedRecord& e = c.records[i];
        const ActiveLight& r = m_Lights.lights[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.light, made[size_t(e.light)]);
        EXPECT_EQ(GroupOf(m_Lights, int(i)), e.group);
        EXPECT_EQ(r.isOnScreen != 0, e.onScreen);
        EXPECT_NEAR(r.fade, e.fade, 1e-5f);
        // Relies on the two off-screen groups being the last in the enumeration.
        EXPECT_EQ(r.isOffscreenGroup != 0, e.group >= kActiveLightGroupOffScreenSpot);
        // A light that is not on screen has an empty rectangle, whatever its group.
        if (!r.isOnScreen)
        {
            EXPECT_EQ(r.screenRect.width, 0.0f);
            EXPECT_EQ(r.screenRect.height, 0.0f);
        }
        // A directional light reaches everywhere: its rectangle spans the whole view and its
        // bounds are infinite.
        if (e.group == kActiveLightGroupDirectional)
        {
            EXPECT_EQ(r.screenRect.width, 1.0f);
            EXPECT_TRUE(std::isinf(r.boundingBox.GetExtent().x));
        }
        else
        {
            EXPECT_EQ(r.spherePosition, made[size_t(e.light)]->GetWorldPosition());
            EXPECT_EQ(r.sphereRange, made[size_t(e.light)]->GetRange());
            // For spot and point lights lightIndex refers to the culling input's local light list,
            // not to the position among the records.
            EXPECT_EQ(m_Culling.localLights[size_t(r.lightIndex)], made[size_t(e.light)]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LightCullingCaseTest, ::testing::ValuesIn(kRecordsCases),
                         [](const ::testing::TestParamInfo<RecordsCase>& info) { return std::string(info.param.name); });

class LightCullingTest : public LightCullingTestBase
{
};

TEST_F(LightCullingTest, AnOnScreenPointLightHasItsRectangleBoundsAndShadows)
{
    Light* light = MakePointLight(Vector3f(0.0f, 0.0f, 10.0f), 2.0f);
    light->SetIntensity(2.0f);
    light->SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    TestLightingCamera camera;
    Cull(camera);
    ASSERT_EQ(m_Lights.lights.size(), 1u);
    const ActiveLight& r = m_Lights.lights[0];
    EXPECT_EQ(m_Lights.numLights[kActiveLightGroupOnScreenPoint], 1);
    EXPECT_EQ(r.isOnScreen, 1);
    // The cube of half-size 2 at distance 8 to 12: its near face spans tan(30) x 8 = 4.62 per unit.
    const float halfFace = 2.0f / (8.0f * std::tan(30.0f * 3.14159265f / 180.0f));
    // halfFace is 2 / 4.62 = 0.433 on a scale of -1 to 1. Screen space runs from 0 to 1, which
    // halves it: x starts at 0.5 - 0.2165 = 0.2835 and the full width is 0.433.
    EXPECT_NEAR(r.screenRect.x, 0.5f - halfFace * 0.5f, 1e-4f);
    EXPECT_NEAR(r.screenRect.width, halfFace, 1e-4f);
    EXPECT_EQ(r.boundingBox.GetCenter(), Vector3f(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(r.boundingBox.GetExtent(), Vector3f(2.0f, 2.0f, 2.0f));
    EXPECT_EQ(r.intersectsNear, 0);
    EXPECT_EQ(r.intersectsFar, 0);
    // Near 8 is inside the shadow distance 15 and the light meets the stable-fit sphere.
    EXPECT_EQ(r.shadowsVisible, 1);
    // Intensity times the luminance of the colour: 2 * (0.3 * 1 + 0.59 * 0.5) = 1.19, with blue
    // adding nothing.
    EXPECT_NEAR(r.baseImportance, 2.0f * (0.3f + 0.59f * 0.5f), 1e-5f);
    EXPECT_EQ(r.lightmappingKind, kActiveLightRealtime);
    EXPECT_EQ(r.lightType, kLightPoint);
}

TEST_F(LightCullingTest, ShadowsBeyondTheShadowDistanceOrTheCullSphereAreNotVisible)
{
    MakePointLight(Vector3f(0.0f, 0.0f, 30.0f), 2.0f); // near 28 beyond the shadow distance 15
    MakePointLight(Vector3f(3.0f, 0.0f, 14.0f), 2.0f); // near 12, inside the sphere's reach
    TestLightingCamera camera;
    Cull(camera);
    ASSERT_EQ(m_Lights.lights.size(), 2u);
    EXPECT_EQ(m_Lights.lights[0].shadowsVisible, 0);
    // Losing its shadows does not take the light off the screen; the two flags are decided
    // separately.
    EXPECT_EQ(m_Lights.lights[0].isOnScreen, 1);
    EXPECT_EQ(m_Lights.lights[1].shadowsVisible, 1);
}

TEST_F(LightCullingTest, APointLightAroundTheCameraTouchesTheNearPlane)
{
    MakePointLight(Vector3f(0.0f, 0.0f, 1.0f), 3.0f);
    TestLightingCamera camera;
    Cull(camera);
    ASSERT_EQ(m_Lights.lights.size(), 1u);
    // The sphere covers z = -2 to 4, so the near plane at 0.3 cuts it while the far plane at 100
    // is out of reach.
    EXPECT_EQ(m_Lights.lights[0].intersectsNear, 1);
    EXPECT_EQ(m_Lights.lights[0].intersectsFar, 0);
    EXPECT_EQ(m_Lights.lights[0].isOnScreen, 1);
}

TEST_F(LightCullingTest, AnUnsupportedTypeIsLoggedWithTheLightAndSkipped)
{
    Light* light = MakePointLight(Vector3f(0.0f, 0.0f, 10.0f), 2.0f);
    // Changed after creation so that the light is otherwise a valid one, in view and in range.
    // Culling must report it once and carry on without a record.
    light->SetType(5);
    TestLightingCamera camera;
    Cull(camera);
    ASSERT_EQ(LoggedErrors().size(), 1u);
    EXPECT_EQ(LoggedErrors()[0], "Unsupported light type");
    EXPECT_TRUE(m_Lights.lights.empty());
}

TEST_F(LightCullingTest, LightsOutsideTheCameraMaskOrTooDimAreNotUsed)
{
    Light* masked = MakePointLight(Vector3f(0.0f, 0.0f, 10.0f), 2.0f);
    masked->SetCullingMask(1u << 3);
    // Were it accepted, this light would also become the main light, which is why hasMainLight is
    // checked below.
    Light* dim = MakeDirectionalLight(0.0005f);
    (void)dim;
    TestLightingCamera camera;
    // Every bit except the one the masked light uses, so the two masks have nothing in common.
    camera.cullingMask = ~(1u << 3);
    Cull(camera);
    EXPECT_TRUE(m_Lights.lights.empty());
    EXPECT_EQ(m_Lights.hasMainLight, 0);
}

// ---- Shadow cull data ----------------------------------------------------------------------------

TEST_F(LightCullingTest, CloseFitKeepsTheHugeSphereAndClearsTheFlag)
{
    InstallQuality(0, 15.0f);
    TestLightingCamera camera;
    // Arbitrary start values: when the function returns false it must leave both outputs as they
    // were.
    Vector3f center(1.0f, 2.0f, 3.0f);
    float radius = 7.0f;
    EXPECT_FALSE(CalculateStableFitCullSphere(camera, center, radius));
    EXPECT_EQ(center, Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(radius, 7.0f);
    Cull(camera);
    EXPECT_EQ(m_Data.shadowCullCenter, Vector3f(0.0f, 0.0f, 0.0f));
    // Large enough to hold any scene, while its square, 1e30, still fits in a float.
    EXPECT_EQ(m_Data.shadowCullRadius, 1e15f);
    EXPECT_FLOAT_EQ(m_Data.shadowCullSquareRadius, 1e30f);
    EXPECT_EQ(m_Data.useSphereCulling, 0);
}

struct StableFitCase
{
    const char* name;
    bool orthographic;
    float fieldOfView;
    // Share of the shadow distance by which the sphere's centre moves ahead of the camera.
    float factor;
    // Distance along the view direction, relative to the camera and not to the world origin.
    float centerAhead;
    float radius;
};

const StableFitCase kStableFitCases[] = {
    {"Perspective60", false, 60.0f, 0.4f * (2.0f / 3.0f), 26.6667f, 73.3333f},
    {"Orthographic", true, 60.0f, 0.4f, 40.0f, 60.0f},
    {"WiderThanAHalfTurn", false, 200.0f, 0.0f, 0.0f, 100.0f},
    {"NegativeAngle", false, -30.0f, 0.4f, 40.0f, 60.0f},
};

class StableFitTest : public LightCullingTestBase, public ::testing::WithParamInterface<StableFitCase>
{
};

TEST_P(StableFitTest, CentresAheadOfTheCameraByTheFactor)
{
    const StableFitCase& c = GetParam();
    InstallQuality(1, 100.0f);
    TestLightingCamera camera;
    camera.position = Vector3f(2.0f, 3.0f, 4.0f);
    // Kept far beyond the shadow distance, so that the 100 in the expected numbers is the shadow
    // distance.
    camera.farClip = 1000.0f;
    camera.shadowDistance = 100.0f;
    camera.orthographic = c.orthographic;
    camera.fieldOfView = c.fieldOfView;
    camera.Refresh();
    EXPECT_NEAR(ShadowSphereOffsetFactor(camera), c.factor, 1e-6f);
    Vector3f center;
    float radius = 0.0f;
    ASSERT_TRUE(CalculateStableFitCullSphere(camera, center, radius));
    EXPECT_NEAR(center.x, 2.0f, 1e-4f);
    EXPECT_NEAR(center.y, 3.0f, 1e-4f);
    // For the 60 degree case this is 4 + 26.67 = 30.67.
    EXPECT_NEAR(center.z, 4.0f + c.centerAhead, 1e-3f);
    EXPECT_NEAR(radius, c.radius, 1e-3f);
    Cull(camera);
    EXPECT_EQ(m_Data.useSphereCulling, 1);
    EXPECT_NEAR(m_Data.shadowCullRadius, c.radius, 1e-3f);
    // Squaring magnifies a small difference in the radius by about twice the radius, some 147
    // times at 73.33, hence the wider tolerance.
    EXPECT_NEAR(m_Data.shadowCullSquareRadius, c.radius * c.radius, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Cases, StableFitTest, ::testing::ValuesIn(kStableFitCases),
                         [](const ::testing::TestParamInfo<StableFitCase>& info) { return std::string(info.param.name); });

// Compares element by element with an absolute tolerance; 0 demands equal values and is used where
// a matrix should have been copied.
bool MatricesNear(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a.m_Data[i] - b.m_Data[i]) > tolerance)
            return false;
    return true;
}

TEST_F(LightCullingTest, APreciseProjectionIsKeptAndThePlanesEndAtTheTwoDistances)
{
    TestLightingCamera camera;
    camera.position = Vector3f(0.0f, 0.0f, 5.0f);
    camera.pixelRect = Rectf{0.0f, 0.0f, 200.0f, 100.0f};
    camera.Refresh();
    Cull(camera);
    EXPECT_EQ(m_Data.camera, &camera);
    // The projection ends where the camera's clip planes say, so it is taken over unchanged and
    // both stored matrices equal the camera's own.
    EXPECT_TRUE(MatricesNear(m_Data.worldToClip, camera.GetWorldToClipMatrix(), 0.0f));
    EXPECT_TRUE(MatricesNear(m_Data.cameraWorldToClip, camera.GetWorldToClipMatrix(), 0.0f));
    EXPECT_EQ(m_Data.viewDir, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(m_Data.viewWidth, 200.0f);
    EXPECT_EQ(m_Data.viewHeight, 100.0f);
    EXPECT_EQ(m_Data.shadowDistance, 15.0f);
    // Shadow distance over far distance: 15 / 100.
    EXPECT_NEAR(m_Data.farPlaneShadowFraction, 0.15f, 1e-6f);
    // The camera's position measured along the view direction, here simply its z.
    EXPECT_EQ(m_Data.farPlaneOffset, 5.0f);
    // A point at depth D (from z = 5) lies on the far plane of that distance.
    EXPECT_NEAR(m_Data.shadowCullPlanes[5].GetDistanceToPoint(Vector3f(0.0f, 0.0f, 20.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(m_Data.cameraCullPlanes[5].GetDistanceToPoint(Vector3f(0.0f, 0.0f, 105.0f)), 0.0f, 1e-4f);
    EXPECT_EQ(m_Data.sceneCullParameters, &m_Parameters);
    EXPECT_EQ(m_Data.replacementTagID, -1);
    EXPECT_TRUE(std::isinf(m_Data.shadowCascadeSpheres[3][3]));
}

TEST_F(LightCullingTest, AnImpreciseProjectionIsRebuiltFromTheClipPlanes)
{
    TestLightingCamera camera;
    // The matrix in use ends at 50 where the camera's planes say 0.3 to 100.
    camera.useCustomProjection = true;
    // Only the near and far distances disagree with the camera's planes, and that is enough to
    // trigger the rebuild.
    camera.customProjection.SetPerspective(60.0f, 1.0f, 1.0f, 50.0f);
    camera.Refresh();
    Cull(camera);
    Matrix4x4f projection;
    camera.BuildProjectionMatrix(0.3f, 100.0f, projection);
    Matrix4x4f rebuilt;
    // The view part is the camera's own; only the projection is replaced by one from 0.3 to 100.
    MultiplyMatrices4x4(&projection, &camera.GetWorldToCameraMatrix(), &rebuilt);
    EXPECT_TRUE(MatricesNear(m_Data.worldToClip, rebuilt, 1e-6f));
    // The matrix the camera really renders with is kept beside the rebuilt one, so the two differ
    // in this case.
    EXPECT_TRUE(MatricesNear(m_Data.cameraWorldToClip, camera.GetWorldToClipMatrix(), 0.0f));
    Vector3f corners[8];
    GetFrustumCorners(m_Data.clipToWorld, corners);
    // Corners 0 to 3 lie on the near plane and 4 to 7 on the far one. With the custom matrix they
    // would be at 1 and 50. The far tolerance is wider because depth loses precision with
    // distance.
    EXPECT_NEAR(corners[4].z, 100.0f, 0.05f);
    EXPECT_NEAR(corners[0].z, 0.3f, 1e-4f);
}
} // namespace
