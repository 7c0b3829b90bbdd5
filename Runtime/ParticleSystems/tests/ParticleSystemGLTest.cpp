// Particle systems on the OpenGL ES devices (Mesa), drawn by a camera's whole render with the
// sample's "Sample/Particle" over a white texture. The systems play and are stepped 30 frames of
// 1/30 s through the player loop's particle hooks (the per-frame jobs): a red camera-facing burst,
// a green stretched one, a yellow box-mesh instance and a magenta one moving up at 1 u/s show their
// colours at their projected centres with the clear colour beside them; a blue horizontal quad
// seen from above; a cyan arc rim colours only its ring; a 2 x 2 sheet shows the tile its frame
// picks; a system fading white to black over a 2 s life shows mid grey at half life, and a burst
// pushed up by a directional wind zone shows where the wind took it; a burst falling onto a
// collision plane without bounce rests on it, and a death sub-emitter's burst shows where its
// parent's particle died. The frame does not depend on
// the worker count, nor on building and playing the systems again.

#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ParticleSystems/ParticleSystem.h"
#include "Runtime/ParticleSystems/ParticleSystemRenderer.h"
#include "Runtime/SceneLighting/WindZone.h"
#include "Runtime/ParticleSystems/ParticlesModule.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlayerAndLoading/PlayerLoopHooks.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The fixture's constructor hands this size to the base, and PixelAt and the arc rim test scale
// viewport coordinates by the same two constants, so they must stay the size of the back buffer.
constexpr int kParticleGLWidth = 160;
constexpr int kParticleGLHeight = 120;
constexpr float kParticleGLPi = 3.14159265f;
constexpr int kParticleGLFrames = 30;
// Thirty of these steps make 1 s of play. The positions, fades and deaths the tests expect are
// worked out for that second, so changing either constant moves them: a particle at 1 u/s would no
// longer be 1 unit on.
constexpr double kParticleGLFrame = 1.0 / 30.0;

using ParticleGLPixel = std::array<int, 3>;
// Matches the background MakeCamera sets; a pixel near this value counts as one no particle
// covered.
const ParticleGLPixel kClear = {0, 0, 0};

// The fake time lives in a function-local static because the function given to TimeManager takes
// no argument. StartClock and PlayAndRender write through the reference, ParticleGLClock reads it.
double& ParticleGLClockNow()
{
    static double now = 0.0;
    return now;
}
double ParticleGLClock()
{
    return ParticleGLClockNow();
}

// Four parent_path calls climb from this source through tests, ParticleSystems and Runtime to the
// directory that holds PlayerData. A file that cannot be opened gives an empty string rather than
// an error, which MakeMaterial checks for.
std::string ReadParticleGLShader()
{
    const std::filesystem::path file =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "PlayerData" /
        "Sources" / "Shaders" / "Sample-Particle.shader";
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds x, y, z, w from the half angle, so degrees * pi / 360 is already half the angle in
// radians; the axis must have unit length. Emitters and cameras face +z: 90 about y turns that to
// +x, 90 about x to -y and -90 about x to +y.
Quaternionf ParticleGLAbout(const Vector3f& axis, float degrees)
{
    const float half = degrees * kParticleGLPi / 360.0f;
    const float s = std::sin(half);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
}

// A unit box centred on the origin, four vertices a face.
void FillParticleGLBox(Mesh& mesh)
{
    const Vector3f normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
    for (const Vector3f& n : normals)
    {
        // u and v span the face. The y faces need their own u because the other formula would give
        // them a zero vector. The test on n.z only keeps a negative zero out of u.
        const Vector3f u = std::abs(n.y) > 0.5f ? Vector3f(1, 0, 0) : Vector3f(n.z != 0.0f ? -n.z : 0.0f, 0, n.x);
        const Vector3f v = Cross(u, n);
        // The face's first vertex: 0, 4, up to 20. Vertices are not shared between faces, so each
        // face has the full 0 to 1 UV range; 24 vertices fit 16-bit indices easily.
        const uint16_t base = uint16_t(positions.size());
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners)
        {
            // For n = +z, u is (-1, 0, 0) and v is (0, 1, 0), so corner (-1, -1) becomes (1, -1,
            // 1) * 0.5 = (0.5, -0.5, 0.5) with UV (0, 0).
            positions.push_back((n + u * c[0] + v * c[1]) * 0.5f);
            uvs.push_back(Vector2f((c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f));
        }
        // Since v is Cross(u, n), both triangles wind the same way round the outward normal: the
        // cross product of their first two edges points along n on all six faces. Reordering
        // corners or indices would turn faces inside out.
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(base + i));
    }
    mesh.SetVertices(positions.data(), uint32_t(positions.size()));
    mesh.SetUVs(0, uvs.data(), uint32_t(uvs.size()));
    mesh.SetTrianglesUInt16(0, indices.data(), uint32_t(indices.size()), kPrimitiveTriangles);
}

// The fixture's parameter is the API; the worker count is the test's.
class ParticleSystemGLTest : public CameraGLFixture
{
protected:
    ParticleSystemGLTest() : CameraGLFixture(kParticleGLWidth, kParticleGLHeight) {}

    // A fatal failure inside MakeMaterial returns only from that helper, so SetUp still starts the
    // clock and sets m_Ready. GoogleTest then skips the test body but runs TearDown, which undoes
    // both.
    void SetUp() override
    {
        CameraGLFixture::SetUp();
        // When the base skips or fails, nothing below has been set up; m_Ready stays false and
        // TearDown leaves the particle state alone.
        if (IsSkipped() || HasFatalFailure())
            return;
        Shader::CreateStaticTables();
        // The unary plus turns the captureless lambda into a plain function pointer. A fixed
        // source keeps the colours from depending on what ran earlier in the process; TearDown
        // takes it away again.
        SetActiveColorSpaceSource(+[] { return 0; });
        MakeMaterial();
        StartClock();
        m_Ready = true;
    }

    // Undoes SetUp from the outside in: first the game objects, whose renderers refer to the
    // material and the box, then the module and the clock, and last the shared objects. The base
    // goes last because it was set up first.
    void TearDown() override
    {
        if (m_Ready)
        {
            DestroyScene();
            StopClock();
            for (Object* object : m_Objects)
                DestroySingleObject(object);
            m_Objects.clear();
            SetActiveColorSpaceSource(nullptr);
            // A test that called UseWorkers may have stopped early on an assertion with 4 workers
            // running, so the scheduler is rebuilt with 0 for whatever test comes next.
            DestroyJobScheduler();
            CreateJobScheduler(0);
        }
        CameraGLFixture::TearDown();
    }

    template <class T> T* Produce() { return ProduceCameraGLTestObject<T>(m_Objects); }

    void MakeMaterial()
    {
        const std::string text = ReadParticleGLShader();
        // Stops here on a missing shader file, instead of failing later with an unclear script
        // error.
        ASSERT_FALSE(text.empty());
        Shader* shader = Produce<Shader>();
        ASSERT_TRUE(shader->SetScriptText(text.c_str()));
        Texture2D* texture = Produce<Texture2D>();
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        uint8_t* pixels = texture->GetRawImageData();
        // 4 x 4 texels of 4 bytes are 64 bytes. All at 255 they make opaque white, so the tests
        // can expect each particle's own colour on screen.
        for (int i = 0; i < 64; ++i)
            pixels[i] = 255;
        texture->Apply(false, false);
        m_Material = Material::CreateMaterial(shader, 0);
        // CreateMaterial does not go through Produce, so the material is recorded by hand for
        // TearDown to destroy.
        m_Objects.push_back(m_Material);
        m_Material->SetTexture(FastPropertyName("_MainTex").index, texture);
        m_Box = Produce<Mesh>();
        FillParticleGLBox(*m_Box);
    }

    // Puts a TimeManager driven by the fake clock in place of the global one. The clock function
    // is installed before the manager is created and updated, so it reads no real time, and the
    // particles module starts only once the manager is in place.
    void StartClock()
    {
        ParticleGLClockNow() = 50.0;
        TimeManager::SetRealTimeFunction(&ParticleGLClock);
        m_Time = static_cast<TimeManager*>(
            Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->Reset();
        // Saved before it is overwritten, so that StopClock can give the process its own manager
        // back.
        m_PreviousTime = ManagerPtrByIndex(kManagerIndexTimeManager);
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_Time);
        // The clock stands at 50 through both updates, so the first step of PlayAndRender is
        // measured from 50.0 and is exactly one frame long.
        m_Time->Update();
        m_Time->Update();
        InitializeParticlesModule();
    }

    // Clears the hooks after the module's cleanup so that no later player loop in this process
    // calls into it. The previous manager goes back before m_Time is destroyed, so the global
    // pointer never refers to a dead object.
    void StopClock()
    {
        CleanupParticlesModule();
        PlayerLoopHooks.ParticlesPreLateUpdate = nullptr;
        PlayerLoopHooks.ParticlesPreRenderers = nullptr;
        SetManagerPtrByIndex(kManagerIndexTimeManager, m_PreviousTime);
        DestroySingleObject(m_Time);
        m_Time = nullptr;
        TimeManager::SetRealTimeFunction(nullptr);
    }

    // Replaces the whole scheduler, so call it between scenes and not while particle jobs may be
    // running; the worker test does so before building each scene.
    void UseWorkers(int workers)
    {
        DestroyJobScheduler();
        CreateJobScheduler(workers);
    }

    // Also becomes m_Camera, through which PixelAt projects; a second call would redirect the
    // checks to the newer camera.
    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation)
    {
        GameObject& cameraObject = MakeGameObject("Particle Camera", position, rotation);
        std::string error;
        auto* camera =
            static_cast<Camera*>(AddComponentChecked(cameraObject, Camera::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(camera, nullptr) << error;
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
        camera->SetFov(60.0f);
        camera->SetRenderingPath(kRenderPathForward);
        m_Camera = camera;
        return *camera;
    }

    // A stopped system with one burst of count particles of the given colour and size, starting
    // at speed along the emitter's forward axis and living long; its renderer (added with it)
    // draws with the particle material in mode.
    ParticleSystem& MakeSystem(const char* name, const Vector3f& position, const Quaternionf& rotation,
                               ColorRGBA32 color, float size, float speed, int mode, int count = 1,
                               uint32_t seed = 5)
    {
        GameObject& gameObject = MakeGameObject(name, position, rotation);
        std::string error;
        auto* system = static_cast<ParticleSystem*>(
            AddComponentChecked(gameObject, ParticleSystem::kClassID, nullptr, nullptr, &error));
        EXPECT_NE(system, nullptr) << error;
        // A fixed seed makes two builds of a scene emit identical particles, which the frame
        // comparison relies on.
        system->GetSettings().randomSeed = seed;
        // Only PlayAndRender starts a system, so one left out of its list emits nothing by itself.
        system->GetSettings().playOnAwake = false;
        system->GetSettings().looping = false;
        // Longer than the 1 s that is played and not looping, so the burst at time 0 is released
        // once.
        system->GetSettings().lengthInSec = 5.0f;
        system->GetSettings().CheckConsistency();
        InitialModule& initial = system->GetInitialModule();
        // Far beyond the 1 s played, so no particle dies unless a test shortens its life.
        initial.startLifetime.scalar = 100.0f;
        initial.startSpeed.scalar = speed;
        initial.startSize.scalar = size;
        initial.startColor.maxColor = color;
        initial.startRotation.scalar = 0.0f;
        initial.CheckConsistency();
        EmissionModule& emission = system->GetEmissionModule();
        // No continuous emission: the single burst at time 0 is the only source, so count is
        // exactly the number of particles.
        emission.rate.scalar = 0.0f;
        emission.m_BurstCount = 1;
        emission.burstTimes[0] = 0.0f;
        emission.burstCounts[0] = uint16_t(count);
        emission.CheckConsistency();
        // Without a shape the particles start at the emitter's position and move along its forward
        // axis, which lets the tests name the points where they should be.
        system->GetShapeModule().enabled = false;
        system->AfterLoad(1);
        ParticleSystemRenderer* renderer = system->GetRenderer();
        // The ASSERT macros return without a value and so cannot be used in a function returning a
        // reference; hence the expectation and the separate null check.
        EXPECT_NE(renderer, nullptr);
        if (renderer != nullptr)
        {
            renderer->SetMaterial(PPtr<Material>(m_Material->GetInstanceID()), 0);
            renderer->m_RenderMode = mode;
        }
        return *system;
    }

    // Plays every system and steps the frames through the hooks; renders the last.
    void PlayAndRender(const std::vector<ParticleSystem*>& systems)
    {
        for (ParticleSystem* system : systems)
            system->Play(true);
        // All 30 steps are simulated but only the final state is drawn, so the tests see the
        // systems 1 s after Play.
        for (int frame = 0; frame < kParticleGLFrames; ++frame)
        {
            // The clock moves before Update, so that the manager sees a delta of 1/30 s. It is not
            // set back between calls: a second scene in the same test starts at 51 instead of 50.
            ParticleGLClockNow() += kParticleGLFrame;
            m_Time->Update();
            PlayerLoopHooks.ParticlesPreLateUpdate();
            PlayerLoopHooks.ParticlesPreRenderers();
        }
        // After the last step and before the cameras render, so that the renderers are brought up
        // to date with the final particles.
        UpdateAllRenderers();
        m_Device->ResetFrameStats();
        m_Device->BeginFrame();
        GetRenderManager().RenderCameras();
        m_Device->EndFrame();
    }

    // Projects the world point with m_Camera and drops alpha; viewport (0.5, 0.5) is pixel (80,
    // 60). The point must be on screen, and the scene must still exist, since DestroyScene clears
    // m_Camera.
    ParticleGLPixel PixelAt(const Vector3f& world) const
    {
        const Vector3f viewport = m_Camera->WorldToViewportPoint(world);
        const int x = int(std::floor(viewport.x * kParticleGLWidth));
        const int y = int(std::floor(viewport.y * kParticleGLHeight));
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(x, y);
        return {pixel[0], pixel[1], pixel[2]};
    }

    // Allows 6 of 255 in each channel for rounding and blending: an expected 128 accepts 122 to
    // 134.
    static void ExpectNear(const ParticleGLPixel& got, const ParticleGLPixel& expected, const char* what)
    {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - expected[c]), 6)
                << what << " channel " << c << ": " << got[c] << " for " << expected[c];
    }

    // Leaves m_Objects alone, so the material and the box serve the next scene of the same test.
    // The camera goes with its game object, so the pointer is dropped too.
    void DestroyScene()
    {
        DestroyGameObjects();
        m_Camera = nullptr;
    }

    // The four systems of the first scene, seen by a camera at (0, 0, -10) looking along +z.
    std::vector<ParticleSystem*> MakeModesScene()
    {
        MakeCamera(Vector3f(0, 0, -10), Quaternionf(0, 0, 0, 1));
        std::vector<ParticleSystem*> systems;
        systems.push_back(&MakeSystem("Red", Vector3f(-2.5f, 1.5f, 0), Quaternionf(0, 0, 0, 1),
                                      ColorRGBA32(255, 0, 0, 255), 1.0f, 0.0f, kParticleRenderCameraFacing));
        // Forward turned to +x: after 1 s the head is 1 unit on, the tail 2 units behind it.
        systems.push_back(&MakeSystem("Green", Vector3f(1.5f, 1.5f, 0), ParticleGLAbout(Vector3f(0, 1, 0), 90.0f),
                                      ColorRGBA32(0, 255, 0, 255), 1.0f, 1.0f, kParticleRenderStretched));
        ParticleSystem& yellow = MakeSystem("Yellow", Vector3f(0, -1.5f, 0), Quaternionf(0, 0, 0, 1),
                                            ColorRGBA32(255, 255, 0, 255), 1.0f, 0.0f, kParticleRenderMeshInstance);
        yellow.GetRenderer()->m_Mesh[0] = PPtr<Mesh>(m_Box->GetInstanceID());
        // The mesh was assigned straight to the field, so the renderer's cache has to be refreshed
        // before it draws.
        yellow.GetRenderer()->UpdateMeshCache();
        systems.push_back(&yellow);
        // Forward turned to +y: moving up at 1 u/s.
        systems.push_back(&MakeSystem("Magenta", Vector3f(-3.0f, -2.5f, 0), ParticleGLAbout(Vector3f(1, 0, 0), -90.0f),
                                      ColorRGBA32(255, 0, 255, 255), 0.6f, 1.0f, kParticleRenderCameraFacing));
        return systems;
    }

    // Objects that outlive a scene; TearDown destroys them in the order they were added.
    std::vector<Object*> m_Objects;
    Material* m_Material = nullptr;
    Mesh* m_Box = nullptr;
    Camera* m_Camera = nullptr;
    TimeManager* m_Time = nullptr;
    Object* m_PreviousTime = nullptr;
    // True once SetUp has got past the base's checks, telling TearDown there is something to undo.
    bool m_Ready = false;
};

TEST_P(ParticleSystemGLTest, EachModeShowsItsColourAtItsPlace)
{
    PlayAndRender(MakeModesScene());
    // A fatal assertion in a helper ends only the helper, so the test has to look for it before
    // reading pixels.
    ASSERT_FALSE(HasFatalFailure());
    ExpectNear(PixelAt(Vector3f(-2.5f, 1.5f, 0)), {255, 0, 0}, "camera facing");
    // The quad of size 1 covers y from 1 to 2, so 2.3 is clear of it.
    ExpectNear(PixelAt(Vector3f(-2.5f, 2.3f, 0)), kClear, "above the camera-facing one");
    // The stretched quad spans from the tail at x 0.5 to the head at 2.5.
    ExpectNear(PixelAt(Vector3f(1.5f, 1.5f, 0)), {0, 255, 0}, "stretched, midway");
    ExpectNear(PixelAt(Vector3f(0.9f, 1.5f, 0)), {0, 255, 0}, "stretched, near the tail");
    ExpectNear(PixelAt(Vector3f(1.5f, 2.2f, 0)), kClear, "beside the stretched one");
    ExpectNear(PixelAt(Vector3f(3.2f, 1.5f, 0)), kClear, "past the head");
    // The box reaches from z -0.5 to 0.5 and the camera sits at z = -10, so this point is on the
    // face nearest to it.
    ExpectNear(PixelAt(Vector3f(0, -1.5f, -0.5f)), {255, 255, 0}, "box instance");
    ExpectNear(PixelAt(Vector3f(0.9f, -1.5f, 0)), kClear, "beside the box");
    // Moved from y = -2.5 to -1.5 in 1 s. At size 0.6 it covers -1.8 to -1.2, so its starting
    // point below has to be clear again.
    ExpectNear(PixelAt(Vector3f(-3.0f, -1.5f, 0)), {255, 0, 255}, "moved burst");
    ExpectNear(PixelAt(Vector3f(-3.0f, -2.5f, 0)), kClear, "where the burst started");
}

TEST_P(ParticleSystemGLTest, AHorizontalQuadIsSeenFromAbove)
{
    // Turning forward by 90 about x points the camera straight down.
    MakeCamera(Vector3f(0, 10, 0), ParticleGLAbout(Vector3f(1, 0, 0), 90.0f));
    ParticleSystem& blue = MakeSystem("Blue", Vector3f(1, 0, 1), Quaternionf(0, 0, 0, 1),
                                      ColorRGBA32(0, 0, 255, 255), 2.0f, 0.0f, kParticleRenderHorizontalQuad);
    PlayAndRender({&blue});
    ASSERT_FALSE(HasFatalFailure());
    // Side 2 / sqrt 2: about 0.7 each way of the centre.
    ExpectNear(PixelAt(Vector3f(1, 0, 1)), {0, 0, 255}, "centre");
    // 0.5 from the centre is inside the half side of 0.7; the next point, 1.2 away, is outside.
    ExpectNear(PixelAt(Vector3f(1.5f, 0, 1)), {0, 0, 255}, "inside");
    ExpectNear(PixelAt(Vector3f(2.2f, 0, 1)), kClear, "beside");
}

TEST_P(ParticleSystemGLTest, AnArcRimColoursOnlyItsRing)
{
    MakeCamera(Vector3f(0, 0, -10), Quaternionf(0, 0, 0, 1));
    const float size = 0.2f;
    ParticleSystem& cyan = MakeSystem("Cyan", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1),
                                      ColorRGBA32(0, 255, 255, 255), size, 0.0f, kParticleRenderCameraFacing, 200, 7);
    ShapeModule& shape = cyan.GetShapeModule();
    // MakeSystem switched the shape off. With speed 0 the particles stay where the rim placed
    // them, at radius 2.
    shape.enabled = true;
    shape.type = kShapeArcRim;
    shape.radius = 2.0f;
    shape.arc = 360.0f;
    shape.CheckConsistency();
    cyan.AfterLoad(1);
    PlayAndRender({&cyan});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(cyan.GetParticleCount(), 200u);
    ExpectNear(PixelAt(Vector3f(0, 0, 0)), kClear, "centre");
    const std::vector<uint8_t> frame = m_Context->ReadBackBuffer();
    // One pixel is about 0.07 units at this distance.
    const float margin = size + 0.1f;
    int coloured = 0;
    for (int y = 0; y < kParticleGLHeight; ++y)
        for (int x = 0; x < kParticleGLWidth; ++x)
        {
            const uint8_t* p = &frame[size_t(y * kParticleGLWidth + x) * 4];
            // Compares exactly, so a faintly blended edge pixel also counts as coloured and has to
            // lie on the ring.
            if (p[0] == 0 && p[1] == 0 && p[2] == 0)
                continue;
            ++coloured;
            // Takes the pixel's centre back to the world; the depth of 10 is the distance from the
            // camera to the plane z = 0 that holds the ring.
            const Vector3f world = m_Camera->ViewportToWorldPoint(
                Vector3f((float(x) + 0.5f) / kParticleGLWidth, (float(y) + 0.5f) / kParticleGLHeight, 10.0f));
            const float r = std::sqrt(world.x * world.x + world.y * world.y);
            EXPECT_TRUE(r > 2.0f - margin && r < 2.0f + margin) << "pixel " << x << ", " << y << " at " << r;
            EXPECT_LE(int(p[0]), 6) << "pixel " << x << ", " << y;
        }
    // Without this an empty frame would pass, since the loop checks coloured pixels only.
    EXPECT_GT(coloured, 200);
}

// A 2 x 2 sheet of four colours (bottom left red, bottom right green, top left blue, top right
// yellow): frame 0.3 is tile 1 (top right), frame 0.8 tile 3 (bottom right).
TEST_P(ParticleSystemGLTest, ASheetShowsTheTileItsFramePicks)
{
    Texture2D* sheetTexture = Produce<Texture2D>();
    ASSERT_TRUE(sheetTexture->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0));
    uint8_t* pixels = sheetTexture->GetRawImageData();
    const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            std::memcpy(pixels + (y * 8 + x) * 4, colours[(y / 4) * 2 + x / 4], 4);
    sheetTexture->Apply(false, false);
    // A second material on the same shader, so that the white texture of m_Material stays as it
    // is.
    Material* sheetMaterial = Material::CreateMaterial(m_Material->GetShader(), 0);
    m_Objects.push_back(sheetMaterial);
    sheetMaterial->SetTexture(FastPropertyName("_MainTex").index, sheetTexture);

    MakeCamera(Vector3f(0, 0, -10), Quaternionf(0, 0, 0, 1));
    std::vector<ParticleSystem*> systems;
    // Fractions of the 4 tiles, counted row by row from the top left: 0.3 * 4 = 1.2 picks tile 1
    // and 0.8 * 4 = 3.2 picks tile 3. Both stay away from the borders at multiples of 0.25.
    const float frames[2] = {0.3f, 0.8f};
    const Vector3f places[2] = {Vector3f(-1.5f, 0, 0), Vector3f(1.5f, 0, 0)};
    for (int k = 0; k < 2; ++k)
    {
        ParticleSystem& system = MakeSystem(k == 0 ? "Tile 1" : "Tile 3", places[k], Quaternionf(0, 0, 0, 1),
                                            ColorRGBA32(255, 255, 255, 255), 2.0f, 0.0f, kParticleRenderCameraFacing);
        UVModule& sheet = system.GetUVModule();
        sheet.enabled = true;
        sheet.tilesX = 2;
        sheet.tilesY = 2;
        sheet.frameOverTime.scalar = frames[k];
        sheet.CheckConsistency();
        system.GetRenderer()->SetMaterial(PPtr<Material>(sheetMaterial->GetInstanceID()), 0);
        systems.push_back(&system);
    }
    PlayAndRender(systems);
    ASSERT_FALSE(HasFatalFailure());
    ExpectNear(PixelAt(places[0]), {255, 255, 0}, "tile 1");
    ExpectNear(PixelAt(places[1]), {0, 255, 0}, "tile 3");
    ExpectNear(PixelAt(Vector3f(0, 0, 0)), kClear, "between");
}

TEST_P(ParticleSystemGLTest, AFadingSystemIsGreyAtHalfLifeAndWindPushesABurst)
{
    MakeCamera(Vector3f(0, 0, -10), Quaternionf(0, 0, 0, 1));
    ParticleSystem& fading = MakeSystem("Fading", Vector3f(-1.5f, 0, 0), Quaternionf(0, 0, 0, 1),
                                        ColorRGBA32(255, 255, 255, 255), 1.0f, 0.0f, kParticleRenderCameraFacing);
    // Replaces the 100 s of MakeSystem, so the 1 s played is exactly half a life and white to
    // black gives 127.5, about 128.
    fading.GetInitialModule().startLifetime.scalar = 2.0f;
    fading.GetInitialModule().CheckConsistency();
    ColorModule& colour = fading.GetColorModule();
    colour.enabled = true;
    colour.gradient.minMaxState = kMinMaxGradientGradient;
    colour.gradient.maxGradient.m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    colour.gradient.maxGradient.m_Keys[1] = ColorRGBA32(0, 0, 0, 255);

    // Forward turned to +y, blowing at 4 u/s^2 without a pulse: about 2 units up after 1 s.
    GameObject& windObject = MakeGameObject("Wind", Vector3f(0, 0, 0), ParticleGLAbout(Vector3f(1, 0, 0), -90.0f));
    std::string error;
    auto* zone = static_cast<WindZone*>(AddComponentChecked(windObject, WindZone::kClassID, nullptr, nullptr, &error));
    ASSERT_NE(zone, nullptr) << error;
    zone->m_WindMain = 4.0f;
    zone->m_WindPulseMagnitude = 0.0f;
    ParticleSystem& pushed = MakeSystem("Pushed", Vector3f(2.5f, -2.5f, 0), Quaternionf(0, 0, 0, 1),
                                        ColorRGBA32(255, 0, 255, 255), 0.6f, 0.0f, kParticleRenderCameraFacing);
    pushed.GetSettings().moveWithTransform = false;
    // The fading system leaves this module alone and is expected at its starting place, although
    // the same wind blows there.
    pushed.GetExternalForcesModule().enabled = true;

    PlayAndRender({&fading, &pushed});
    ASSERT_FALSE(HasFatalFailure());
    ExpectNear(PixelAt(Vector3f(-1.5f, 0, 0)), {128, 128, 128}, "half life of white to black");
    // Half of 4 u/s^2 over 1 s is 2 units, from -2.5 to -0.5. Stepping in 30 frames shifts that by
    // less than 0.1, well within the particle's half size of 0.3.
    ExpectNear(PixelAt(Vector3f(2.5f, -0.5f, 0)), {255, 0, 255}, "pushed burst");
    ExpectNear(PixelAt(Vector3f(2.5f, -2.5f, 0)), kClear, "where the burst started");
}

TEST_P(ParticleSystemGLTest, ABurstRestsOnACollisionPlaneAndADeathBurstShowsWhereItsParentDied)
{
    MakeCamera(Vector3f(0, 0, -10), Quaternionf(0, 0, 0, 1));
    // Falling at 2 u/s from y = 1.5: 1 s later it would be at -0.5, but a plane at 0.5 without
    // bounce stops it there.
    ParticleSystem& falling = MakeSystem("Falling", Vector3f(-2.0f, 1.5f, 0), ParticleGLAbout(Vector3f(1, 0, 0), 90.0f),
                                         ColorRGBA32(255, 255, 0, 255), 0.6f, 2.0f, kParticleRenderCameraFacing);
    GameObject& floor = MakeGameObject("Floor", Vector3f(-2.0f, 0.5f, 0), Quaternionf(0, 0, 0, 1));
    CollisionModule& collision = falling.GetCollisionModule();
    collision.enabled = true;
    // With no bounce the particle stays at the plane instead of springing back up.
    collision.bounce = 0.0f;
    collision.planes[0] = PPtr<Transform>(floor.GetComponent<Transform>().GetInstanceID());

    // Rising at 2 u/s from y = -2 for a life of 0.5 s: it dies at y = -1, where its death
    // sub-emitter releases one magenta particle of its own.
    ParticleSystem& parent = MakeSystem("Parent", Vector3f(2.0f, -2.0f, 0), ParticleGLAbout(Vector3f(1, 0, 0), -90.0f),
                                        ColorRGBA32(255, 255, 255, 255), 0.6f, 2.0f, kParticleRenderCameraFacing);
    parent.GetInitialModule().startLifetime.scalar = 0.5f;
    parent.GetInitialModule().CheckConsistency();
    // Placed away from the parent, so that a particle it emitted by itself would show at (-3, -2)
    // and not be taken for the death burst.
    ParticleSystem& splash = MakeSystem("Splash", Vector3f(-3.0f, -2.0f, 0), Quaternionf(0, 0, 0, 1),
                                        ColorRGBA32(255, 0, 255, 255), 0.6f, 0.0f, kParticleRenderCameraFacing);
    // The array is laid out kind by kind, so kDeath * kPerKind is the first slot of the death
    // kind.
    parent.GetSubModule().enabled = true;
    parent.GetSubModule().subEmitters[SubModule::kDeath * SubModule::kPerKind] =
        PPtr<ParticleSystem>(splash.GetInstanceID());

    // Splash is left out on purpose: it is never played, and its magenta can come only from the
    // parent's death.
    PlayAndRender({&falling, &parent});
    ASSERT_FALSE(HasFatalFailure());
    ExpectNear(PixelAt(Vector3f(-2.0f, 0.5f, 0)), {255, 255, 0}, "resting on the plane");
    ExpectNear(PixelAt(Vector3f(-2.0f, -0.5f, 0)), kClear, "where it would have fallen");
    ExpectNear(PixelAt(Vector3f(2.0f, -1.0f, 0)), {255, 0, 255}, "death burst where the parent died");
    ExpectNear(PixelAt(Vector3f(2.0f, -2.0f, 0)), kClear, "where the parent started");
    ExpectNear(PixelAt(Vector3f(-3.0f, -2.0f, 0)), kClear, "the target emits nothing by itself");
}

TEST_P(ParticleSystemGLTest, TheFrameIsTheSameWithAnyWorkerCountAndWhenBuiltAgain)
{
    std::vector<std::vector<uint8_t>> frames;
    // The second round differs from the first in its workers, the third only in having been built
    // again, so a mismatch tells which of the two changed the frame.
    for (int workers : {0, 4, 0})
    {
        UseWorkers(workers);
        PlayAndRender(MakeModesScene());
        ASSERT_FALSE(HasFatalFailure());
        // Kept as a copy before the scene goes, because the next round renders over the back
        // buffer.
        frames.push_back(m_Context->ReadBackBuffer());
        DestroyScene();
    }
    // Compared byte for byte, without the tolerance of ExpectNear. EXPECT_TRUE on the comparison
    // keeps a failure to one short message instead of a dump of both buffers.
    EXPECT_TRUE(frames[0] == frames[1]) << "0 and 4 workers";
    EXPECT_TRUE(frames[0] == frames[2]) << "built and played again";
}

// Each test above runs once per value, and the fixture takes the value as its API.
INSTANTIATE_TEST_SUITE_P(Apis, ParticleSystemGLTest, ::testing::Values(2, 3));
} // namespace
