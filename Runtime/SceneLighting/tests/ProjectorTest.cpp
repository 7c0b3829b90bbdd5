// Projectors on the recording device: their render-queue entry, the consistency rules, the four
// matrices and which renderers and slots a projection draws.

#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/tests/StatefulRecordingGfxDevice.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector4.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/SceneLighting/LightingRenderHooks.h"
#include "Runtime/SceneLighting/tests/ProjectorTestSupport.h"
#include "Runtime/ShadersAndMaterials/CompiledShader.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// Runs projectors against a recording graphics device, so what they register, compute and draw can
// be checked without a GPU. The fixture installs the device and the helpers build projectors and
// box renderers around the origin. Enabling a projector enters it in the render queue, which the
// queue tests read back. Drawing goes through RenderProjector with hand-filled cull results, and
// each test renderer logs the subset and matrices of its draws. The parameterised tests put one
// table row at a time through the same fixture.
constexpr float kProjectorHalfTurn = 3.14159265f;

// Multiplies the matrix by (p, 1) row by row and leaves w undivided. Callers checking texture or
// clip coordinates divide by w themselves; the distance and clip matrices are read from x as it
// is.
Vector4f Apply(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    auto dot = [&p](const Vector4f& r) { return r.x * p.x + r.y * p.y + r.z * p.z + r.w; };
    return Vector4f(dot(r0), dot(r1), dot(r2), dot(r3));
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Compares the 16 stored elements with an absolute tolerance of 1e-5 and goes on after a mismatch,
// so a failure shows which elements differ.
void ExpectMatrixNear(const Matrix4x4f& a, const Matrix4x4f& b, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m_Data[i], b.m_Data[i], 1e-5f) << what << " element " << i;
}

// Joins the googletest fixture with the shared projector helpers. The derived fixtures below add a
// table row as parameter and reuse this set-up as it stands.
class ProjectorTest : public ::testing::Test, public ProjectorTestBase
{
protected:
    void SetUp() override
    {
        SetUpProjectorTest();
        // Kept so that TearDown can put it back; null when no device was installed.
        m_PreviousDevice = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
        m_Device = std::make_unique<StatefulRecordingGfxDevice>();
        // Set before the device is installed, and so before a test builds its first shader on it.
        m_Device->m_MakePrograms = true;
        SetGfxDevice(m_Device.get());
        SetRealGfxDevice(m_Device.get());
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
    }

    void TearDown() override
    {
        // Runs while the recording device is still installed. The global device pointers are
        // changed next, before m_Device is freed with the fixture, so they never point at a dead
        // device.
        TearDownProjectorTest();
        SetRealGfxDevice(nullptr);
        SetGfxDevice(m_PreviousDevice);
        ResetGraphicsCaps();
    }

    // A material of a projector shader with the given number of passes.
    Material* MakeProjectorMaterial(int passes = 1, bool ignoreProjector = false, const char* name = "Test/Projector")
    {
        return MakeMaterial(MakeShader(ProjectorTestShaderText(name, passes, ignoreProjector).c_str()));
    }

    // An orthographic projector at the origin looking down +z (size 1, aspect 1, near 1, far 11).
    Projector* MakeForwardProjector(Material* material)
    {
        Projector* projector = MakeProjector(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        projector->SetOrthographic(true);
        // The size is half the height: 1 makes the volume reach from y = -1 to 1, and x does the
        // same at aspect 1.
        projector->SetOrthographicSize(1.0f);
        projector->SetNearClipPlane(1.0f);
        projector->SetFarClipPlane(11.0f);
        // A null material is allowed and leaves the projector without one; the consistency tests
        // and the no-material queue row use that.
        if (material != nullptr)
            projector->SetMaterial(PPtr<Material>(material->GetInstanceID()));
        return projector;
    }

    // A unit box renderer at (x, y, z).
    std::unique_ptr<ProjectorTestRenderer> MakeRenderer(float x, float y, float z, std::vector<Material*> slots,
                                                        int layer = 0)
    {
        // The box is given by centre and half size in local space, so 0.5 makes it one unit wide;
        // the position is carried by the world matrix alone.
        return std::make_unique<ProjectorTestRenderer>(Translation(x, y, z),
                                                       AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)),
                                                       std::move(slots), layer);
    }

    void Draw(Projector& projector, CullResults& results) { projector.RenderProjector(results, GetGlobalShaderState()); }

    std::unique_ptr<StatefulRecordingGfxDevice> m_Device;
    // Borrowed, not owned: the fixture puts it back but does not free it.
    GfxDevice* m_PreviousDevice = nullptr;
};

// --- The render-queue entry ---------------------------------------------------------------------

struct ProjectorQueueCase
{
    const char* name;
    bool hasMaterial;
    int32_t materialQueue; // custom queue; -1 keeps the shader's 2000
    int32_t expected;
};

// Gives each queue row its own fixture, so registrations of one row can't leak into the next.
class ProjectorQueueTest : public ProjectorTest, public ::testing::WithParamInterface<ProjectorQueueCase>
{
};

TEST_P(ProjectorQueueTest, EnablingRegistersAtTheMaterialsQueue)
{
    const ProjectorQueueCase& row = GetParam();
    Material* material = nullptr;
    if (row.hasMaterial)
    {
        material = MakeProjectorMaterial();
        // Set before the projector is enabled again, because the queue is taken from the material
        // at registration.
        material->SetCustomRenderQueue(row.materialQueue);
    }
    Projector* projector = MakeForwardProjector(material);
    // Adding the component enabled it before its material was set: registered again now.
    projector->SetEnabled(false);
    projector->SetEnabled(true);
    EXPECT_EQ(projector->GetSortQueue(), row.expected);
    // Comparing the whole list also proves there is exactly one registration, although the
    // projector has been enabled twice.
    EXPECT_EQ(RegisteredQueues(*projector), std::vector<int32_t>{row.expected});
}

// A material queue of 2000 is moved to 2501, and so is -1, which falls back to the shader's 2000;
// 1999 and 3000 stay as they are. The 1999 row pins the lower edge of the moved range. Without a
// material the projector also lands on 2501. The row names become test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Queues, ProjectorQueueTest,
                         ::testing::Values(ProjectorQueueCase{"OpaqueDrawsAfterTheOpaqueGeometry", true, -1, 2501},
                                           ProjectorQueueCase{"CustomOpaque", true, 2000, 2501},
                                           ProjectorQueueCase{"Transparent", true, 3000, 3000},
                                           ProjectorQueueCase{"JustBeforeOpaque", true, 1999, 1999},
                                           ProjectorQueueCase{"NoMaterial", false, -1, 2501}),
                         [](const auto& info) { return std::string(info.param.name); });

// Takes one projector through the ways of leaving the queue: disabling it, deactivating its game
// object and destroying that object. The first two can be undone, and the entry is then expected
// back.
TEST_F(ProjectorTest, DisablingDeactivatingAndDestroyingLeaveTheList)
{
    Material* material = MakeProjectorMaterial();
    Projector* projector = MakeForwardProjector(material);
    EXPECT_EQ(RegisteredQueues(*projector).size(), 1u);
    projector->SetEnabled(false);
    EXPECT_TRUE(RegisteredQueues(*projector).empty());

    // A queue change shows at the next registration.
    material->SetCustomRenderQueue(3000);
    projector->SetEnabled(true);
    EXPECT_EQ(RegisteredQueues(*projector), std::vector<int32_t>{3000});

    GameObject& gameObject = projector->GetGameObject();
    gameObject.Deactivate(0);
    EXPECT_TRUE(RegisteredQueues(*projector).empty());
    gameObject.Activate();
    EXPECT_EQ(RegisteredQueues(*projector), std::vector<int32_t>{3000});

    // Taken while the projector is alive and as the base type the log stores. After the
    // destruction the pointer is compared but not followed.
    const RenderManagerQueueRenderable* self = projector;
    // Drops the earlier calls, so the last one logged must come from the destruction.
    m_QueueCalls.clear();
    DestroyObjectChecked(&gameObject, false);
    // The object is gone, so its pointer must leave the fixture's list as well.
    m_GameObjects.clear();
    ASSERT_FALSE(m_QueueCalls.empty());
    // Kind -1 marks a removal from the queue.
    EXPECT_EQ(m_QueueCalls.back().kind, -1);
    EXPECT_EQ(m_QueueCalls.back().renderable, self);
}

// Data saved under an old field name can load only if the name is registered. The lookup goes from
// class and current name to the set of old ones; both old names differ from the current ones by a
// capital G, and one also by an extra Is.
TEST_F(ProjectorTest, TheClassRegistersTheTwoOldFieldNames)
{
    const FieldRenameRegistry& renames = GetFieldRenameRegistry();
    const FieldRenameRegistry::OldNames* orthographic = renames.FindOldNames("Projector", "m_Orthographic");
    const FieldRenameRegistry::OldNames* size = renames.FindOldNames("Projector", "m_OrthographicSize");
    // Asserted, not expected: the sets are read through these pointers next.
    ASSERT_NE(orthographic, nullptr);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(orthographic->count("m_IsOrthoGraphic"), 1u);
    EXPECT_EQ(size->count("m_OrthoGraphicSize"), 1u);
}

// --- Consistency --------------------------------------------------------------------------------

struct ProjectorConsistencyCase
{
    const char* name;
    bool orthographic;
    // The inputs stand in the same order as the expected values below, so a row reads as five
    // numbers in and five out.
    float nearPlane, farPlane, fieldOfView, aspect, orthographicSize;
    float expectedNear, expectedFar, expectedFieldOfView, expectedAspect, expectedSize;
};

class ProjectorConsistencyTest : public ProjectorTest, public ::testing::WithParamInterface<ProjectorConsistencyCase>
{
};

// Puts the row's values in through the setters, runs the check by hand and reads the results back
// through the getters.
TEST_P(ProjectorConsistencyTest, CheckConsistencyKeepsTheMatricesInvertible)
{
    const ProjectorConsistencyCase& row = GetParam();
    Projector* projector = MakeForwardProjector(nullptr);
    projector->SetOrthographic(row.orthographic);
    projector->SetNearClipPlane(row.nearPlane);
    projector->SetFarClipPlane(row.farPlane);
    projector->SetFieldOfView(row.fieldOfView);
    projector->SetAspectRatio(row.aspect);
    projector->SetOrthographicSize(row.orthographicSize);
    projector->CheckConsistency();
    // EXPECT_FLOAT_EQ allows a few units in the last place, not a fixed distance, so it still
    // tells 1e-8 from 0 and from -1e-8.
    EXPECT_FLOAT_EQ(projector->GetNearClipPlane(), row.expectedNear);
    EXPECT_FLOAT_EQ(projector->GetFarClipPlane(), row.expectedFar);
    EXPECT_FLOAT_EQ(projector->GetFieldOfView(), row.expectedFieldOfView);
    EXPECT_FLOAT_EQ(projector->GetAspectRatio(), row.expectedAspect);
    EXPECT_FLOAT_EQ(projector->GetOrthographicSize(), row.expectedSize);
}

// Planes closer than 0.01 are pushed apart to that gap on the side where far already lies: 5 and 5
// give 5.01, while an orthographic 4.999 gives 4.99. A perspective near plane is first raised to
// 0.01, so 0 and 0 become 0.01 and 0.02; a perspective far plane below near moves in front of it,
// 5 and 1 giving 5.01. Field of view, aspect and size keep at least 1e-8 in magnitude with their
// sign, and -0.0 counts as positive.
INSTANTIATE_TEST_SUITE_P(
    Rules, ProjectorConsistencyTest,
    ::testing::Values(
        ProjectorConsistencyCase{"OrthographicEqualPlanes", true, 5, 5, 60, 1, 10, 5, 5.01f, 60, 1, 10},
        ProjectorConsistencyCase{"OrthographicFarJustBelowNear", true, 5, 4.999f, 60, 1, 10, 5, 4.99f, 60, 1, 10},
        ProjectorConsistencyCase{"OrthographicKeepsANegativeNear", true, -2, 3, 60, 1, 10, -2, 3, 60, 1, 10},
        ProjectorConsistencyCase{"PerspectiveZeroPlanes", false, 0, 0, 60, 1, 10, 0.01f, 0.02f, 60, 1, 10},
        ProjectorConsistencyCase{"PerspectiveFarBelowNear", false, 5, 1, 60, 1, 10, 5, 5.01f, 60, 1, 10},
        ProjectorConsistencyCase{"ZeroFieldOfView", false, 1, 10, 0, 1, 10, 1, 10, 1e-8f, 1, 10},
        ProjectorConsistencyCase{"TinyNegativeValuesKeepTheirSign", false, 1, 10, -1e-9f, -1e-12f, -0.0f, 1, 10, -1e-8f,
                                 -1e-8f, 1e-8f},
        ProjectorConsistencyCase{"ZeroAspectAndSize", true, 1, 10, 60, 0, 0, 1, 10, 60, 1e-8f, 1e-8f}),
    [](const auto& info) { return std::string(info.param.name); });

// The loader runs no consistency pass; the projector's own AfterLoad does.
TEST_F(ProjectorTest, AfterLoadChecksConsistencyFirst)
{
    // Starts valid and is then given zero planes and a zero field of view. The expected values are
    // those of the table's zero rows, which shows that AfterLoad applies the same rules.
    Projector* projector = MakeForwardProjector(nullptr);
    projector->SetOrthographic(false);
    projector->SetNearClipPlane(0.0f);
    projector->SetFarClipPlane(0.0f);
    projector->SetFieldOfView(0.0f);
    projector->AfterLoad(0);
    EXPECT_FLOAT_EQ(projector->GetNearClipPlane(), 0.01f);
    EXPECT_FLOAT_EQ(projector->GetFarClipPlane(), 0.02f);
    EXPECT_FLOAT_EQ(projector->GetFieldOfView(), 1e-8f);
}

// --- Matrices -----------------------------------------------------------------------------------

TEST_F(ProjectorTest, TheMatricesMapTheFrustumOntoTheTextureAndTheDepthRanges)
{
    Material* material = MakeProjectorMaterial(2);
    Projector* projector = MakeForwardProjector(material);
    // Aspect 2 doubles the width and leaves the height alone, so a mix-up of the x and y scales
    // would show in the corner check.
    projector->SetAspectRatio(2.0f);
    ProjectorRenderData data;
    projector->SetupProjectorMatrices(*material, data);
    EXPECT_EQ(data.material, material);
    EXPECT_EQ(data.shader, material->GetShader());
    EXPECT_EQ(data.subShaderIndex, 0);
    EXPECT_EQ(data.passCount, 2);

    // The volume is x in [-2, 2], y in [-1, 1], z in [1, 11] ahead of the projector.
    const Vector4f centre = Apply(data.textureMatrix, Vector3f(0, 0, 6));
    EXPECT_NEAR(centre.x / centre.w, 0.5f, 1e-6f);
    EXPECT_NEAR(centre.y / centre.w, 0.5f, 1e-6f);
    // The corner at x = 2, y = -1 maps to (1, 0). Its depth of 3 differs from the centre's 6,
    // which doesn't matter in an orthographic projection.
    const Vector4f corner = Apply(data.textureMatrix, Vector3f(2, -1, 3));
    EXPECT_NEAR(corner.x / corner.w, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y / corner.w, 0.0f, 1e-6f);
    // Distance runs from the projector itself to the far plane: 5.5 / 11 = 0.5. The clip depth
    // below starts at the near plane instead, so there 0.5 lies at z = 6, (6 - 1) / (11 - 1).
    EXPECT_NEAR(Apply(data.distanceMatrix, Vector3f(1, 1, 5.5f)).x, 0.5f, 1e-6f);
    EXPECT_NEAR(Apply(data.clipMatrix, Vector3f(1, 1, 1)).x, 0.0f, 1e-6f);
    EXPECT_NEAR(Apply(data.clipMatrix, Vector3f(-1, 0, 11)).x, 1.0f, 1e-6f);
    EXPECT_NEAR(Apply(data.clipMatrix, Vector3f(0, 0, 6)).x, 0.5f, 1e-6f);
    // The frustum matrix gives clip coordinates of the same volume.
    const Vector4f clipNear = Apply(data.frustumMatrix, Vector3f(-2, 1, 1));
    // The near plane maps to -1, not 0: the frustum matrix uses the OpenGL depth range of -1 to 1.
    EXPECT_NEAR(clipNear.x / clipNear.w, -1.0f, 1e-5f);
    EXPECT_NEAR(clipNear.y / clipNear.w, 1.0f, 1e-5f);
    EXPECT_NEAR(clipNear.z / clipNear.w, -1.0f, 1e-5f);
}

// The projector's transform counts without its scale; a turned projector looks along its own z.
TEST_F(ProjectorTest, TheMatricesFollowTheTransformWithoutItsScale)
{
    Material* material = MakeProjectorMaterial();
    // Looking straight down from (3, 5, -2).
    Projector* projector =
        MakeProjector(Vector3f(3, 5, -2), AxisAngleToQuaternion(Vector3f(1, 0, 0), kProjectorHalfTurn * 0.5f));
    projector->SetMaterial(PPtr<Material>(material->GetInstanceID()));
    projector->SetOrthographic(true);
    projector->SetOrthographicSize(1.0f);
    projector->SetNearClipPlane(0.5f);
    projector->SetFarClipPlane(10.5f);
    ProjectorRenderData plain;
    projector->SetupProjectorMatrices(*material, plain);
    // This point lies on the projector's axis, 5 units below it, so it must land in the middle of
    // the texture. The points checked here all have x = 3, so the aspect, which is not set, plays
    // no part.
    const Vector4f below = Apply(plain.textureMatrix, Vector3f(3, 0, -2));
    EXPECT_NEAR(below.x, 0.5f, 1e-5f);
    EXPECT_NEAR(below.y, 0.5f, 1e-5f);
    // 5 units down: 5 / far for the distance, (5 - near) / (far - near) for the clip depth.
    EXPECT_NEAR(Apply(plain.distanceMatrix, Vector3f(3, 0, -2)).x, 5.0f / 10.5f, 1e-5f);
    // (5 - 0.5) / (10.5 - 0.5) = 0.45.
    EXPECT_NEAR(Apply(plain.clipMatrix, Vector3f(3, 0, -2)).x, 0.45f, 1e-5f);
    // Local +y points to world +z once turned down: the texture's top is ahead in z.
    EXPECT_NEAR(Apply(plain.textureMatrix, Vector3f(3, 0, -1)).y, 1.0f, 1e-5f);

    // If the scale reached the matrices, the volume would grow with it and both comparisons below
    // would fail.
    projector->GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(3, 3, 3));
    ProjectorRenderData scaled;
    projector->SetupProjectorMatrices(*material, scaled);
    ExpectMatrixNear(scaled.textureMatrix, plain.textureMatrix, "texture");
    ExpectMatrixNear(scaled.frustumMatrix, plain.frustumMatrix, "frustum");
}

// Checks the projection alone, without a material or a renderer, against SetPerspective fed with
// the same angle in degrees, aspect and planes. The orthographic size left by the helper must have
// no effect.
TEST_F(ProjectorTest, PerspectiveProjectionUsesTheFieldOfViewAndAspect)
{
    Projector* projector = MakeForwardProjector(nullptr);
    projector->SetOrthographic(false);
    projector->SetFieldOfView(90.0f);
    projector->SetAspectRatio(2.0f);
    projector->SetNearClipPlane(1.0f);
    projector->SetFarClipPlane(101.0f);
    Matrix4x4f projection;
    projector->GetProjectionMatrix(projection);
    Matrix4x4f expected;
    expected.SetPerspective(90.0f, 2.0f, 1.0f, 101.0f);
    ExpectMatrixNear(projection, expected, "perspective");
}

// --- Drawing ------------------------------------------------------------------------------------

TEST_F(ProjectorTest, DrawsEveryPassOverTheRenderersInsideItsFrustum)
{
    Material* projectorMaterial = MakeProjectorMaterial(2);
    Material* plain = MakeMaterial(MakeShader(ProjectorTestShaderText("Test/Plain", 1, false).c_str()));
    Projector* projector = MakeForwardProjector(projectorMaterial);
    // The volume is x and y in [-1, 1], z in [1, 11], and the boxes reach 0.5 each way. The one
    // behind ends at z = -2.5, the one beyond starts at 19.5 and the one aside at x = 4.5. The
    // edge box spans x 0.8 to 1.8, so it counts although its centre is outside.
    auto inside = MakeRenderer(0, 0, 6, {plain});
    auto behind = MakeRenderer(0, 0, -3, {plain});
    auto beyond = MakeRenderer(0, 0, 20, {plain});
    auto aside = MakeRenderer(5, 0, 6, {plain});
    auto edge = MakeRenderer(1.3f, 0, 6, {plain}); // its box reaches into the volume
    CullResults results;
    for (ProjectorTestRenderer* renderer : {inside.get(), behind.get(), beyond.get(), aside.get(), edge.get()})
        results.nodes.push_back(renderer->MakeNode());

    Draw(*projector, results);
    EXPECT_EQ(inside->draws.size(), 2u) << "one draw per pass";
    EXPECT_TRUE(behind->draws.empty());
    EXPECT_TRUE(beyond->draws.empty());
    EXPECT_TRUE(aside->draws.empty());
    EXPECT_EQ(edge->draws.size(), 2u);

    // Each draw gets the matrices times the renderer's world matrix, and that world matrix.
    ProjectorRenderData data;
    // Computed again from the unchanged projector as the reference for the matrices logged in the
    // draw.
    projector->SetupProjectorMatrices(*projectorMaterial, data);
    ASSERT_FALSE(inside->draws.empty());
    const ProjectorTestDraw& draw = inside->draws[0];
    // The test renderer numbers slot i as 10 + i, so 10 is its first slot.
    EXPECT_EQ(draw.subset, 10);
    const Matrix4x4f world = Translation(0, 0, 6);
    // The world matrix stands on the right and applies first: vertices go from object to world
    // space, then into the projector's.
    ExpectMatrixNear(draw.projector, data.textureMatrix * world, "_Projector");
    ExpectMatrixNear(draw.projectorDistance, data.distanceMatrix * world, "_ProjectorDistance");
    ExpectMatrixNear(draw.projectorClip, data.clipMatrix * world, "_ProjectorClip");
    ExpectMatrixNear(draw.world, world, "world");
}

TEST_F(ProjectorTest, PutsTheWorldAndViewMatricesBack)
{
    Material* projectorMaterial = MakeProjectorMaterial();
    Projector* projector = MakeForwardProjector(projectorMaterial);
    auto inside = MakeRenderer(0, 0, 6, {projectorMaterial});
    CullResults results;
    results.nodes.push_back(inside->MakeNode());
    // Neither is the identity nor the renderer's own matrix, so a value left behind by the draw
    // can't pass for a restored one.
    const Matrix4x4f world = Translation(7, 8, 9), view = Translation(-1, -2, -3);
    m_Device->SetWorldMatrix(world);
    m_Device->SetViewMatrix(view);
    Draw(*projector, results);
    // Without a draw the matrices would be unchanged anyway and the checks below would prove
    // nothing.
    ASSERT_FALSE(inside->draws.empty());
    ExpectMatrixNear(m_Device->GetWorldMatrix(), world, "world");
    ExpectMatrixNear(m_Device->GetViewMatrix(), view, "view");
}

// An ignored layer drops the whole renderer; a slot whose material ignores projectors drops only
// that slot.
TEST_F(ProjectorTest, IgnoredLayersAndIgnoreProjectorSlotsAreSkipped)
{
    Material* projectorMaterial = MakeProjectorMaterial();
    Material* plain = MakeMaterial(MakeShader(ProjectorTestShaderText("Test/Plain", 1, false).c_str()));
    Shader* ignoringShader = MakeShader(ProjectorTestShaderText("Test/Ignoring", 1, true).c_str());
    ASSERT_NE(ignoringShader->GetCompiledShader(), nullptr);
    // Confirms that the flag came through from the shader text; otherwise a missing skip below
    // could be the test shader's doing.
    ASSERT_TRUE(ignoringShader->GetCompiledShader()->GetIgnoreProjector());
    Material* ignoring = MakeMaterial(ignoringShader);
    Projector* projector = MakeForwardProjector(projectorMaterial);
    // The mask names the layers to leave out: bit 9 drops the renderer on layer 9, and the one on
    // layer 8 must still draw.
    projector->SetIgnoreLayers(1u << 9);

    // The four renderers lie inside the volume, so a missing draw here comes from the layer or the
    // slot and not from the frustum test.
    auto mixed = MakeRenderer(0, 0, 4, {plain, ignoring, plain, nullptr});
    auto allIgnoring = MakeRenderer(0, 0, 5, {ignoring});
    auto ignoredLayer = MakeRenderer(0, 0, 6, {plain}, 9);
    auto otherLayer = MakeRenderer(0, 0, 7, {plain}, 8);
    CullResults results;
    for (ProjectorTestRenderer* renderer : {mixed.get(), allIgnoring.get(), ignoredLayer.get(), otherLayer.get()})
        results.nodes.push_back(renderer->MakeNode());
    Draw(*projector, results);

    std::vector<int> mixedSubsets;
    for (const ProjectorTestDraw& draw : mixed->draws)
        mixedSubsets.push_back(draw.subset);
    // Slot 1 ignores projectors; an empty slot still receives the projection.
    EXPECT_EQ(mixedSubsets, (std::vector<int>{10, 12, 13}));
    // With its single slot ignoring projectors, this renderer has nothing left to draw.
    EXPECT_TRUE(allIgnoring->draws.empty());
    EXPECT_TRUE(ignoredLayer->draws.empty());
    EXPECT_EQ(otherLayer->draws.size(), 1u);
}

// A renderer that moved since culling is refreshed first (both flags cleared); the projection
// follows its new place.
TEST_F(ProjectorTest, AMovedRendererIsRefreshedBeforeItsDraw)
{
    Material* projectorMaterial = MakeProjectorMaterial();
    Projector* projector = MakeForwardProjector(projectorMaterial);
    auto renderer = MakeRenderer(0, 0, 6, {projectorMaterial});
    CullResults results;
    // Made before the move, so the node describes the old place and the projector must notice the
    // dirty renderer itself.
    results.nodes.push_back(renderer->MakeNode());
    renderer->MoveTo(Translation(0.5f, 0, 6));
    ASSERT_TRUE(renderer->IsTransformInfoDirty());
    Draw(*projector, results);
    // One refresh for the draw; the world matrix logged below shows that it came before the draw.
    EXPECT_EQ(renderer->transformUpdates, 1);
    EXPECT_FALSE(renderer->IsTransformInfoDirty());
    EXPECT_FALSE(renderer->IsBoundsDirty());
    ASSERT_EQ(renderer->draws.size(), 1u);
    ExpectMatrixNear(renderer->draws[0].world, Translation(0.5f, 0, 6), "world");

    // A clean renderer is not refreshed again.
    Draw(*projector, results);
    // The count stays at 1 after the second draw, because the first one left the renderer clean.
    EXPECT_EQ(renderer->transformUpdates, 1);
}

// One reason for a projector to stay silent: no material, a replacement shader, no current camera,
// or a camera mask without its layer.
struct ProjectorSilenceCase
{
    const char* name;
    bool material;
    bool replacement;
    bool camera;
    uint32_t cullingMask;
};

class ProjectorSilenceTest : public ProjectorTest, public ::testing::WithParamInterface<ProjectorSilenceCase>
{
};

// Builds a projector and a renderer that would otherwise produce a draw, then applies the row's
// one obstacle.
TEST_P(ProjectorSilenceTest, DrawsNothing)
{
    const ProjectorSilenceCase& row = GetParam();
    Material* projectorMaterial = MakeProjectorMaterial();
    // Repeats the volume of MakeForwardProjector by hand, because the projector has to sit on
    // layer 3 for the camera mask row.
    Projector* projector = MakeProjector(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 3);
    projector->SetOrthographic(true);
    projector->SetOrthographicSize(1.0f);
    projector->SetNearClipPlane(1.0f);
    projector->SetFarClipPlane(11.0f);
    if (row.material)
        projector->SetMaterial(PPtr<Material>(projectorMaterial->GetInstanceID()));
    // The camera state belongs to the shared helpers, so it must be set before Draw asks for it.
    m_CameraCurrent = row.camera;
    m_Camera.cullingMask = row.cullingMask;
    auto renderer = MakeRenderer(0, 0, 6, {projectorMaterial});
    CullResults results;
    results.nodes.push_back(renderer->MakeNode());
    if (row.replacement)
        results.replacementShader = projectorMaterial->GetShader();
    Draw(*projector, results);
    EXPECT_TRUE(renderer->draws.empty());
    results.replacementShader = nullptr;
}

// Each row departs from the drawing case in one point, so a failure names the check that let the
// draw through. The last mask, ~(1u << 3), has every bit but the one for the projector's layer 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectorSilenceTest,
    ::testing::Values(ProjectorSilenceCase{"WithoutAMaterial", false, false, true, 0xFFFFFFFFu},
                      ProjectorSilenceCase{"UnderAReplacementShader", true, true, true, 0xFFFFFFFFu},
                      ProjectorSilenceCase{"WithoutACurrentCamera", true, false, false, 0xFFFFFFFFu},
                      ProjectorSilenceCase{"WhenTheCameraDoesNotSeeItsLayer", true, false, true, ~(1u << 3)}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
