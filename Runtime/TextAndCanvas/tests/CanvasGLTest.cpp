// Canvases drawn on the OpenGL ES devices (Mesa), 160 x 240, with the project's "UI/Default"
// shader: an overlay's later blue quad over its red one, a mask square clipping a larger child, a
// world canvas in front of a camera and a camera canvas at plane distance 10, and the whole screen
// of all of them against a golden image (each channel within 6).
//
// ORVEX_UPDATE_GOLDEN_IMAGES=1 in the environment writes the frame as the new golden image (look
// at it before committing it).

#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TextAndCanvas/CanvasDrawing.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The context, the viewport, the window rect and the golden image share this size. With it, local
// (0, 0) on a screen canvas is pixel (80, 120).
constexpr int kWidth = 160;
constexpr int kHeight = 240;

fs::path CanvasGLTestRoot()
{
    // Four steps up from this source file: tests, TextAndCanvas, Runtime, then the project root.
    // Moving the file to another depth breaks the shader and golden image paths.
    return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

std::string ReadCanvasGLTestFile(const fs::path& path)
{
    // Binary mode keeps the golden PNG's bytes free of newline translation. A file that can't be
    // opened gives an empty string, which the callers check for.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using Pixel = std::array<int, 3>;

// Fixture run once for each API version listed at the end of the file. A test builds its canvases
// with Overlay, MakeCamera and Quad, draws one frame with DrawFrame and then reads pixels back
// from the context. Everything that needs the device is made in SetUp after it, and destroyed in
// TearDown before the base class finishes.
class CanvasGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam(), kWidth, kHeight);
        // Skipping here leaves the shader and texture pointers null, and TearDown still runs, so
        // it has to cope with a half-finished SetUp.
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        m_World = std::make_unique<CanvasTest::CanvasWorld>(kWidth, kHeight, false);
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
        // A scheduler may already exist in the process. The flag records that this fixture made
        // one, so that TearDown destroys only its own.
        if (!JobSchedulerExists())
        {
            CreateJobScheduler(0);
            m_MadeJobScheduler = true;
        }
        GetRenderManager().Reset();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));

        const std::string source = ReadCanvasGLTestFile(CanvasGLTestRoot() / "PlayerData" / "Sources" /
                                                        "Shaders" / "UI-Default.shader");
        ASSERT_FALSE(source.empty());
        m_Shader = CanvasTest::MakeShaderFromText(source);
        ASSERT_TRUE(m_Shader->IsSupported());

        m_White = static_cast<Texture2D*>(
            ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_White->Reset();
        ASSERT_TRUE(m_White->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
        // All 16 bytes (2 x 2 texels of 4 channels) become 255, opaque white, so the tests can
        // expect a quad's vertex colour on the screen.
        std::memset(m_White->GetRawImageData(), 255, 2 * 2 * 4);
        m_White->Apply(false, false);
    }

    void TearDown() override
    {
        // The order matters: the world goes first because its renderers refer to the materials and
        // the texture, then the materials, and only then the shader they were created from.
        m_World.reset();
        for (Material* material : m_Materials)
            DestroySingleObject(material);
        m_Materials.clear();
        if (m_White != nullptr)
            DestroySingleObject(m_White);
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        m_White = nullptr;
        m_Shader = nullptr;
        GetRenderManager().Reset();
        if (m_MadeJobScheduler)
            DestroyJobScheduler();
        m_MadeJobScheduler = false;
        GLESContextDeviceTest::TearDown();
    }

    // Each call makes a new material, so two quads share one only if a test passes the same
    // reference twice. The list holds pointers, so returned references stay valid as it grows,
    // until TearDown destroys the materials.
    Material& MakeMaterial()
    {
        m_Materials.push_back(Material::CreateMaterial(m_Shader, 0));
        return *m_Materials.back();
    }

    // What the UI library gives the graphics below a mask: drawn only where the mask's bit is set.
    Material& MaskedMaterial()
    {
        // With reference 1 and read mask 1, a pixel passes when (stencil & 1) equals 1. The other
        // stencil bits play no part.
        Material& material = MakeMaterial();
        material.SetFloat(FastPropertyName("_Stencil").index, 1.0f);
        material.SetFloat(FastPropertyName("_StencilComp").index, 3.0f); // equal
        material.SetFloat(FastPropertyName("_StencilReadMask").index, 1.0f);
        return material;
    }

    // A renderer on a new child with one quad (x, y, w, h in its parent's local space).
    UI::CanvasRenderer& Quad(GameObject& parent, float x, float y, float w, float h, ColorRGBA32 color,
                             Material& material)
    {
        UI::CanvasRenderer& renderer = m_World->AddRenderer(m_World->MakeObject("Quad", &parent));
        std::vector<UIVertex> quad(4);
        // Corners run bottom left, top left, top right, bottom right. The uv tests below follow
        // that order: corner 0 gets (0, 0), 1 gets (0, 1), 2 gets (1, 1) and 3 gets (1, 0).
        const Vector3f corners[4] = {{x, y, 0}, {x, y + h, 0}, {x + w, y + h, 0}, {x + w, y, 0}};
        for (int i = 0; i < 4; ++i)
        {
            quad[size_t(i)].position = corners[i];
            quad[size_t(i)].normal = Vector3f(0, 0, -1);
            quad[size_t(i)].color = color;
            quad[size_t(i)].uv0[0] = float(i == 2 || i == 3);
            quad[size_t(i)].uv0[1] = float(i == 1 || i == 2);
        }
        renderer.SetVertices(quad.data(), quad.size());
        renderer.SetMaterial(&material, m_White);
        return renderer;
    }

    // An overlay canvas that follows the screen; its elements' origin is the screen's centre.
    GameObject& Overlay(int16_t sortingOrder = 0)
    {
        GameObject& root = m_World->MakeObject("Overlay");
        UI::Canvas& canvas = m_World->AddCanvas(root, UI::ScreenSpaceOverlay, sortingOrder);
        // Sized to the screen before any quad is added, so that local units are pixels: local (x,
        // y) lands on pixel (x + 80, y + 120).
        canvas.UpdateCanvasRect(false);
        return root;
    }

    // From z = -10, a 60 degree field of view spans 2 * 10 * tan(30), about 11.5 units, at the
    // origin. Over 240 pixels that is about 20.8 pixels per unit, which fixes where the world
    // quads appear.
    Camera& MakeCamera()
    {
        GameObject& object = m_World->MakeObject("Camera", nullptr, false);
        object.QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        Camera& camera = m_World->AddCamera(object);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0.1f, 0.1f, 0.1f, 1.0f));
        camera.SetFov(60.0f);
        return camera;
    }

    // The frame as the player draws it: camera and world canvases go with the cameras, overlays
    // after. Overlay-only tests leave the cameras out (and keep the black clear).
    void DrawFrame(bool cameras = true)
    {
        // Both submissions must come before RenderCameras, since the cameras draw what has been
        // submitted by then.
        UI::SubmitWorldSpaceCanvases();
        UI::SubmitCameraSpaceCanvases();
        m_Device->BeginFrame();
        m_Device->SetViewport(std::array<int32_t, 4>{0, 0, kWidth, kHeight}.data());
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // Stencil starts at 0, so a masked quad passes its equal test only where a mask has
        // written the bit in this frame.
        m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
        if (cameras)
            GetRenderManager().RenderCameras();
        UI::DrawOverlayCanvases();
        m_Device->EndFrame();
    }

    // Bottom-left origin, as the viewport.
    Pixel At(int x, int y) const
    {
        const std::array<uint8_t, 4> p = m_Context->ReadBackBufferPixel(x, y);
        return {p[0], p[1], p[2]};
    }

    // The channels are ints, so the difference can go negative without wrapping. The tolerance of
    // 6 absorbs rounding differences between the devices.
    static void ExpectNear(const Pixel& got, const Pixel& want, const char* what)
    {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - want[c]), 6)
                << what << " channel " << c << ": " << got[c] << " for " << want[c];
    }

    std::unique_ptr<CanvasTest::CanvasWorld> m_World;
    Shader* m_Shader = nullptr;
    Texture2D* m_White = nullptr;
    // Owned by the fixture; the canvas renderers only refer to them.
    std::vector<Material*> m_Materials;
    bool m_MadeJobScheduler = false;
};

const ColorRGBA32 kRed(255, 0, 0, 255);
const ColorRGBA32 kBlue(0, 0, 255, 255);
const ColorRGBA32 kGreen(0, 255, 0, 255);
const ColorRGBA32 kYellow(255, 255, 0, 255);
const ColorRGBA32 kWhite(255, 255, 255, 255);
const Pixel kClear = {0, 0, 0};
// The background of MakeCamera: 0.1 * 255 = 25.5, which is 26 to the nearest step. Telling it from
// kClear shows that the camera drew the pixel.
const Pixel kCameraClear = {26, 26, 26};

// Both quads lie at z = 0, so hierarchy order alone decides the overlap, pixels (60..100,
// 60..100). The sample at (80, 80) is in its middle.
TEST_P(CanvasGLTest, ALaterQuadOfAnotherMaterialDrawsOverAnEarlierOne)
{
    GameObject& root = Overlay();
    // Screen pixels (20..100, 20..100) and (60..140, 60..140).
    Quad(root, -60, -100, 80, 80, kRed, MakeMaterial());
    Quad(root, -20, -60, 80, 80, kBlue, MakeMaterial());
    DrawFrame(false);
    ExpectNear(At(30, 30), {255, 0, 0}, "red only");
    ExpectNear(At(130, 130), {0, 0, 255}, "blue only");
    ExpectNear(At(80, 80), {0, 0, 255}, "overlap");
    ExpectNear(At(150, 230), kClear, "outside");
}

TEST_P(CanvasGLTest, AMaskClipsItsChildToItsSquare)
{
    GameObject& root = Overlay();
    Material& maskMaterial = MakeMaterial();
    // The mask square covers screen pixels (40..120, 80..160); its child is larger on every side.
    UI::CanvasRenderer& mask = Quad(root, -40, -40, 80, 80, kWhite, maskMaterial);
    mask.SetMaskFlag(true);
    // Without a push material nothing would write the mask's bit, and the child's equal test would
    // fail over the whole screen.
    ASSERT_NE(mask.GetStencilPushMaterial(), 0);
    // The child covers pixels (10..150, 50..190), and where it passes it hides the white mask
    // square.
    Quad(mask.GetGameObject(), -70, -70, 140, 140, kGreen, MaskedMaterial());
    DrawFrame(false);
    ExpectNear(At(80, 120), {0, 255, 0}, "inside the mask");
    ExpectNear(At(45, 85), {0, 255, 0}, "inside near the corner");
    // This point and the two after it lie inside the child's quad but outside the mask, so only
    // the stencil test can keep them black.
    ExpectNear(At(20, 120), kClear, "left of the mask");
    ExpectNear(At(80, 60), kClear, "below the mask");
    ExpectNear(At(130, 170), kClear, "beyond the corner");
}

TEST_P(CanvasGLTest, WorldAndCameraCanvasesAppearThroughTheCamera)
{
    Camera& camera = MakeCamera();
    // A world canvas at the origin, 10 units in front of the camera: a 2 x 2 quad in the middle.
    GameObject& world = m_World->MakeObject("World canvas");
    m_World->AddCanvas(world, UI::WorldSpace);
    // Two units are about 42 pixels here, so the quad covers roughly (59..101, 99..141) and the
    // sample at (80, 200) is well above it.
    Quad(world, -1, -1, 2, 2, kGreen, MakeMaterial());
    // A camera canvas 10 units away, in pixels: its quad over screen pixels (10..40, 10..40).
    GameObject& near = m_World->MakeObject("Camera canvas");
    UI::Canvas& cameraCanvas = m_World->AddCanvas(near, UI::ScreenSpaceCamera, 0, &camera, 10.0f);
    // The pixel positions below hold only if the canvas really is laid out through the camera.
    ASSERT_EQ(cameraCanvas.GetRenderMode(), UI::ScreenSpaceCamera);
    cameraCanvas.UpdateCanvasRect(true);
    Quad(near, -70, -110, 30, 30, kYellow, MakeMaterial());

    DrawFrame();
    ExpectNear(At(80, 120), {0, 255, 0}, "world quad");
    ExpectNear(At(25, 25), {255, 255, 0}, "camera canvas quad");
    ExpectNear(At(80, 200), kCameraClear, "above the world quad");
    ExpectNear(At(60, 25), kCameraClear, "right of the camera canvas quad");
}

TEST_P(CanvasGLTest, TheWholeScreenMatchesItsGoldenImage)
{
    Camera& camera = MakeCamera();
    GameObject& world = m_World->MakeObject("World canvas");
    m_World->AddCanvas(world, UI::WorldSpace);
    Quad(world, -1, -1, 2, 2, kGreen, MakeMaterial());
    GameObject& near = m_World->MakeObject("Camera canvas");
    m_World->AddCanvas(near, UI::ScreenSpaceCamera, 0, &camera, 10.0f).UpdateCanvasRect(true);
    Quad(near, -70, -110, 30, 30, kYellow, MakeMaterial());
    GameObject& root = Overlay();
    // Red covers pixels (20..80, 140..200). The translucent blue quad after it covers (50..110,
    // 170..230), so the image also holds blended pixels over red and over the background.
    Quad(root, -60, 20, 60, 60, kRed, MakeMaterial());
    Quad(root, -30, 50, 60, 60, ColorRGBA32(0, 0, 255, 160), MakeMaterial());
    // The mask covers pixels (100..140, 20..60) and its child (90..150, 10..70), leaving a 10
    // pixel border to be clipped on each side.
    UI::CanvasRenderer& mask = Quad(root, 20, -100, 40, 40, kWhite, MakeMaterial());
    mask.SetMaskFlag(true);
    Quad(mask.GetGameObject(), 10, -110, 60, 60, ColorRGBA32(255, 0, 255, 255), MaskedMaterial());
    DrawFrame();

    std::vector<uint8_t> frame = m_Context->ReadBackBuffer();
    // Only red, green and blue are compared. Opaque alpha makes a newly written golden image
    // independent of what blending left in the back buffer's alpha.
    for (size_t i = 3; i < frame.size(); i += 4)
        frame[i] = 255;
    const fs::path golden =
        CanvasGLTestRoot() / "Runtime" / "TextAndCanvas" / "tests" / "data" / "Canvas160x240.png";
    const char* update = std::getenv("ORVEX_UPDATE_GOLDEN_IMAGES");
    // Only the API 3 run writes, so both versions are held to one image. The API 2 run comes
    // earlier in the value list and compares with the file as it finds it.
    if (update != nullptr && std::string(update) == "1" && GetParam() == 3)
    {
        fs::create_directories(golden.parent_path());
        const ImageReference image(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, frame.data());
        ASSERT_TRUE(WriteImageAsPNGFile(image, golden.string()));
    }
    // The file is read back even after an update, so a freshly written image goes through the same
    // decoding and comparison.
    const std::string bytes = ReadCanvasGLTestFile(golden);
    ASSERT_FALSE(bytes.empty()) << golden;
    auto* expected =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    expected->Reset();
    const bool loaded =
        expected->LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, false);
    std::vector<ColorRGBA32> pixels(size_t(kWidth) * kHeight);
    // The size is checked before GetPixels32 because the buffer holds exactly 160 * 240 = 38400
    // pixels. The result is kept in a flag so that the texture is destroyed before the assertion
    // can leave the test.
    const bool read = loaded && expected->GetDataWidth() == kWidth && expected->GetDataHeight() == kHeight &&
                      expected->GetPixels32(0, pixels.data(), int(pixels.size()));
    DestroySingleObject(expected);
    ASSERT_TRUE(read) << "the golden image did not load as a 160 x 240 image";
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        // Frame and golden image are compared index by index, so both must have the same row
        // order. Index 325, for example, is reported as pixel (5, 2).
        const uint8_t want[3] = {pixels[i].r, pixels[i].g, pixels[i].b};
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(frame[i * 4 + size_t(c)]) - int(want[c])) > 6 && differing++ < 10)
                ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << ") channel " << c << ": "
                              << int(frame[i * 4 + size_t(c)]) << " against " << int(want[c]);
    }
    EXPECT_EQ(differing, 0);
}

// The values reach the context as its API version through GetParam.
INSTANTIATE_TEST_SUITE_P(Api, CanvasGLTest, ::testing::Values(2, 3));
} // namespace
