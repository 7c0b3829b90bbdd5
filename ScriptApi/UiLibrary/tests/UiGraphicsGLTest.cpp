// UI graphics drawn on the OpenGL ES devices (Mesa), a 160 x 240 overlay canvas with the project's
// "UI/Default" shader: a sliced image whose sprite has nine differently coloured regions, a
// Radial360 image filled to a quarter, and a button tapped through the touch table and the touch
// module, then submitted (its pressed tint, then its normal colour once the fade time passed in
// unscaled time); the whole screen against a golden image (each channel within 6). A second root
// overlay canvas, sorted after the first, draws over it.
//
// ORVEX_UPDATE_GOLDEN_IMAGES=1 in the environment writes the frame as the new golden image (look
// at it before committing it).

#include "ScriptApi/UiLibrary/tests/UiFrameTestSupport.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Sprite.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/ScriptMapper.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasDrawing.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "Runtime/TextAndCanvas/UIMaterials.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/UiLibrary/EventSystems/TouchInputModule.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace UiEventTest;
using OrvexEngine::UI::Button;
using OrvexEngine::UI::Image;
using OrvexEngine::UI::ImageFillMethod;
using OrvexEngine::UI::ImageType;

constexpr int kWidth = 160;
constexpr int kHeight = 240;

fs::path UiGLTestRoot()
{
    return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

std::string ReadUiGLTestFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using Pixel = std::array<int, 3>;

// The click's listener: logs the line the sample's button logs.
struct ClickLogger : Managed::ObjectHeader
{
    void Clicked() { OrvexEngine::Debug::Log(Managed::StringNew("Button clicked")); }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ClickLogger>(RecordingScripts::kRecordingImage, "", "UiClickLogger")
            .Method<&ClickLogger::Clicked>("Clicked")
            .Done();
    }
};

// The sliced sprite's nine regions, bottom row first, as the texture stores them.
const ColorRGBA32 kRegions[9] = {
    {255, 0, 0, 255},   {0, 255, 0, 255},     {0, 0, 255, 255},     // bottom: left corner, edge, right corner
    {255, 255, 0, 255}, {255, 255, 255, 255}, {0, 255, 255, 255},   // middle: left edge, centre, right edge
    {255, 0, 255, 255}, {255, 128, 0, 255},   {128, 0, 255, 255}};  // top
constexpr int kRegionSize = 8;

class UiGraphicsGLTest : public UiFrameTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        UiFrameTest::SetUp();
        // The main view's 320 x 480 points on a 160 x 240 pixel screen.
        SetScreenSize(kWidth, kHeight);
        m_Context = std::make_unique<GLESTestContext>(GetParam(), kWidth, kHeight);
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
        if (!JobSchedulerExists())
        {
            CreateJobScheduler(0);
            m_MadeJobScheduler = true;
        }
        GetRenderManager().Reset();
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kWidth), float(kHeight)));
        RegisterUIInternalCalls();
        RegisterSpriteInternalCalls();
        RegisterTextureInternalCalls();
        RegisterTexturePixelInternalCalls();
        RegisterCameraInternalCalls();
        static const bool s_Screen = [] {
            RegisterScreenInternalCalls(); // once: its slots are bound for the process
            return true;
        }();
        (void)s_Screen;
        Managed::ClassOf<ClickLogger>();

        // The default UI material comes from the script mapper's "UI/Default".
        const std::string source =
            ReadUiGLTestFile(UiGLTestRoot() / "PlayerData" / "Sources" / "Shaders" / "UI-Default.shader");
        ASSERT_FALSE(source.empty());
        m_Shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Shader->Reset();
        m_Shader->SetScriptText(source.c_str());
        ASSERT_TRUE(m_Shader->IsSupported());
        m_PreviousMapper = ManagerPtrByIndex(kManagerIndexScriptMapper);
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
        m_Mapper->AddShader(PPtr<Shader>(m_Shader->GetInstanceID()), "UI/Default");

        ::GameObject& host = m_Ui->Native("EventSystem");
        m_System = m_Ui->Add<EventSystem>(host);
        m_Ui->Add<OrvexEngine::EventSystems::TouchInputModule>(host);
        // An overlay canvas, its mode set before it joins the object, as a load does.
        m_Canvas = &Made("Canvas", nullptr, nullptr);
        auto* canvas = Track(static_cast<UI::Canvas*>(
            Object::Produce(UI::Canvas::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        canvas->Reset();
        canvas->m_RenderMode = UI::ScreenSpaceOverlay;
        m_Canvas->AddComponentEntry(*canvas);
        Frame(0.02);
    }

    void TearDown() override
    {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_Made.clear();
        if (Material* material = UI::GetDefaultCanvasMaterial(); material != nullptr && m_Mapper != nullptr)
            DestroySingleObject(material);
        if (m_Mapper != nullptr)
        {
            SetManagerPtrByIndex(kManagerIndexScriptMapper, m_PreviousMapper);
            DestroySingleObject(m_Mapper);
        }
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        GetRenderManager().Reset();
        if (m_MadeJobScheduler)
            DestroyJobScheduler();
        if (m_Device != nullptr)
        {
            delete m_Device;
            ResetGLESDeviceProcessState();
        }
        m_Context.reset();
        UiFrameTest::TearDown();
    }

    ::GameObject& Made(const char* name, ::GameObject* parent, const char* component)
    {
        ::GameObject* made = CreateGameObject(name, 1, 0, "RectTransform", component, nullptr);
        m_Made.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->GetTransform().SetParent(&parent->GetTransform());
        return *made;
    }
    template <typename T> T* Track(T* object)
    {
        m_Made.push_back(object->GetInstanceID());
        return object;
    }

    // A texture of w x h pixels, bottom row first, uploaded.
    ::Texture2D* MakeTexture(int w, int h, const std::vector<ColorRGBA32>& pixels)
    {
        auto* texture = Track(static_cast<::Texture2D*>(
            Object::Produce(::Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        texture->Reset();
        EXPECT_TRUE(texture->InitTexture(w, h, kTexFormatRGBA32, 0, 1, 0));
        texture->SetPixels32(0, pixels.data(), w * h);
        texture->Apply(false, false);
        return texture;
    }

    // A sprite over the whole texture at 100 pixels per unit (the canvas's reference), borders in
    // pixels (left, bottom, right, top).
    OrvexEngine::Sprite* MakeSprite(::Texture2D* texture, Vector4f border)
    {
        auto* sprite =
            Track(static_cast<::Sprite*>(Object::Produce(::Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        sprite->Reset();
        const Rectf rect(0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
        EXPECT_TRUE(sprite->Initialize(texture, rect, Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshFullRect, border));
        return static_cast<OrvexEngine::Sprite*>(ScriptingWrapperFor(sprite));
    }

    OrvexEngine::Sprite* WhiteSprite()
    {
        return MakeSprite(MakeTexture(4, 4, std::vector<ColorRGBA32>(16, ColorRGBA32(255, 255, 255, 255))),
                          Vector4f(0, 0, 0, 0));
    }

    // The nine-region sprite: 24 x 24, borders of 8.
    OrvexEngine::Sprite* NineRegionSprite()
    {
        const int size = 3 * kRegionSize;
        std::vector<ColorRGBA32> pixels(size_t(size * size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                pixels[size_t(y * size + x)] = kRegions[(y / kRegionSize) * 3 + x / kRegionSize];
        return MakeSprite(MakeTexture(size, size, pixels),
                          Vector4f(float(kRegionSize), float(kRegionSize), float(kRegionSize), float(kRegionSize)));
    }

    // An image under the canvas: its rect in screen pixels (x, y from the bottom left, w, h).
    Image* MakeImage(const char* name, float x, float y, float w, float h, OrvexEngine::Sprite* sprite,
                     ::GameObject** object = nullptr, ::GameObject* canvas = nullptr)
    {
        ::GameObject& made = Made(name, canvas != nullptr ? canvas : m_Canvas, "CanvasRenderer");
        auto& rect = static_cast<::RectTransform&>(made.GetTransform());
        rect.SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect.SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect.SetPivot(Vector2f(0.0f, 0.0f));
        rect.SetSizeDelta(Vector2f(w, h));
        rect.SetAnchoredPosition(Vector2f(x, y));
        ::MonoBehaviour& native = m_Ui->World().AddBehaviour(made, Managed::ClassOf<Image>(), "", true);
        auto* image = static_cast<Image*>(ScriptingWrapperFor(&native));
        image->set_sprite(sprite);
        if (object != nullptr)
            *object = &made;
        return image;
    }

    // The canvas update, then the overlay drawn over a black clear.
    void Draw()
    {
        OrvexEngine::Canvas::ForceUpdateCanvases();
        auto* canvas = static_cast<UI::Canvas*>(m_Canvas->QueryComponentByClassID(UI::Canvas::kClassID));
        canvas->UpdateCanvasRect(false);
        m_Device->BeginFrame();
        m_Device->SetViewport(std::array<int32_t, 4>{0, 0, kWidth, kHeight}.data());
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
        UI::DrawOverlayCanvases();
        m_Device->EndFrame();
    }

    // Bottom-left origin, as the viewport.
    Pixel At(int x, int y) const
    {
        const std::array<uint8_t, 4> p = m_Context->ReadBackBufferPixel(x, y);
        return {p[0], p[1], p[2]};
    }

    static void ExpectNear(const Pixel& got, const Pixel& want, const std::string& what, int tolerance = 6)
    {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - want[c]), tolerance)
                << what << " channel " << c << ": " << got[c] << " for " << want[c];
    }

    // A tap at a screen pixel (bottom-left origin): the main view's points are twice the pixels,
    // from the top.
    void Tap(int x, int y)
    {
        Began(0, float(x) * 2.0f, float(kHeight - y) * 2.0f);
        Frame(0.02);
        Ended(0);
        Frame(0.02);
    }

    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
    bool m_MadeJobScheduler = false;
    Shader* m_Shader = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    ::Object* m_PreviousMapper = nullptr;
    EventSystem* m_System = nullptr;
    ::GameObject* m_Canvas = nullptr;
    std::vector<int32_t> m_Made;
};

const Pixel kClear = {0, 0, 0};
constexpr OrvexEngine::Color kFillColor{0.2f, 0.4f, 1.0f, 1.0f};
constexpr OrvexEngine::Color kButtonColor{1.0f, 0.8f, 0.2f, 1.0f};

Pixel PixelOf(const ColorRGBA32& c)
{
    return {c.r, c.g, c.b};
}
Pixel PixelOf(const OrvexEngine::Color& c, float tint = 1.0f)
{
    return {int(c.r * tint * 255.0f + 0.5f), int(c.g * tint * 255.0f + 0.5f), int(c.b * tint * 255.0f + 0.5f)};
}

TEST_P(UiGraphicsGLTest, ImagesButtonAndTheWholeScreen)
{
    // The sliced image: screen pixels (32..128, 132..228), corners and edges 8 wide.
    Image* sliced = MakeImage("Sliced", 32, 132, 96, 96, NineRegionSprite());
    sliced->set_type(ImageType::Sliced);
    // A quarter of a Radial360 fill from the bottom, clockwise: pixels (16..80, 48..112).
    Image* radial = MakeImage("Radial", 16, 48, 64, 64, WhiteSprite());
    radial->set_color(kFillColor);
    radial->set_type(ImageType::Filled);
    radial->set_fillMethod(ImageFillMethod::Radial360);
    radial->set_fillAmount(0.25f);
    // The button: pixels (96..144, 64..96).
    ::GameObject* buttonObject = nullptr;
    Image* buttonImage = MakeImage("Button", 96, 64, 48, 32, WhiteSprite(), &buttonObject);
    buttonImage->set_color(kButtonColor);
    ::MonoBehaviour& native = m_Ui->World().AddBehaviour(*buttonObject, Managed::ClassOf<Button>(), "", true);
    auto* button = static_cast<Button*>(ScriptingWrapperFor(&native));
    auto* logger = static_cast<ClickLogger*>(Managed::ObjectNewConstructed(Managed::ClassOf<ClickLogger>()));
    button->m_OnClick->AddCall(OrvexEngine::Events::InvokableCall::New(
        logger, OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<ClickLogger>(), "Clicked")));
    m_Ui->Add<OrvexEngine::UI::GraphicRaycaster>(*m_Canvas);

    Draw();
    // Each region's middle: the corners keep their 8 pixels, edges and centre stretch.
    const int columns[3] = {36, 80, 124};
    const int rows[3] = {136, 180, 224};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            ExpectNear(At(columns[column], rows[row]), PixelOf(kRegions[row * 3 + column]),
                       "sliced region " + std::to_string(row * 3 + column));
    ExpectNear(At(30, 180), kClear, "left of the sliced image");
    // The filled quadrant (bottom left, clockwise from the bottom) and the three empty ones.
    ExpectNear(At(32, 64), PixelOf(kFillColor), "filled quadrant");
    ExpectNear(At(32, 96), kClear, "top left quadrant");
    ExpectNear(At(64, 96), kClear, "top right quadrant");
    ExpectNear(At(64, 64), kClear, "bottom right quadrant");
    ExpectNear(At(120, 80), PixelOf(kButtonColor), "button, normal");

    {
        RecordingScripts::LogCapture log;
        Tap(120, 80);
        const std::vector<std::string> said = RecordingScripts::LogCapture::Messages(kLogTypeLog);
        EXPECT_EQ(std::count(said.begin(), said.end(), std::string("Button clicked")), 1);
    }
    // The tap left the button selected, so highlighted: taking the selection away shows it normal
    // again. Let the transitions settle before the submit.
    m_System->SetSelectedGameObject(nullptr);
    for (int i = 0; i < 10; ++i)
        Frame(0.02);

    // Submitted with the time scale at 0: the flash counts unscaled time. Frames of 0.04 s: the
    // pressed tint is complete once 0.1 s passed, the flash's end starts the fade back.
    m_Time->SetTimeScale(0.0f);
    {
        RecordingScripts::LogCapture log;
        ExecuteEvents::Execute<ISubmitHandler>(UiWorld::Wrap(*buttonObject),
                                               static_cast<BaseEventData*>(Managed::ObjectNew(
                                                   Managed::ClassOf<BaseEventData>())),
                                               ExecuteEvents::get_submitHandler());
        EXPECT_EQ(RecordingScripts::LogCapture::Messages(kLogTypeLog), (std::vector<std::string>{"Button clicked"}));
    }
    Frame(0.04);
    Frame(0.04);
    Draw();
    ExpectNear(At(120, 80), PixelOf(kButtonColor, 200.0f / 255.0f), "button, pressed", 2);
    for (int i = 0; i < 5; ++i)
        Frame(0.04);
    Draw();
    ExpectNear(At(120, 80), PixelOf(kButtonColor), "button, normal again", 2);

    std::vector<uint8_t> frame = m_Context->ReadBackBuffer();
    for (size_t i = 3; i < frame.size(); i += 4)
        frame[i] = 255;
    const fs::path golden = UiGLTestRoot() / "ScriptApi" / "UiLibrary" / "tests" / "data" / "UiGraphics160x240.png";
    const char* update = std::getenv("ORVEX_UPDATE_GOLDEN_IMAGES");
    if (update != nullptr && std::string(update) == "1" && GetParam() == 3)
    {
        fs::create_directories(golden.parent_path());
        const ImageReference image(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, frame.data());
        ASSERT_TRUE(WriteImageAsPNGFile(image, golden.string()));
    }
    const std::string bytes = ReadUiGLTestFile(golden);
    ASSERT_FALSE(bytes.empty()) << golden;
    auto* expected =
        static_cast<::Texture2D*>(Object::Produce(::Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    expected->Reset();
    const bool loaded =
        expected->LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, false);
    std::vector<ColorRGBA32> pixels(size_t(kWidth) * kHeight);
    const bool read = loaded && expected->GetDataWidth() == kWidth && expected->GetDataHeight() == kHeight &&
                      expected->GetPixels32(0, pixels.data(), int(pixels.size()));
    DestroySingleObject(expected);
    ASSERT_TRUE(read) << "the golden image did not load as a 160 x 240 image";
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const uint8_t want[3] = {pixels[i].r, pixels[i].g, pixels[i].b};
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(frame[i * 4 + size_t(c)]) - int(want[c])) > 6 && differing++ < 10)
                ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << ") channel " << c << ": "
                              << int(frame[i * 4 + size_t(c)]) << " against " << int(want[c]);
    }
    EXPECT_EQ(differing, 0);
}

// A second root overlay canvas, sorted after the first, draws its image over the first one's; each
// canvas draws where the other has nothing.
TEST_P(UiGraphicsGLTest, ASecondOverlayCanvasDrawsOverTheFirst)
{
    ::GameObject& second = Made("Second Canvas", nullptr, nullptr);
    auto* canvas = Track(static_cast<UI::Canvas*>(
        Object::Produce(UI::Canvas::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
    canvas->Reset();
    canvas->m_RenderMode = UI::ScreenSpaceOverlay;
    canvas->m_SortingOrder = 101;
    second.AddComponentEntry(*canvas);
    Frame(0.02);
    Image* below = MakeImage("Below", 16, 16, 96, 96, WhiteSprite());
    below->set_color(kFillColor);
    Image* above = MakeImage("Above", 64, 64, 80, 80, WhiteSprite(), nullptr, &second);
    above->set_color(kButtonColor);

    OrvexEngine::Canvas::ForceUpdateCanvases();
    canvas->UpdateCanvasRect(false);
    Draw();
    ExpectNear(At(32, 32), PixelOf(kFillColor), "the first canvas's image alone");
    ExpectNear(At(128, 128), PixelOf(kButtonColor), "the second canvas's image alone");
    ExpectNear(At(80, 80), PixelOf(kButtonColor), "where the second canvas's image covers the first's");
    ExpectNear(At(150, 16), kClear, "outside both");
}

INSTANTIATE_TEST_SUITE_P(Api, UiGraphicsGLTest, ::testing::Values(2, 3));
} // namespace
