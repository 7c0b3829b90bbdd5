// The curved-world controller keeps the shader globals in step with its public values: it pushes
// only what changed (a sentinel written straight into the global state survives a frame with no
// change), clamps the fog density, swaps each keyword pair so exactly one of it is on, and a
// second controller takes over with one error. The bounds corrector turns a mesh's bounds into a
// scaled cube; the camera updater paints a solid-colour camera with the fog colour.
#include "Game/World/tests/WorldTestSupport.h"

#include "Game/World/CurvedWorldGlobalController.h"
#include "Game/World/CurvedWorldHelpers.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/MeshRendering/MeshFilter.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"
#include "ScriptApi/RenderingClasses.h"

#include <algorithm>
#include <cmath>

namespace UITest
{
namespace
{
// Goes through the same name lookup as script code, so the helpers below read the entry that a
// push by that name writes.
int32_t CurvedGlobalID(const char* name)
{
    return OrvexEngine::Shader::PropertyToID(Str(name));
}

float CurvedGlobalFloat(const char* name)
{
    const float* value = GetGlobalShaderState().sheet.FindFloat(CurvedGlobalID(name));
    // A global that was never set gives NAN, which equals nothing, so a check against 0 cannot
    // pass just because the push is missing.
    return value != nullptr ? *value : NAN;
}

Vector4f CurvedGlobalVector(const char* name)
{
    const Vector4f* value = GetGlobalShaderState().sheet.FindVector(CurvedGlobalID(name));
    // NAN in all four parts, for the same reason as the float above.
    return value != nullptr ? *value : Vector4f(NAN, NAN, NAN, NAN);
}

// A value written behind the controller's back: it stays unless the controller pushes again.
void CurvedSentinel(const char* name, float value)
{
    // Written through Shader and not through the controller's fields, so the controller sees no
    // change of its own and has no cause to push.
    OrvexEngine::Shader::SetGlobalFloat(CurvedGlobalID(name), value);
}

bool CurvedKeywordOn(const char* keyword)
{
    return GetGlobalShaderState().keywords.keywords.IsEnabled(ShaderKeyword::Create(keyword));
}

// The order matters: the disabling test pairs these names by index with its five expected values.
// A name added or moved here needs the same change there.
const char* const kCurvedBendGlobals[] = {"_V_CW_X_Bend_Size_GLOBAL", "_V_CW_Y_Bend_Size_GLOBAL",
                                          "_V_CW_Z_Bend_Size_GLOBAL", "_V_CW_Z_Bend_Bias_GLOBAL",
                                          "_V_CW_Camera_Bend_Offset_GLOBAL"};
} // namespace

// Builds controllers, meshes and bounds correctors for the tests. The controller registers itself
// in a static pointer that outlives a test, so the fixture clears it on both sides; the meshes are
// made outside any game object and are destroyed by the fixture itself.
class CurvedWorldControllerTest : public WorldScriptTest
{
protected:
    void SetUp() override
    {
        WorldScriptTest::SetUp();
        // A controller left registered by an earlier test would make the first one here count as
        // the second and log an error.
        CurvedWorld_GlobalController::get = nullptr;
    }
    void TearDown() override
    {
        CurvedWorld_GlobalController::get = nullptr;
        // These are raw pointers, so a test must not destroy a mesh from MakeMesh itself, or it
        // would be destroyed twice.
        for (::Object* mesh : m_Meshes)
            DestroySingleObject(mesh);
        WorldScriptTest::TearDown();
    }

    // A controller whose values all differ from the defaults, fog and IBL on.
    CurvedWorld_GlobalController* MakeController(const char* name = "Curved World")
    {
        ::GameObject& object = Made(name);
        // Made inactive first: on an active object, adding the controller would enable it at once
        // and push the defaults before the values below are set.
        object.Deactivate();
        CurvedWorld_GlobalController* controller = Add<CurvedWorld_GlobalController>(object);
        controller->V_CW_X_Bend_Size_GLOBAL = 1.5f;
        controller->V_CW_Y_Bend_Size_GLOBAL = -2.0f;
        controller->V_CW_Z_Bend_Size_GLOBAL = 0.25f;
        controller->V_CW_Z_Bend_Bias_GLOBAL = 3.0f;
        controller->V_CW_Camera_Bend_Offset_GLOBAL = 4.0f;
        controller->enableFog = true;
        controller->enableIBL = true;
        controller->V_CW_Fog_Color_GLOBAL = {0.2f, 0.4f, 0.6f, 1.0f};
        controller->V_CW_Fog_Start_GLOBAL = 50.0f;
        controller->V_CW_Fog_End_GLOBAL = 150.0f;
        controller->V_CW_Fog_Density_GLOBAL = 0.5f;
        // Enabling happens here, with all the values in place, and sends them out without an
        // Update.
        object.Activate();
        return controller;
    }

    ::Mesh* MakeMesh(Vector3f center, Vector3f size)
    {
        auto* mesh = static_cast<::Mesh*>(::Object::Produce(::Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        // AABB takes half the size: a mesh of size (10, 0, 0.5) gets the extent (5, 0, 0.25). The
        // tests' comparisons with GetExtent halve for the same reason.
        mesh->SetBounds(AABB(center, size * 0.5f));
        m_Meshes.push_back(mesh);
        return mesh;
    }

    // An object carrying a mesh filter of `mesh` (none: no filter at all) and an inactive corrector.
    CurvedWorld_MeshBoundsCorrector* MakeCorrector(const char* name, ::Mesh* mesh, float scale = 1.0f)
    {
        ::GameObject& object = Made(name);
        if (mesh != nullptr)
        {
            AddComponentsByNames(object, "MeshFilter", nullptr);
            // The filter refers to the mesh by instance ID, so the mesh stays owned by m_Meshes.
            object.QueryComponent<::MeshFilter>()->SetSharedMesh(PPtr<::Mesh>(mesh->GetInstanceID()));
        }
        CurvedWorld_MeshBoundsCorrector* corrector = Add<CurvedWorld_MeshBoundsCorrector>(object);
        // Set before the first Frame, so the corrector's first sizing already uses this scale.
        corrector->meshBoundsScale = scale;
        return corrector;
    }

    std::vector<::Object*> m_Meshes;
};

TEST_F(CurvedWorldControllerTest, EnablingPushesEverythingWithOneKeywordOfEachPair)
{
    CurvedWorld_GlobalController* controller = MakeController();
    EXPECT_EQ(CurvedWorld_GlobalController::get, controller);
    // No Update has run yet, so these values can only come from the enabling.
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_X_Bend_Size_GLOBAL"), 1.5f);
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_Camera_Bend_Offset_GLOBAL"), 4.0f);
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_Fog_End_GLOBAL"), 150.0f);
    EXPECT_EQ(CurvedGlobalVector("_V_CW_Fog_Color_GLOBAL"), Vector4f(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_TRUE(CurvedKeywordOn("V_CW_GLOBAL_FOG_ON"));
    EXPECT_FALSE(CurvedKeywordOn("V_CW_GLOBAL_FOG_OFF"));
    EXPECT_TRUE(CurvedKeywordOn("V_CW_GLOBAL_IBL_ON"));
    EXPECT_FALSE(CurvedKeywordOn("V_CW_GLOBAL_IBL_OFF"));

    controller->enableFog = false;
    controller->enableIBL = false;
    // Flipping the fields does nothing by itself; the Update notices it and swaps both pairs. Both
    // sides of each pair are checked, since turning ON off without turning OFF on would leave the
    // shaders with neither.
    controller->Update();
    EXPECT_FALSE(CurvedKeywordOn("V_CW_GLOBAL_FOG_ON"));
    EXPECT_TRUE(CurvedKeywordOn("V_CW_GLOBAL_FOG_OFF"));
    EXPECT_FALSE(CurvedKeywordOn("V_CW_GLOBAL_IBL_ON"));
    EXPECT_TRUE(CurvedKeywordOn("V_CW_GLOBAL_IBL_OFF"));
    // One entry for each pair, fog first and IBL second, naming the keyword that is on now.
    EXPECT_EQ(controller->GetGlobalKeyWords()->m_Length, 2);
    EXPECT_EQ(Utf8((*controller->GetGlobalKeyWords())[0]), "V_CW_GLOBAL_FOG_OFF");
    EXPECT_EQ(Utf8((*controller->GetGlobalKeyWords())[1]), "V_CW_GLOBAL_IBL_OFF");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CurvedWorldControllerTest, OnlyChangedValuesArePushedAndTheDensityIsClampedEveryFrame)
{
    CurvedWorld_GlobalController* controller = MakeController();
    // Lets anything still pending go out first, so that a sentinel overwritten later points to a
    // push made in that later frame.
    controller->Update();
    for (const char* name : kCurvedBendGlobals)
        CurvedSentinel(name, 77.0f);
    CurvedSentinel("_V_CW_Fog_Start_GLOBAL", 77.0f);
    // One bend changes among five. Its 77 must become 0.75 while its neighbours keep theirs, which
    // shows that values are compared one by one and not pushed as a group.
    controller->V_CW_Y_Bend_Size_GLOBAL = 0.75f;
    controller->Update();
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_Y_Bend_Size_GLOBAL"), 0.75f) << "the changed bend goes out";
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_X_Bend_Size_GLOBAL"), 77.0f) << "an unchanged bend is not pushed again";
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_Fog_Start_GLOBAL"), 77.0f);

    controller->V_CW_Fog_Density_GLOBAL = 1.5f;
    controller->Update();
    // The global gets the clamped value, 1.5 becoming 1.
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_Fog_Density_GLOBAL"), 1.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        // Nothing changes between these frames, yet each Update replaces the 0.25 with 1. A
        // density above 1 is the exception to pushing only changes.
        CurvedSentinel("_V_CW_Fog_Density_GLOBAL", 0.25f);
        controller->Update();
        EXPECT_EQ(CurvedGlobalFloat("_V_CW_Fog_Density_GLOBAL"), 1.0f) << "a density above 1 goes out every frame";
    }
    controller->V_CW_Fog_Density_GLOBAL = 0.5f;
    // This Update sends the 0.5 out. The sentinel is written only after it, so its survival
    // through the next Update shows that the repeated push has ended.
    controller->Update();
    CurvedSentinel("_V_CW_Fog_Density_GLOBAL", 0.25f);
    controller->Update();
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_Fog_Density_GLOBAL"), 0.25f) << "a density within 0..1 goes out once";

    // Fog off: its values wait for it.
    controller->enableFog = false;
    // The change is held back, not lost: the global stays at 150 while fog is off, and the Update
    // after switching it on sends 300.
    controller->V_CW_Fog_End_GLOBAL = 300.0f;
    controller->Update();
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_Fog_End_GLOBAL"), 150.0f);
    controller->enableFog = true;
    controller->Update();
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_Fog_End_GLOBAL"), 300.0f);
}

TEST_F(CurvedWorldControllerTest, AnAlphaOnlyColourChangeIsPushed)
{
    CurvedWorld_GlobalController* controller = MakeController();
    controller->Update();
    // Red, green and blue stay as they are, so a comparison that left out alpha would find no
    // change and push nothing.
    controller->V_CW_Fog_Color_GLOBAL.a = 0.5f;
    controller->Update();
    EXPECT_EQ(CurvedGlobalVector("_V_CW_Fog_Color_GLOBAL"), Vector4f(0.2f, 0.4f, 0.6f, 0.5f));
}

TEST_F(CurvedWorldControllerTest, DisablingTheBendPushesZerosAndClearingItTheCurrentValues)
{
    CurvedWorld_GlobalController* controller = MakeController();
    controller->Update();
    controller->bIsDisabled = true;
    controller->Update();
    for (const char* name : kCurvedBendGlobals)
        EXPECT_EQ(CurvedGlobalFloat(name), 0.0f) << name;
    // The zeros go only to the globals. If the fields were zeroed too, there would be nothing to
    // bring back when the flag is cleared.
    EXPECT_EQ(controller->V_CW_X_Bend_Size_GLOBAL, 1.5f) << "the public values keep theirs";

    controller->V_CW_X_Bend_Size_GLOBAL = 2.5f; // changed while disabled
    controller->Update();
    // The flag outranks a changed value: 2.5 must not slip out while the bend is disabled.
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_X_Bend_Size_GLOBAL"), 0.0f);
    controller->bIsDisabled = false;
    controller->Update();
    // In the order of kCurvedBendGlobals. X is 2.5 and not the 1.5 it had when the bend was
    // disabled: clearing the flag pushes the values of that moment, not remembered ones.
    const float expected[] = {2.5f, -2.0f, 0.25f, 3.0f, 4.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(CurvedGlobalFloat(kCurvedBendGlobals[i]), expected[i]) << kCurvedBendGlobals[i];
}

TEST_F(CurvedWorldControllerTest, ASecondControllerLogsOnceAndTakesOverWhileTheFirstStillPushes)
{
    CurvedWorld_GlobalController* first = MakeController("First");
    // Its activation finds the first one registered, logs the error and puts itself in get.
    CurvedWorld_GlobalController* second = MakeController("Second");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_EQ(Errors()[0], "Scene contains moe then one - CurvedWorld Global Controller");
    EXPECT_EQ(CurvedWorld_GlobalController::get, second);
    first->V_CW_Fog_Start_GLOBAL = 12.0f;
    first->Update();
    // Runs after the first one and still leaves the 12 alone: its own fog start is an unchanged
    // 50, so it pushes nothing. Between two controllers, the last one to change a value wins.
    second->Update();
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_Fog_Start_GLOBAL"), 12.0f) << "the first one's change still goes out";
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(CurvedWorldControllerTest, ResetPutsTheDefaultsOutWithTheOffKeywords)
{
    CurvedWorld_GlobalController* controller = MakeController();
    // No Update follows, so Reset has to push by itself. The fog end shows it, going from 150 to
    // the default 100, and the OFF keywords show that fog and IBL are off by default.
    controller->Reset();
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_X_Bend_Size_GLOBAL"), 0.0f);
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_Fog_End_GLOBAL"), 100.0f);
    EXPECT_EQ(CurvedGlobalFloat("_V_CW_IBL_Intensity_GLOBAL"), 1.0f);
    EXPECT_EQ(CurvedGlobalVector("_V_CW_Fog_Color_GLOBAL"), Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_TRUE(CurvedKeywordOn("V_CW_GLOBAL_FOG_OFF"));
    EXPECT_TRUE(CurvedKeywordOn("V_CW_GLOBAL_IBL_OFF"));
    EXPECT_FALSE(CurvedKeywordOn("V_CW_GLOBAL_FOG_ON"));
}

TEST_F(CurvedWorldControllerTest, TheBoundsBecomeAScaledCube)
{
    // Each corrector starts at scale 1, then takes the case's scale in a later frame.
    const struct
    {
        const char* what;
        Vector3f size;
        // The side is the largest of 1 and the mesh's three sizes, times the scale, with a
        // negative scale taken as 0. The tall mesh gives 4 * 2 = 8, the tiny one is raised from
        // 0.3 to 1, and -3 gives 0.
        float scale;
        float side; // of the resulting cube
    } cases[] = {
        {"a flat mesh", {10.0f, 0.0f, 0.5f}, 1.0f, 10.0f},
        {"a tiny mesh", {0.1f, 0.2f, 0.3f}, 1.0f, 1.0f},
        {"a doubled tall mesh", {1.0f, 4.0f, 2.0f}, 2.0f, 8.0f},
        {"scale 0", {10.0f, 0.0f, 0.5f}, 0.0f, 0.0f},
        {"a negative scale", {10.0f, 0.0f, 0.5f}, -3.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ::Mesh* mesh = MakeMesh({1.0f, 2.0f, 3.0f}, c.size);
        CurvedWorld_MeshBoundsCorrector* corrector = MakeCorrector(c.what, mesh, 1.0f);
        Frame(); // Start, then the first Update
        // The same rule at scale 1. The floor of 1 keeps a tiny or flat mesh from getting bounds
        // close to nothing.
        const float unscaled = std::max({1.0f, c.size.x, c.size.y, c.size.z});
        EXPECT_EQ(mesh->GetLocalAABB().GetExtent(), Vector3f(unscaled, unscaled, unscaled) * 0.5f);
        corrector->meshBoundsScale = c.scale;
        // The Update has to pick up a scale changed after Start, and size the mesh again from it.
        Frame();
        const AABB& bounds = mesh->GetLocalAABB();
        EXPECT_EQ(bounds.GetCenter(), Vector3f(1.0f, 2.0f, 3.0f)) << "the centre stays";
        EXPECT_EQ(bounds.GetExtent(), Vector3f(c.side, c.side, c.side) * 0.5f);
        // The field itself is corrected, not just the value used: after -3 it no longer reads as
        // negative.
        EXPECT_GE(corrector->meshBoundsScale, 0.0f);
        corrector->set_enabled(false);
        // At scale 0 the bounds have shrunk to a point, from which the old size cannot be worked
        // out, so this holds only if the first bounds were kept.
        EXPECT_EQ(mesh->GetLocalAABB().GetExtent(), c.size * 0.5f) << "disabling puts the first bounds back";
    }
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CurvedWorldControllerTest, TwoCorrectorsOfOneMeshShareItsFirstBounds)
{
    ::Mesh* mesh = MakeMesh({0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 1.0f});
    MakeCorrector("A", mesh, 3.0f);
    Frame();
    // The largest size is 2, so the cube's side is 2 * 3 = 6 and its extent 3.
    ASSERT_EQ(mesh->GetLocalAABB().GetExtent(), Vector3f(3.0f, 3.0f, 3.0f));
    MakeCorrector("B", mesh, 1.0f);
    Frame();
    // From the first bounds the side is 2 * 1 = 2, extent 1. Sizing from A's cube would have given
    // 6 again, and each further corrector on a shared mesh would build on the one before.
    EXPECT_EQ(mesh->GetLocalAABB().GetExtent(), Vector3f(1.0f, 1.0f, 1.0f))
        << "the second corrector sizes from the unenlarged bounds, not the first one's cube";
}

TEST_F(CurvedWorldControllerTest, ACorrectorWithoutAMeshWarnsAndDisablesItself)
{
    // A null mesh makes an object with no mesh filter at all, so the corrector finds nothing to
    // size.
    CurvedWorld_MeshBoundsCorrector* corrector = MakeCorrector("Bare", nullptr);
    Frame();
    const std::vector<std::string> warnings = RecordingScripts::LogCapture::Messages(kLogTypeWarning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Curved World: Bare has no mesh.");
    // Disabled after the single warning, so it does not go on to update without a mesh.
    EXPECT_FALSE(corrector->get_enabled());
}

TEST_F(CurvedWorldControllerTest, ASolidColourCameraTakesTheFogColourWhileFogIsOn)
{
    CurvedWorld_GlobalController* controller = MakeController();
    ::GameObject& object = Made("Camera");
    AddComponentsByNames(object, "Camera", nullptr);
    ::Camera* camera = object.QueryComponent<::Camera>();
    // 2 is the solid-colour clear, the only one of the two used here that the updater paints; the
    // 1 further down is the skybox.
    camera->SetClearFlags(2);
    CurvedWorld_CameraUpdater* updater = Add<CurvedWorld_CameraUpdater>(object);
    Frame();
    EXPECT_EQ(camera->GetBackgroundColor(), ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));

    controller->enableFog = false;
    // Red is something the camera has not shown yet, so a push past the fog check could not go
    // unnoticed.
    controller->V_CW_Fog_Color_GLOBAL = {1.0f, 0.0f, 0.0f, 1.0f};
    updater->Update();
    EXPECT_EQ(camera->GetBackgroundColor(), ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f)) << "fog off leaves it";
    controller->enableFog = true;
    camera->SetClearFlags(1);
    // Fog is on again and the colour is still red, so only the clear flags keep the background as
    // it was.
    updater->Update();
    EXPECT_EQ(camera->GetBackgroundColor(), ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f)) << "a skybox camera is left";
}
} // namespace UITest
