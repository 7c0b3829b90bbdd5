// The legacy overlays on the OpenGL ES devices (Mesa), over the scene "overlays" the player-data
// builder makes from PlayerData/Sources: a 128 x 128 camera with a GUI layer and a flare layer
// clearing to black, a nine-sliced white GUI texture in its centre, a point light with a two-element
// flare straight ahead, a halo in front of the camera and a box that can be moved between the light
// and the camera. The flare's occlusion ray is answered by a stand-in for the physics module that
// tests the ray against that box. Each case switches off the overlays that would cover its probe.
//
// ORVEX_OVERLAYS_FRAMES=<folder> writes each case's frame there as a PNG (look at them).

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/CameraRendering/GUILayer.h"
#include "Runtime/CameraRendering/GUITexture.h"
#include "Runtime/CameraRendering/Halo.h"
#include "Runtime/CameraRendering/LensFlare.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/ObjectModel/RaycastInterface.h"
#include "Runtime/PlatformServices/Math/Plane.h"
#include "Runtime/SceneLighting/Light.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
// The probe coordinates in the cases below are plain pixel numbers chosen for this size, such as
// (64, 64) for the centre. Changing it means changing those probes too.
constexpr int kOverlaysSize = 128;

std::filesystem::path OverlaysSources()
{
    // The four parent_path steps climb from the file to tests, CameraRendering, Runtime and then
    // the folder that holds Runtime. Moving this source to another depth breaks the path, and the
    // sources must still exist at their compile-time location when the test runs.
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "PlayerData" /
           "Sources";
}

// The ray against the unit box around a game object's position.
class BoxRaycast : public IRaycast
{
public:
    // Not owned. While it is null every ray misses, which is the state from construction until
    // SetUp has loaded the scene.
    GameObject* box = nullptr;

    uint32_t CastSegments(const dynamic_array<SegmentCast>&, SegmentCastHit*, uint32_t, bool) override { return 0; }
    // Slab test: the range [tNear, tFar] along the ray is cut down axis by axis, and the box is
    // hit if something of it is left. A ray from the origin along +z with distance 10 against a
    // box centred at (0, 0, 5) ends with [4.5, 5.5], so it hits at 4.5. The values are distances
    // only for a direction of length 1. The layer mask is ignored.
    bool Raycast(const Ray& ray, float distance, uint32_t, RaycastHit& hit) override
    {
        if (box == nullptr)
            return false;
        // Read on each cast, so a case can move the box between frames and the next ray sees it
        // there.
        const Vector3f c = box->QueryComponent<Transform>()->GetPosition();
        // Starting at 0 rules out boxes behind the origin, and starting tFar at the distance rules
        // out boxes beyond the ray's end. A ray that starts inside the box hits at 0.
        float tNear = 0.0f, tFar = distance;
        const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
        const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
        const float lo[3] = {c.x - 0.5f, c.y - 0.5f, c.z - 0.5f}, hi[3] = {c.x + 0.5f, c.y + 0.5f, c.z + 0.5f};
        for (int i = 0; i < 3; ++i)
        {
            // A ray parallel to this pair of faces has no usable crossing, and dividing by d[i]
            // would give huge or undefined values. It can only hit if its origin already lies
            // between the faces.
            if (std::fabs(d[i]) < 1e-8f)
            {
                if (o[i] < lo[i] || o[i] > hi[i])
                    return false;
                continue;
            }
            float t0 = (lo[i] - o[i]) / d[i], t1 = (hi[i] - o[i]) / d[i];
            // A negative direction meets the high face first, so entry and exit change places.
            if (t0 > t1)
                std::swap(t0, t1);
            tNear = std::max(tNear, t0);
            tFar = std::min(tFar, t1);
            // Strictly greater, so a ray that just touches an edge or corner still counts as a
            // hit.
            if (tNear > tFar)
                return false;
        }
        hit = RaycastHit{};
        // Only the distance is filled in. The object that was hit is not stored here, because
        // GetHitGameObject answers with the box for whatever hit it is given.
        hit.m_Distance = tNear;
        return true;
    }
    void RaycastAll(const Ray&, float, uint32_t, dynamic_array<RaycastHit>&) override {}
    GameObject* GetHitGameObject(const RaycastHit&) override { return box; }
};

// SetUp installs process-wide pointers (script mapper, halo manager, raycast interface, GUI shader
// override) and TearDown takes them out again, so each case starts from a freshly built scene. The
// GUI element registry is the exception: it is created once and kept.
class OverlaysGLTest : public CameraGLFixture
{
protected:
    OverlaysGLTest() : CameraGLFixture(kOverlaysSize, kOverlaysSize) {}

    // Parses a shader from its source text. A missing file reads as empty text. A failed parse is
    // reported without stopping the case, and the shader is returned all the same.
    Shader* MakeShader(const char* file)
    {
        auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        // Recorded before the parse, so TearDown destroys the shader even when the parse fails.
        m_Owned.push_back(shader);
        std::ifstream in(OverlaysSources() / "Shaders" / file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(shader->SetScriptText(text.str().c_str())) << file;
        return shader;
    }

    void SetUp() override
    {
        // the builder's own registration first: it registers every class once
        EnsureDataBuilderClassesRegistered();
        CameraGLFixture::SetUp();
        // GoogleTest still calls TearDown after a skip or a fatal failure here, which is why
        // TearDown checks m_Halos and m_Mapper for null.
        if (IsSkipped() || HasFatalFailure())
            return;
        Shader::CreateStaticTables();
        // An earlier case in the same process may have created the registry already.
        if (GetGUIElementRegistry() == nullptr)
            GUILayer::InitializeClass();
        GUITexture::SetShaderOverride(MakeShader("Internal-GUITexture.shader"));
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // The mapper ties each shader to a hidden name, and it takes a reference built from the
        // instance ID rather than the pointer.
        m_Mapper->AddShader(PPtr<Shader>(MakeShader("Internal-Flare.shader")->GetInstanceID()), "Hidden/Internal-Flare");
        m_Mapper->AddShader(PPtr<Shader>(MakeShader("Internal-Halo.shader")->GetInstanceID()), "Hidden/Internal-Halo");
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
        m_Halos = static_cast<HaloManager*>(
            Object::Produce(HaloManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexHaloManager, m_Halos);
        m_Halos->AfterLoad(0);
        // the flare interface exists before the light asks for it
        GetFlareManager();
        // Set before the scene is loaded. Rays cast before the box is found below simply miss.
        SetPhysicsRaycastInterface(&m_Raycast);

        // The scene is built from JSON into a byte buffer in memory and loaded from there, so the
        // case leaves no built file on disk.
        const std::vector<UInt8> json = ReadBytes(OverlaysSources() / "overlays.json");
        std::vector<UInt8> bytes;
        std::string error;
        DataBuildOptions options;
        options.sourceFolder = OverlaysSources().string();
        ASSERT_TRUE(BuildSerializedFileFromJson(std::string(json.begin(), json.end()), "overlays.json", options, bytes,
                                                error))
            << error;
        m_Scene = std::make_unique<LoadedFile>(bytes);
        ASSERT_TRUE(m_Scene->Ok());
        // A second pass after the whole file has been read, so by the time an object's AfterLoad
        // runs, the other objects of the scene exist.
        for (const auto& [pathID, object] : m_Scene->Objects())
            if (object != nullptr)
                object->AfterLoad(0);
        m_Raycast.box = Find<GameObject>("Occluder");
        ASSERT_NE(m_Raycast.box, nullptr);
    }

    void TearDown() override
    {
        // The order matters. The interface points at a member of this fixture whose box lies in
        // the scene, so it is withdrawn before the scene goes. The scene in turn goes while the
        // halo manager and the script mapper are still registered, so its objects can still reach
        // them.
        SetPhysicsRaycastInterface(nullptr);
        m_Scene.reset();
        if (m_Halos != nullptr)
        {
            m_Halos->PrepareForDestroy();
            DestroySingleObject(m_Halos);
        }
        SetManagerPtrByIndex(kManagerIndexHaloManager, nullptr);
        SetManagerPtrByIndex(kManagerIndexScriptMapper, nullptr);
        if (m_Mapper != nullptr)
            DestroySingleObject(m_Mapper);
        // The override refers to a shader in m_Owned, so it is cleared before the loop below
        // destroys that shader.
        GUITexture::SetShaderOverride(nullptr);
        for (Object* object : m_Owned)
            DestroySingleObject(object);
        CameraGLFixture::TearDown();
    }

    // Returns the first object of class T, or of a class derived from it, with this name, and null
    // if there is none. A component is matched by the name of its game object, anything else by
    // its own name: "Overlay Light" finds the light on that game object, "Overlay Flare" the flare
    // asset itself.
    template <class T> T* Find(const char* name)
    {
        for (const auto& [pathID, object] : m_Scene->Objects())
            if (object != nullptr && object->IsDerivedFromClassID(T::kClassID))
            {
                const char* own = object->GetName();
                if (T::kClassID != GameObject::kClassID)
                    if (auto* component = dynamic_cast<Component*>(object))
                        own = component->GetGameObjectPtr() != nullptr ? component->GetGameObjectPtr()->GetName() : "";
                if (own != nullptr && std::string(own) == name)
                    return static_cast<T*>(object);
            }
        return nullptr;
    }

    // Renders one frame through the render manager, then writes it out if the environment variable
    // is set. The folder must exist already, since opening the stream does not create it. Repeated
    // calls with one name overwrite the file, so a loop of four frames leaves the last one.
    void RenderFrame(const char* frameName)
    {
        m_Device->BeginFrame();
        GetRenderManager().RenderCameras();
        m_Device->EndFrame();
        if (const char* folder = std::getenv("ORVEX_OVERLAYS_FRAMES"))
        {
            std::vector<uint8_t> pixels = m_Context->ReadBackBuffer();
            // bottom row first in the back buffer, top row first in the file
            std::vector<uint8_t> flipped(pixels.size());
            // A row is 128 * 4 = 512 bytes, so row 0 of the back buffer moves to byte 127 * 512 =
            // 65024 of the file image.
            const size_t row = size_t(kOverlaysSize) * 4;
            for (int y = 0; y < kOverlaysSize; ++y)
                std::copy_n(pixels.begin() + long(size_t(y) * row), row,
                            flipped.begin() + long(size_t(kOverlaysSize - 1 - y) * row));
            dynamic_array<uint8_t> png;
            ImageReference image(kOverlaysSize, kOverlaysSize, kOverlaysSize * 4, kTexFormatRGBA32, flipped.data());
            if (EncodeImageToPNG(image, png))
            {
                std::ofstream out(std::filesystem::path(folder) / (std::string(frameName) + "-" +
                                                                   std::to_string(GetParam()) + ".png"),
                                  std::ios::binary);
                out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            }
        }
    }

    // Counts y from the bottom row, as the back buffer does. Alpha is dropped, so the cases
    // compare colour only.
    std::array<int, 3> Pixel(int x, int y) const
    {
        const std::array<uint8_t, 4> p = m_Context->ReadBackBufferPixel(x, y);
        return {p[0], p[1], p[2]};
    }

    // Allows a difference of 2 out of 255 per channel, for rounding that differs between devices.
    static void ExpectNear(const std::array<int, 3>& actual, const std::array<int, 3>& expected, const char* what)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(actual[i], expected[i], 2) << what << " channel " << i;
    }

    // Shaders made by MakeShader. TearDown destroys them after everything that refers to them has
    // been taken down.
    std::vector<Object*> m_Owned;
    ScriptMapper* m_Mapper = nullptr;
    HaloManager* m_Halos = nullptr;
    BoxRaycast m_Raycast;
    std::unique_ptr<LoadedFile> m_Scene;
};

TEST_P(OverlaysGLTest, TheGUITextureDrawsItsInsetOverTheScene)
{
    Find<Halo>("Overlay Halo")->SetEnabled(false);
    Find<Light>("Overlay Light")->SetEnabled(false);
    RenderFrame("gui-texture");
    // white times (0.5, 0.5, 0.5) through the shader, opaque
    ExpectNear(Pixel(64, 64), {128, 128, 128}, "centre");
    // The corner comes from another cell of the nine slices than the centre, so both are probed.
    ExpectNear(Pixel(49, 49), {128, 128, 128}, "inside the corner cell");
    // The black probes keep a small gap from the edge, so they do not depend on how the device
    // rasterises the border pixels themselves.
    ExpectNear(Pixel(45, 64), {0, 0, 0}, "2 pixels left of the inset");
    ExpectNear(Pixel(64, 82), {0, 0, 0}, "2 pixels above the inset");
}

TEST_P(OverlaysGLTest, TheHaloIsBrighterAtItsCentreThanAtItsRim)
{
    Find<GUITexture>("Overlay Texture")->SetEnabled(false);
    Find<Light>("Overlay Light")->SetEnabled(false);
    RenderFrame("halo");
    // The rim probe lies 30 pixels right of the centre, still within the halo but well down its
    // falloff. Centre and rim are therefore compared with each other rather than with exact
    // colours.
    const std::array<int, 3> centre = Pixel(64, 64), rim = Pixel(64 + 30, 64), outside = Pixel(2, 2);
    EXPECT_GT(centre[0], 200);
    EXPECT_GT(centre[0], rim[0] + 60);
    EXPECT_GT(centre[1], rim[1]);
    ExpectNear(outside, {0, 0, 0}, "outside");
}

TEST_P(OverlaysGLTest, TheFlareFadesInAndOutBehindTheBox)
{
    Find<GUITexture>("Overlay Texture")->SetEnabled(false);
    Find<Halo>("Overlay Halo")->SetEnabled(false);
    // The fade moves by one step per rendered frame, so one frame need not be enough to reach full
    // brightness.
    for (int frame = 0; frame < 4; ++frame)
        RenderFrame("flare");
    // the red element around the source, the blue one smaller over it at the centre
    ExpectNear(Pixel(64 + 16, 64), {255, 0, 0}, "red element");
    // The elements add up: red (255, 0, 0) plus blue (0, 0, 255) gives (255, 0, 255). At 16 pixels
    // from the centre the smaller blue element has ended and only red is left.
    ExpectNear(Pixel(64, 64), {255, 0, 255}, "both elements");
    ExpectNear(Pixel(64 + 40, 64), {0, 0, 0}, "outside the elements");

    // Puts the box across the line to the light, from z 4.5 to 5.5. The flare is at full
    // brightness at this point, so the next frames show it fading out.
    Find<GameObject>("Occluder")->QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    // Fading out runs at half the speed of fading in. With a step of 0.5 a flare needs two frames
    // to appear and four to vanish.
    for (int frame = 0; frame < 4; ++frame)
        RenderFrame("flare-occluded");
    ExpectNear(Pixel(64, 64), {0, 0, 0}, "occluded");
}

TEST_P(OverlaysGLTest, ConsecutiveFlaresOfOneTextureShareOnePassSetUp)
{
    Find<GUITexture>("Overlay Texture")->SetEnabled(false);
    Find<Halo>("Overlay Halo")->SetEnabled(false);
    GameObject& second = MakeGameObject("Second Flare", Vector3f(1.0f, 0.0f, 10.0f), Quaternionf::identity());
    auto* lens = static_cast<LensFlare*>(Add(second, LensFlare::kClassID));
    ASSERT_NE(lens, nullptr);
    // Both flares refer to the same flare asset and so to the same texture, which is what lets
    // them share a pass.
    lens->m_Flare = PPtr<Flare>(Find<Flare>("Overlay Flare")->GetInstanceID());
    // The field was assigned directly, so the manager's record of this flare has to be refreshed
    // by hand.
    lens->UpdateFlareRecord();
    RenderFrame("two-flares");
    // Two flares were drawn in this frame, yet the pass was set up once. Setting it up for each
    // flare would give 2.
    EXPECT_EQ(GetFlareManager().GetLastPassSetups(), 1);
    // both drawn: the second one's red element right of the first one's
    ExpectNear(Pixel(64 + 30, 64), {255, 0, 0}, "second flare");
}

// Every case runs once with each value. The value also ends the PNG's name, so the two runs do not
// overwrite each other's frames.
INSTANTIATE_TEST_SUITE_P(Apis, OverlaysGLTest, ::testing::Values(2, 3));
} // namespace
