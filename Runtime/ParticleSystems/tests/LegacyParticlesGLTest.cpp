// Legacy particles on the OpenGL ES devices (Mesa), drawn by a camera's whole render with the
// sample's "Sample/Particle" over a white texture: a red billboard (mode 0), a green streak
// stretched backwards along its velocity (mode 3) and a blue flat square (mode 4, on an emitter
// turned to face the camera, simulating in its local space) show their colours at their projected
// places with the clear beside them. Built twice from the start-up seeds, the frame is the same.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/ParticleSystems/Legacy/LegacyParticlesModule.h"
#include "Runtime/ParticleSystems/Legacy/ParticleRenderer.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int kLegacyGLWidth = 160;
constexpr int kLegacyGLHeight = 120;

using LegacyGLPixel = std::array<int, 3>;

// Four steps up from this source file lead past tests, ParticleSystems and Runtime to the
// directory that holds PlayerData. A file that cannot be opened gives an empty string, which SetUp
// turns into a failure.
std::string ReadLegacyGLShader()
{
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "PlayerData" /
        "Sources" / "Shaders" / "Sample-Particle.shader";
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The framework makes a new fixture for each test, so shader, texture and material are built and
// destroyed with it, while scenes can come and go within a test.
class LegacyParticlesGLTest : public CameraGLFixture
{
protected:
    LegacyParticlesGLTest() : CameraGLFixture(kLegacyGLWidth, kLegacyGLHeight) {}

    void SetUp() override
    {
        CameraGLFixture::SetUp();
        // After a skip or failure in the base, returning here leaves m_Ready false, and TearDown
        // then goes straight to the base's own.
        if (IsSkipped() || HasFatalFailure())
            return;
        Shader::CreateStaticTables();
        SetActiveColorSpaceSource(+[] { return 0; });
        const std::string text = ReadLegacyGLShader();
        ASSERT_FALSE(text.empty());
        Shader* shader = ProduceCameraGLTestObject<Shader>(m_Objects);
        ASSERT_TRUE(shader->SetScriptText(text.c_str()));
        Texture2D* texture = ProduceCameraGLTestObject<Texture2D>(m_Objects);
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        uint8_t* pixels = texture->GetRawImageData();
        // 4 * 4 texels of 4 bytes make 64. Opaque white leaves the particle's own colour as what
        // reaches the screen.
        for (int i = 0; i < 64; ++i)
            pixels[i] = 255;
        texture->Apply(false, false);
        m_Material = Material::CreateMaterial(shader, 0);
        // Added by hand so that TearDown destroys the material too.
        m_Objects.push_back(m_Material);
        m_Material->SetTexture(FastPropertyName("_MainTex").index, texture);
        m_Ready = true;
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            // The GameObjects go first, since their renderers refer to the material, and the
            // material to the texture and shader.
            DestroyGameObjects();
            for (Object* object : m_Objects)
                DestroySingleObject(object);
            m_Objects.clear();
            // Takes back the source installed by SetUp, so that later tests do not inherit it.
            SetActiveColorSpaceSource(nullptr);
        }
        CameraGLFixture::TearDown();
    }

    // A failed ASSERT returns from this method only, so the tests look at HasFatalFailure after
    // MakeScene, before they use m_Camera.
    void MakeCamera()
    {
        GameObject& cameraObject = MakeGameObject("Legacy Camera", Vector3f(0, 0, -10), Quaternionf(0, 0, 0, 1));
        std::string error;
        m_Camera = static_cast<Camera*>(AddComponentChecked(cameraObject, Camera::kClassID, nullptr, nullptr, &error));
        ASSERT_NE(m_Camera, nullptr) << error;
        m_Camera->SetClearFlags(kCameraClearSolidColor);
        m_Camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        m_Camera->SetFov(60.0f);
        m_Camera->SetRenderingPath(kRenderPathForward);
    }

    // One still particle of size 1 from a one-shot emitter, recoloured, drawn in mode.
    EllipsoidParticleEmitter& MakeEmitter(const char* name, const Vector3f& position, const Quaternionf& rotation,
                                          ColorRGBA32 color, int32_t mode, const Vector3f& velocity, bool world)
    {
        GameObject& gameObject = MakeGameObject(name, position, rotation);
        std::string error;
        auto* emitter = static_cast<EllipsoidParticleEmitter*>(
            AddComponentChecked(gameObject, EllipsoidParticleEmitter::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(emitter, nullptr) << error;
        auto* renderer = static_cast<ParticleRenderer*>(
            AddComponentChecked(gameObject, ParticleRenderer::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(renderer, nullptr) << error;
        if (emitter == nullptr || renderer == nullptr)
            return *emitter;
        emitter->m_Ellipsoid = Vector3f(0, 0, 0);
        emitter->m_OneShot = true;
        emitter->m_UseWorldSpace = world;
        // Equal minimum and maximum leave no range to draw from: one particle of size 1, whose
        // energy of 100 far outlasts the single step of 1/30 s below.
        emitter->m_MinEmission = emitter->m_MaxEmission = 1.0f;
        emitter->m_MinEnergy = emitter->m_MaxEnergy = 100.0f;
        emitter->m_MinSize = emitter->m_MaxSize = 1.0f;
        emitter->m_LocalVelocity = velocity;
        renderer->SetMaterial(PPtr<Material>(m_Material->GetInstanceID()), 0);
        renderer->m_StretchParticles = mode;
        renderer->m_LengthScale = 2.0f;
        // The step creates the particle, so the recolouring has to come after it. The loop takes a
        // reference, because the change must reach the emitter's own particle.
        ParticleEmitter::Step(*emitter, 1.0f / 30.0f);
        for (Particle& p : emitter->GetParticles())
            p.color = color;
        return *emitter;
    }

    void MakeScene()
    {
        // Without this the generators would carry on from the last scene, and a second build could
        // differ from the first.
        ResetLegacyParticleGenerators();
        MakeCamera();
        MakeEmitter("Red", Vector3f(-2.5f, 1.5f, 0), Quaternionf(0, 0, 0, 1), ColorRGBA32(255, 0, 0, 255),
                    ParticleRenderer::kBillboard, Vector3f(0, 0, 0), true);
        // Moving along +x: the streak runs 2 units back from the head.
        MakeEmitter("Green", Vector3f(2.5f, 1.5f, 0), Quaternionf(0, 0, 0, 1), ColorRGBA32(0, 255, 0, 255),
                    ParticleRenderer::kStretchedBackwards, Vector3f(1, 0, 0), true);
        // Turned -90 degrees about x: the local X-Z plane faces the camera.
        const float s = std::sin(-3.14159265f / 4.0f);
        MakeEmitter("Blue", Vector3f(0, -1.5f, 0), Quaternionf(s, 0, 0, std::cos(-3.14159265f / 4.0f)),
                    ColorRGBA32(0, 0, 255, 255), ParticleRenderer::kHorizontalBillboard, Vector3f(0, 0, 0), false);
    }

    void Render()
    {
        // The renderers are brought up to date before the cameras draw, and the drawing stays
        // between BeginFrame and EndFrame.
        UpdateAllRenderers();
        m_Device->ResetFrameStats();
        m_Device->BeginFrame();
        GetRenderManager().RenderCameras();
        m_Device->EndFrame();
    }

    // Projects a world point to the viewport's 0 to 1 range and scales it to the 160 by 120
    // target, so (0.5, 0.5) reads pixel (80, 60). The point has to be in view, as the coordinates
    // are not clamped.
    LegacyGLPixel PixelAt(const Vector3f& world) const
    {
        const Vector3f viewport = m_Camera->WorldToViewportPoint(world);
        const int x = int(std::floor(viewport.x * kLegacyGLWidth));
        const int y = int(std::floor(viewport.y * kLegacyGLHeight));
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(x, y);
        return {pixel[0], pixel[1], pixel[2]};
    }

    static void ExpectNear(const LegacyGLPixel& got, const LegacyGLPixel& expected, const char* what)
    {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - expected[c]), 6)
                << what << " channel " << c << ": " << got[c] << " for " << expected[c];
    }

    std::vector<Object*> m_Objects;
    Material* m_Material = nullptr;
    // Belongs to the current scene: DestroyGameObjects ends it, and the next MakeCamera puts a new
    // one here.
    Camera* m_Camera = nullptr;
    bool m_Ready = false;
};

TEST_P(LegacyParticlesGLTest, Modes0And3And4ShowAtTheirPlaces)
{
    MakeScene();
    ASSERT_FALSE(HasFatalFailure());
    Render();
    ExpectNear(PixelAt(Vector3f(-2.5f, 1.5f, 0)), {255, 0, 0}, "the billboard");
    // A billboard of size 1 centred at y 1.5 covers 1 to 2, so 0.7 must show the clear.
    ExpectNear(PixelAt(Vector3f(-2.5f, 0.7f, 0)), {0, 0, 0}, "below the billboard");
    // The streak reaches from its head at x 2.5 back to 0.5, which puts its middle at 1.5; 3.2
    // lies ahead of the head.
    ExpectNear(PixelAt(Vector3f(1.5f, 1.5f, 0)), {0, 255, 0}, "the streak's middle");
    ExpectNear(PixelAt(Vector3f(3.2f, 1.5f, 0)), {0, 0, 0}, "ahead of the streak");
    ExpectNear(PixelAt(Vector3f(0, -1.5f, 0)), {0, 0, 255}, "the flat square");
    // The square covers x from -0.5 to 0.5.
    ExpectNear(PixelAt(Vector3f(0.8f, -1.5f, 0)), {0, 0, 0}, "beside the square");
}

TEST_P(LegacyParticlesGLTest, TheFrameIsTheSameWhenBuiltAgain)
{
    std::vector<std::vector<uint8_t>> frames;
    for (int run = 0; run < 2; ++run)
    {
        MakeScene();
        ASSERT_FALSE(HasFatalFailure());
        Render();
        frames.push_back(m_Context->ReadBackBuffer());
        // The first scene has to go before the second is built, or both would be drawn in the
        // second frame. The material and texture stay and serve both runs.
        DestroyGameObjects();
    }
    EXPECT_TRUE(frames[0] == frames[1]);
}

// Runs both tests once for each parameter, 2 and 3, which makes four runs.
INSTANTIATE_TEST_SUITE_P(Apis, LegacyParticlesGLTest, ::testing::Values(2, 3));
} // namespace
