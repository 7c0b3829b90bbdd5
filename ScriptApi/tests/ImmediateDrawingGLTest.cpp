// GL's immediate-mode natives on the OpenGL ES device (Mesa): the modes Begin accepts, a quad drawn
// in a camera's onPostRender callback through the script wrappers, and the matrices PushMatrix
// and PopMatrix keep.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/PlatformServices/MatrixStack.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Graphics.h"
#include "ScriptApi/GraphicsInternalCalls.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/QualitySettingsInternalCalls.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ShaderInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{
// The fixture passes this as both width and height, so valid pixel coordinates run from 0 to 63.
// The pixel positions checked below are chosen for this size and must move with it.
constexpr int kGLSize = 64;

// The fragment stage writes _Color unchanged, and its default (0, 1, 0, 1) reads back as 0, 255,
// 0. With ZTest Always and Cull Off the outcome depends on neither depth contents nor winding. The
// vertex stage applies glstate_matrix_mvp, so the quad lands wherever the loaded matrices put it.
const char* const kFlatShader = R"(Shader "Test/FlatImmediate" {
Properties { _Color ("Color", Color) = (0, 1, 0, 1) }
SubShader {
  Pass {
    ZTest Always ZWrite Off Cull Off
    Program "vp" {
      SubProgram "gles3" {
"!!GLES3
#version 300 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
out lowp vec4 _glesFragData;
void main() { _glesFragData = _Color; }
#endif
"
      }
    }
  }
}
})";

// Serves as the classForClassID hook. Only the kinds of object these tests wrap have an entry; for
// another id the answer is null, so a test that wraps a new kind needs a line here.
ScriptingClassPtr ImmediateClassForClassID(int classID)
{
    if (classID == 1)
        return Managed::ClassOf<OrvexEngine::GameObject>();
    if (classID == Camera::kClassID)
        return Managed::ClassOf<OrvexEngine::Camera>();
    if (classID == Material::kClassID)
        return Managed::ClassOf<OrvexEngine::Material>();
    return nullptr;
}

// Compares exactly, without a tolerance. That suits matrices that are saved and put back, but not
// ones that have been recomputed.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
        if (a.m_Data[i] != b.m_Data[i])
            return false;
    return true;
}

ScriptingImagePtr g_ImmediateEngineImage = nullptr;
// Draw uses this without a null check, so a test must set it before installing the callback.
OrvexEngine::Material* g_QuadMaterial = nullptr;
int g_QuadDraws = 0;

// The script's callback: a full-viewport quad in the unit square.
struct QuadDrawer : Managed::ObjectHeader
{
    // Being static, it takes the camera as its single argument, which is why the lookup below asks
    // for "Draw" with one parameter and the delegate has no target.
    static void Draw(OrvexEngine::Camera*)
    {
        using OrvexEngine::GL;
        g_QuadMaterial->SetPass(0);
        // Saves the camera's matrices before LoadOrtho replaces them; the PopMatrix after End puts
        // them back for whatever is rendered next.
        GL::PushMatrix();
        GL::LoadOrtho();
        // Mode 7 takes four vertices per quad. They go round the edge of the unit square, (0,0),
        // (0,1), (1,1), (1,0); a zigzag order would not outline the square.
        GL::Begin(7);
        GL::Vertex3(0.0f, 0.0f, 0.0f);
        GL::Vertex3(0.0f, 1.0f, 0.0f);
        GL::Vertex3(1.0f, 1.0f, 0.0f);
        GL::Vertex3(1.0f, 0.0f, 0.0f);
        GL::End();
        GL::PopMatrix();
        // Counted last, so the number covers only calls that got through the whole drawing
        // sequence.
        ++g_QuadDraws;
    }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<QuadDrawer>("QuadDrawer.dll", "", "QuadDrawer").Method<&QuadDrawer::Draw>("Draw").Done();
    }
};

class ImmediateDrawingGLTest : public CameraGLFixture
{
protected:
    ImmediateDrawingGLTest() : CameraGLFixture(kGLSize, kGLSize) {}

    void SetUp() override
    {
        CameraGLFixture::SetUp();
        // Returning here leaves m_Ready false, so TearDown skips the cleanup of things that were
        // never set up and runs only the base part.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A static local is initialised once per process, so the classes are registered a single
        // time however many tests run. The image is read after registration because it comes from
        // one of the registered classes.
        static const bool ready = [] {
            EnsureBridgeEngineClasses();
            RegisterScriptApiClasses();
            g_ImmediateEngineImage = ScriptingClassGetImage(Managed::ClassOf<OrvexEngine::OrvexException>());
            return true;
        }();
        (void)ready;
        RegisterGraphicsInternalCalls();
        RegisterMaterialInternalCalls();
        RegisterShaderInternalCalls();
        RegisterQualitySettingsInternalCalls();
        ScriptComponentTest::EnsureLoadedManager();
        ScriptingManagerHooks hooks{};
        hooks.classForClassID = &ImmediateClassForClassID;
        hooks.parentClassID = &SuperClassIDOf;
        hooks.engineImage = [] { return g_ImmediateEngineImage; };
        SetScriptingManagerHooks(&hooks);
        g_QuadDraws = 0;
        m_Ready = true;
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            // The callback is static and would outlive the test. It is dropped before the material
            // pointer is cleared, so no later render can enter Draw with a null material.
            OrvexEngine::Camera::onPostRender = nullptr;
            g_QuadMaterial = nullptr;
            DestroyGameObjects();
            for (Object* object : m_Objects)
                DestroyObjectChecked(object, false);
            m_Objects.clear();
        }
        CameraGLFixture::TearDown();
    }

    // Leaves out alpha, so the checks compare colour only.
    std::array<uint8_t, 3> Pixel(int x, int y) const
    {
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(x, y);
        return {pixel[0], pixel[1], pixel[2]};
    }

    // Objects other than game objects that TearDown must destroy. A test that creates one itself,
    // as with the material below, has to add it here.
    std::vector<Object*> m_Objects;
    bool m_Ready = false;
};

TEST_P(ImmediateDrawingGLTest, BeginAcceptsLinesTrianglesStripsAndQuadsOnly)
{
    m_Device->BeginFrame();
    // 0 and 8 lie just outside the accepted values, while 2, 3 and 6 lie between them, so a plain
    // range check from 1 to 7 would fail this loop.
    for (int32_t mode : {2, 3, 6, 0, 8})
    {
        const Raised raised = CatchRaise([mode] { OrvexEngine::GL::Begin(mode); });
        EXPECT_EQ(raised.className, "OrvexException") << mode;
        EXPECT_EQ(raised.message, "Invalid mode for GL.Begin") << mode;
    }
    for (int32_t mode : {1, 4, 5, 7})
    {
        // Every mode gets the same four vertices: two lines for 1, two triangles for the strip 5,
        // one quad for 7. For 4 they make one triangle with a vertex left over, which must not
        // raise either.
        const Raised raised = CatchRaise([mode] {
            OrvexEngine::GL::Begin(mode);
            OrvexEngine::GL::TexCoord2(0.0f, 0.0f);
            OrvexEngine::GL::Vertex3(0.0f, 0.0f, 0.0f);
            OrvexEngine::GL::Vertex3(1.0f, 0.0f, 0.0f);
            OrvexEngine::GL::Vertex3(1.0f, 1.0f, 0.0f);
            OrvexEngine::GL::Vertex3(0.0f, 1.0f, 0.0f);
            OrvexEngine::GL::End();
        });
        EXPECT_FALSE(raised.raised) << mode << ": " << raised.message;
    }
    m_Device->EndFrame();
}

TEST_P(ImmediateDrawingGLTest, AQuadDrawnInOnPostRenderCoversTheCamerasTarget)
{
    Shader* shader = ProduceCameraGLTestObject<Shader>(m_Objects);
    ASSERT_TRUE(shader->SetScriptText(kFlatShader));
    Material* material = Material::CreateMaterial(shader, 0);
    m_Objects.push_back(material);
    g_QuadMaterial = static_cast<OrvexEngine::Material*>(ScriptingWrapperFor(material));
    ASSERT_NE(g_QuadMaterial, nullptr);

    GameObject& gameObject = MakeGameObject("Quad Camera", Vector3f(0.0f, 0.0f, -5.0f), Quaternionf::identity());
    auto* camera = static_cast<Camera*>(Add(gameObject, Camera::kClassID));
    camera->SetClearFlags(kCameraClearSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));

    m_Device->BeginFrame();
    GetRenderManager().RenderCameras();
    // This first render gives the black baseline, so green after the second one can only come from
    // the callback.
    EXPECT_EQ(Pixel(32, 32), (std::array<uint8_t, 3>{0, 0, 0})) << "nothing draws without the callback";

    const Managed::MethodRecord* draw = ScriptingClassFindMethod(Managed::ClassOf<QuadDrawer>(), "Draw", 1);
    ASSERT_NE(draw, nullptr);
    OrvexEngine::Camera::onPostRender = OrvexEngine::CameraCallback::New(nullptr, draw);
    GetRenderManager().RenderCameras();
    m_Device->EndFrame();
    // Two renders but one draw, because the callback was installed between them and there is one
    // camera.
    EXPECT_EQ(g_QuadDraws, 1);
    EXPECT_EQ(Pixel(32, 32), (std::array<uint8_t, 3>{0, 255, 0}));
    // Two pixels in from two edges of the 64-pixel target (61 = 63 - 2), which shows that the quad
    // reaches a corner and not just the centre.
    EXPECT_EQ(Pixel(2, 61), (std::array<uint8_t, 3>{0, 255, 0}));
}

TEST_P(ImmediateDrawingGLTest, PushAndPopRestoreTheDevicesMatrices)
{
    // The three matrices all differ, so restoring one into another's place would be noticed.
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    view.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    projection.SetTranslate(Vector3f(0.0f, 0.0f, -1.0f));
    m_Device->SetViewMatrix(view);
    m_Device->SetWorldMatrix(world);
    m_Device->SetProjectionMatrix(projection);
    // Read from stack 0 but compared with all three stacks at the end, so the test relies on them
    // starting at equal depth.
    const int32_t depth = GetGLMatrixStack(0).GetDepth();

    OrvexEngine::GL::PushMatrix();
    OrvexEngine::GL::LoadOrtho();
    // Changes the world matrix by hand so that the later check proves PopMatrix restored it,
    // rather than that nothing had touched it.
    m_Device->SetWorldMatrix(Matrix4x4f::identity);
    // Makes sure LoadOrtho really replaced the projection; otherwise the comparison after
    // PopMatrix would pass without any restore.
    EXPECT_FALSE(SameMatrix(m_Device->GetProjectionMatrix(), projection));
    OrvexEngine::GL::PopMatrix();

    EXPECT_TRUE(SameMatrix(m_Device->GetWorldMatrix(), world));
    EXPECT_TRUE(SameMatrix(m_Device->GetViewMatrix(), view));
    EXPECT_TRUE(SameMatrix(m_Device->GetProjectionMatrix(), projection));
    for (int32_t stack = 0; stack < 3; ++stack)
        EXPECT_EQ(GetGLMatrixStack(stack).GetDepth(), depth) << stack;
}

INSTANTIATE_TEST_SUITE_P(Apis, ImmediateDrawingGLTest, ::testing::Values(3));
} // namespace
