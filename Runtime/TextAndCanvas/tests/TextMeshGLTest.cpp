// A TextMesh through a camera's whole render on the OpenGL ES devices (Mesa): "ORVEX" on the
// built-in font (DejaVu, as the sample's "Arial.ttf"), white, middle-centre at the origin in front
// of an orthographic camera (64 pixels per 2 units). The centre of the O's ring shows the clear,
// the ring's stroke on the line through that centre is lit, and the whole frame matches a golden
// image (ORVEX_UPDATE_GOLDEN_IMAGES=1 writes the ES 3 frame as the new one; look at it). A GUIText
// drawn over the same camera starts at its anchor point and keeps within its screen rectangle.
#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltLevelTestSupport.h"
#include "Runtime/CameraRendering/GUILayer.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/tests/CameraGLTestSupport.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/GraphicsStartup.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/MeshRendering/Mesh.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlayerAndLoading/BuildSettings.h"
#include "Runtime/SceneLighting/RenderSettings.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/TextAndCanvas/GUIText.h"
#include "Runtime/TextAndCanvas/TextMesh.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"
#include "Runtime/TextAndCanvas/tests/CanvasTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kTextGLWidth = 128;
constexpr int kTextGLHeight = 64;

std::filesystem::path TextGLRepositoryRoot()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

// The frame pixel (column, row from the top) of a world point: x -2..2, y -1..1.
std::array<int, 2> TextGLProject(const Vector3f& world)
{
    return {int(std::floor((world.x + 2.0f) * 32.0f)), int(std::floor((1.0f - world.y) * 32.0f))};
}

class TextMeshGLTest : public CameraGLFixture
{
protected:
    TextMeshGLTest() : CameraGLFixture(kTextGLWidth, kTextGLHeight) {}

    void SetUp() override
    {
        // the builder's registration (the canvas tests' probe among it) first
        CanvasTest::EnsureClassesRegistered();
        CameraGLFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_SavedCaps = GetGraphicsCaps();
        FinishGraphicsCaps();
        Shader::CreateStaticTables();
        SetActiveColorSpaceSource(+[] { return 0; });
        m_Ready = true;
        m_PreviousRenderSettings = ManagerPtrByIndex(kManagerIndexRenderSettings);
        m_PreviousBuildSettings = ManagerPtrByIndex(kManagerIndexBuildSettings);
        m_Managers.push_back(Produce<RenderSettings>());
        SetManagerPtrByIndex(kManagerIndexRenderSettings, m_Managers.back());
        m_Managers.push_back(Produce<BuildSettings>());
        SetManagerPtrByIndex(kManagerIndexBuildSettings, m_Managers.back());
        std::string error;
        const std::filesystem::path root = TextGLRepositoryRoot();
        m_Scene = BuildLevelFromJson(
            root, root / "Runtime" / "TextAndCanvas" / "tests" / "data" / "TextMeshScene.json", error);
        ASSERT_NE(m_Scene, nullptr) << error;
        AwakeLevelShadersFirst(*m_Scene);
    }

    void TearDown() override
    {
        if (m_Ready)
        {
            if (m_Scene != nullptr)
                for (const auto& [pathID, object] : m_Scene->Objects())
                    if (auto* gameObject = dynamic_cast<GameObject*>(object))
                        gameObject->Deactivate();
            m_Scene.reset();
            FlushTextMeshCache();
            SetManagerPtrByIndex(kManagerIndexRenderSettings, m_PreviousRenderSettings);
            SetManagerPtrByIndex(kManagerIndexBuildSettings, m_PreviousBuildSettings);
            for (auto it = m_Managers.rbegin(); it != m_Managers.rend(); ++it)
                DestroySingleObject(*it);
            m_Managers.clear();
            GetRenderManager().Reset();
            SetActiveColorSpaceSource(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }
        CameraGLFixture::TearDown();
    }

    template <class T> T* Produce()
    {
        auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        return object;
    }

    std::vector<uint8_t> RenderFrame()
    {
        UpdateAllRenderers();
        m_Device->BeginFrame();
        GetRenderManager().RenderCameras();
        m_Device->EndFrame();
        std::vector<uint8_t> frame = m_Context->ReadBackBuffer();
        for (size_t i = 3; i < frame.size(); i += 4)
            frame[i] = 255;
        return frame;
    }

    std::string KeepFrame(std::vector<uint8_t> frame) const
    {
        const std::string kept =
            std::filesystem::absolute("TextMeshGLTest-es" + std::to_string(GetParam()) + "-frame.png")
                .string();
        const ImageReference image(kTextGLWidth, kTextGLHeight, kTextGLWidth * 4, kTexFormatRGBA32,
                                   frame.data());
        WriteImageAsPNGFile(image, kept);
        return kept;
    }

    std::unique_ptr<LoadedFile> m_Scene;
    std::vector<Object*> m_Managers;
    Object* m_PreviousRenderSettings = nullptr;
    Object* m_PreviousBuildSettings = nullptr;
    GraphicsCaps m_SavedCaps;
    bool m_Ready = false;
};

TEST_P(TextMeshGLTest, TheWordShowsItsOAndMatchesTheGoldenImage)
{
    ASSERT_FALSE(HasFatalFailure());
    auto* text = dynamic_cast<TextRenderingPrivate::TextMesh*>(m_Scene->At(443));
    ASSERT_NE(text, nullptr);
    Mesh* mesh = text->GetMesh();
    ASSERT_NE(mesh, nullptr);
    ASSERT_GE(mesh->GetVertexCount(), 24u);
    const std::vector<uint8_t> frame = RenderFrame();
    const std::string kept = KeepFrame(frame);
    auto at = [&](int x, int y)
    {
        const size_t i = (size_t(y) * kTextGLWidth + size_t(x)) * 4;
        return std::array<int, 3>{frame[i], frame[i + 1], frame[i + 2]};
    };

    // The O's quad: the first four vertices, in the text's local space (= world space here).
    std::vector<Vector3f> p(mesh->GetVertexCount());
    mesh->GetVerticesFloat3(p.data());
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < 4; ++i)
    {
        minX = std::min(minX, p[size_t(i)].x);
        maxX = std::max(maxX, p[size_t(i)].x);
        minY = std::min(minY, p[size_t(i)].y);
        maxY = std::max(maxY, p[size_t(i)].y);
    }
    const Vector3f centre((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 0.0f);
    const auto [cx, cy] = TextGLProject(centre);
    const auto [leftX, leftY] = TextGLProject(Vector3f(minX, centre.y, 0.0f));
    ASSERT_TRUE(cx > 0 && cx < kTextGLWidth && cy > 0 && cy < kTextGLHeight);
    // The ring's hole: the clear (0.1, 0.1, 0.3).
    const std::array<int, 3> hole = at(cx, cy);
    EXPECT_LE(hole[0], 60) << "the O's centre (" << cx << ", " << cy << "); " << kept;
    EXPECT_LE(hole[1], 60) << kept;
    // The ring's left stroke on the same row: white enough somewhere between the quad's edge and
    // the centre.
    int brightest = 0;
    for (int x = std::max(leftX, 0); x < cx; ++x)
        brightest = std::max(brightest, std::min({at(x, cy)[0], at(x, cy)[1], at(x, cy)[2]}));
    EXPECT_GE(brightest, 200) << "no lit stroke left of (" << cx << ", " << cy << "); " << kept;
    // Far from the text the clear shows.
    EXPECT_LE(at(2, 2)[0], 40);

    const std::filesystem::path golden =
        std::filesystem::path(__FILE__).parent_path() / "data" / "TextMesh128x64.png";
    const char* update = std::getenv("ORVEX_UPDATE_GOLDEN_IMAGES");
    if (update != nullptr && std::string(update) == "1" && GetParam() == 3)
    {
        const ImageReference image(kTextGLWidth, kTextGLHeight, kTextGLWidth * 4, kTexFormatRGBA32,
                                   const_cast<uint8_t*>(frame.data()));
        ASSERT_TRUE(WriteImageAsPNGFile(image, golden.string()));
    }
    std::ifstream in(golden, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty()) << "no golden image at " << golden << "; the frame is kept at " << kept;
    auto* expected = Produce<Texture2D>();
    std::vector<ColorRGBA32> pixels(size_t(kTextGLWidth) * kTextGLHeight);
    const bool loaded =
        expected->LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, false) &&
        expected->GetDataWidth() == kTextGLWidth && expected->GetDataHeight() == kTextGLHeight &&
        expected->GetPixels32(0, pixels.data(), int(pixels.size()));
    DestroySingleObject(expected);
    ASSERT_TRUE(loaded) << "the golden image did not load as a 128 x 64 image";
    // Glyph edges may round differently between the two APIs: a few pixels may differ a little.
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const int want[3] = {pixels[i].r, pixels[i].g, pixels[i].b};
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(frame[i * 4 + c]) - want[c]) > 6)
            {
                ++differing;
                break;
            }
    }
    EXPECT_LE(differing, int(pixels.size()) / 100) << "the frame is kept at " << kept;
}

// A pixel-correct GUIText at the screen's centre with the font's own material (none given): its
// glyphs start at x 64, the anchor point's column, and stay within its screen rectangle's width
// and height. (Which way up the test context's back buffer holds it is the device's business; the
// rows are not compared with the rectangle's.)
TEST_P(TextMeshGLTest, APixelCorrectGUITextDrawsFromItsAnchorPoint)
{
    ASSERT_FALSE(HasFatalFailure());
    auto* font = dynamic_cast<Font*>(m_Scene->At(10102));
    ASSERT_NE(font, nullptr);
    // The text mesh out of the way: the camera only clears.
    dynamic_cast<GameObject*>(m_Scene->At(440))->Deactivate();
    GameObject& go = MakeGameObject("GUI Text", Vector3f(0.5f, 0.5f, 0.0f), Quaternionf(0, 0, 0, 1));
    auto* gui = static_cast<TextRenderingPrivate::GUIText*>(Add(go, TextRenderingPrivate::GUIText::kClassID));
    ASSERT_NE(gui, nullptr);
    gui->m_Text = "ORVEX";
    gui->m_Font = PPtr<Font>(font->GetInstanceID());
    UpdateAllRenderers();
    m_Device->BeginFrame();
    GetRenderManager().RenderCameras();
    gui->RenderGUIElement(Rectf(0.0f, 0.0f, float(kTextGLWidth), float(kTextGLHeight)));
    m_Device->EndFrame();
    std::vector<uint8_t> frame = m_Context->ReadBackBuffer();
    for (size_t i = 3; i < frame.size(); i += 4)
        frame[i] = 255;
    const std::string kept = KeepFrame(frame);
    const Rectf rect = gui->GetScreenRect();
    EXPECT_EQ(rect.x, 64.0f);
    EXPECT_EQ(rect.y + rect.height, 32.0f);
    int count = 0, minX = kTextGLWidth, maxX = -1, minY = kTextGLHeight, maxY = -1;
    for (int y = 0; y < kTextGLHeight; ++y)
        for (int x = 0; x < kTextGLWidth; ++x)
        {
            const size_t i = (size_t(y) * kTextGLWidth + size_t(x)) * 4;
            if (frame[i] > 150 && frame[i + 1] > 150 && frame[i + 2] > 150)
            {
                ++count;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    EXPECT_GT(count, 30) << kept;
    EXPECT_GE(minX, 64) << kept;
    EXPECT_LE(minX, 66) << kept; // the O's side bearing
    EXPECT_LE(float(maxX + 1), rect.x + rect.width) << kept;
    EXPECT_LE(float(maxY - minY + 1), rect.height) << kept;
}

// The same kind of text drawn by the scene camera's GUI layer: "T" stands upright in the camera's
// output, its bar in the top rows of its screen rectangle (y upwards, the back buffer's bottom row
// first), and its glyph pixels inside that rectangle's rows.
TEST_P(TextMeshGLTest, TheGUILayerDrawsAGUITextUpright)
{
    ASSERT_FALSE(HasFatalFailure());
    auto* font = dynamic_cast<Font*>(m_Scene->At(10102));
    ASSERT_NE(font, nullptr);
    dynamic_cast<GameObject*>(m_Scene->At(440))->Deactivate();
    Camera* camera = nullptr;
    for (const auto& [pathID, object] : m_Scene->Objects())
        if (object != nullptr && object->GetClassID() == Camera::kClassID)
            camera = static_cast<Camera*>(object);
    ASSERT_NE(camera, nullptr);
    if (GetGUIElementRegistry() == nullptr)
        GUILayer::InitializeClass();
    auto* layer = static_cast<GUILayer*>(Add(*camera->GetGameObjectPtr(), GUILayer::kClassID));
    ASSERT_NE(layer, nullptr);
    GameObject& go = MakeGameObject("GUI Text", Vector3f(0.5f, 0.5f, 0.0f), Quaternionf(0, 0, 0, 1));
    auto* gui = static_cast<TextRenderingPrivate::GUIText*>(Add(go, TextRenderingPrivate::GUIText::kClassID));
    ASSERT_NE(gui, nullptr);
    gui->m_Text = "T";
    gui->m_Font = PPtr<Font>(font->GetInstanceID());
    gui->m_FontSize = 24;
    UpdateAllRenderers();
    m_Device->BeginFrame();
    GetRenderManager().RenderCameras();
    m_Device->EndFrame();
    std::vector<uint8_t> frame = m_Context->ReadBackBuffer();
    for (size_t i = 3; i < frame.size(); i += 4)
        frame[i] = 255;
    const std::string kept = KeepFrame(frame);
    const Rectf rect = gui->GetScreenRect();
    std::vector<int> rowCounts(kTextGLHeight, 0);
    int minY = kTextGLHeight, maxY = -1;
    for (int y = 0; y < kTextGLHeight; ++y)
        for (int x = 0; x < kTextGLWidth; ++x)
        {
            const size_t i = (size_t(y) * kTextGLWidth + size_t(x)) * 4;
            if (frame[i] > 150 && frame[i + 1] > 150 && frame[i + 2] > 150)
            {
                ++rowCounts[size_t(y)];
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    ASSERT_GE(maxY, minY) << kept;
    const int widest = int(std::max_element(rowCounts.begin(), rowCounts.end()) - rowCounts.begin());
    // the bar is the widest row, above the stem's middle
    EXPECT_GT(widest, (minY + maxY) / 2) << kept;
    EXPECT_GE(float(minY), rect.y - 1.0f) << kept;
    EXPECT_LE(float(maxY), rect.y + rect.height + 1.0f) << kept;
}

INSTANTIATE_TEST_SUITE_P(Apis, TextMeshGLTest, ::testing::Values(2, 3));
} // namespace
