// The controls drawn on the OpenGL ES devices (Mesa), a 320 x 480 overlay canvas with the
// project's "UI/Default" shader: a slider's red fill over its grey track, a scroll view dragged by
// recorded touches through the touch module and the graphic raycaster, and a toggle's check mark
// fading out in real time.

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
#include "ScriptApi/CameraInternalCalls.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/UiLibrary/EventSystems/TouchInputModule.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"
#include "ScriptApi/UiLibrary/UI/Toggle.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace ControlsGLCases
{
namespace fs = std::filesystem;
using namespace UiEventTest;
using OrvexEngine::UI::Image;
using OrvexEngine::UI::ImageFillMethod;
using OrvexEngine::UI::ImageType;
using OrvexEngine::UI::Slider;
using OrvexEngine::UI::Toggle;

// One size serves the screen, the GL context, the window rect and the viewport, so a canvas unit,
// a touch point and a framebuffer pixel coincide. Changing just one of those uses would shift the
// positions the tests press and read.
constexpr int kWidth = 320;
constexpr int kHeight = 480;

fs::path ControlsGLTestRoot()
{
    // The first parent_path drops the file name, the next three climb out of tests, UiLibrary and
    // ScriptApi. Moving this source to another depth needs a different number of steps.
    return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

std::string ReadControlsGLTestFile(const fs::path& path)
{
    // A file that cannot be opened gives an empty string and no error here. SetUp turns that into
    // a failure when it asserts that the shader source is not empty.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

using Pixel = std::array<int, 3>;

// Runs each test once per GL ES version, the integer parameter. SetUp builds the context, device,
// shader and an empty overlay canvas; a test hangs images on that canvas with MakeImage, calls
// Draw, and reads single pixels back with At. Objects made through Made and Track are destroyed by
// TearDown, so a test frees nothing itself.
class ControlsGLTest : public UiFrameTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        UiFrameTest::SetUp();
        // The main view's 320 x 480 points on a 320 x 480 pixel screen.
        SetScreenSize(kWidth, kHeight);
        m_Context = std::make_unique<GLESTestContext>(GetParam(), kWidth, kHeight);
        // Skipping returns from SetUp at once, yet gtest still runs TearDown. The device, shader
        // and mapper are then still null, which is why TearDown tests each pointer before it
        // deletes anything.
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
        // The scheduler belongs to the process and may already be there. The flag records that
        // this fixture made it, so TearDown destroys only its own.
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
        // A local static is initialized on the first pass only, so the screen calls are registered
        // for the first test that gets here, while the registrations above run again in every
        // SetUp.
        static const bool s_Screen = []
        {
            RegisterScreenInternalCalls(); // once: its slots are bound for the process
            return true;
        }();
        (void)s_Screen;

        // The default UI material comes from the script mapper's "UI/Default".
        const std::string source = ReadControlsGLTestFile(ControlsGLTestRoot() / "PlayerData" / "Sources" /
                                                          "Shaders" / "UI-Default.shader");
        ASSERT_FALSE(source.empty());
        m_Shader =
            static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Shader->Reset();
        m_Shader->SetScriptText(source.c_str());
        ASSERT_TRUE(m_Shader->IsSupported());
        // The old mapper has to be read before the slot is overwritten, since TearDown puts it
        // back. If an assertion above ends SetUp early, m_Mapper stays null and TearDown leaves
        // the slot alone.
        m_PreviousMapper = ManagerPtrByIndex(kManagerIndexScriptMapper);
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrByIndex(kManagerIndexScriptMapper, m_Mapper);
        // The mapper refers to the shader by instance id. The shader remains the fixture's to
        // destroy, and TearDown does so after the mapper is gone.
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
        // Walks backwards so that children and components go before the objects they were put on.
        // The list holds ids, not pointers: an object that has already gone is simply not found
        // and is passed over, where a stored pointer would dangle.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_Made.clear();
        // Teardown runs from user to used: first the default material, then the mapper it was
        // found through, then the shader. A material kept for the next test would still refer to
        // this test's shader.
        if (Material* material = UI::GetDefaultCanvasMaterial(); material != nullptr && m_Mapper != nullptr)
            DestroySingleObject(material);
        if (m_Mapper != nullptr)
        {
            // The slot gets its former mapper back before this one is destroyed, so the manager
            // table at no point holds a deleted object.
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
            // The device was created on the context and may need it to release GL objects, so it
            // is deleted while the context still exists. The process-wide device state is reset in
            // between, ready for the next parameter's device.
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
    // Puts the object on TearDown's list and returns it with its type kept, so the call can wrap
    // the expression that creates the object.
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
        // A fatal ASSERT needs a function returning void, so the helpers that return a pointer
        // check with EXPECT and carry on.
        EXPECT_TRUE(texture->InitTexture(w, h, kTexFormatRGBA32, 0, 1, 0));
        // The count is w * h whatever the vector's length, so the caller must supply at least that
        // many pixels. WhiteSprite passes 16 for its 4 x 4 texture.
        texture->SetPixels32(0, pixels.data(), w * h);
        texture->Apply(false, false);
        return texture;
    }

    // A sprite over the whole texture at 100 pixels per unit (the canvas's reference), borders in
    // pixels (left, bottom, right, top).
    OrvexEngine::Sprite* MakeSprite(::Texture2D* texture, Vector4f border)
    {
        auto* sprite = Track(static_cast<::Sprite*>(
            Object::Produce(::Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
        sprite->Reset();
        const Rectf rect(0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
        EXPECT_TRUE(
            sprite->Initialize(texture, rect, Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshFullRect, border));
        return static_cast<OrvexEngine::Sprite*>(ScriptingWrapperFor(sprite));
    }

    // White leaves an image's own colour unchanged when the two are multiplied, so a test can
    // compare the drawn pixel directly with the colour it set. Each call makes a new texture and
    // sprite.
    OrvexEngine::Sprite* WhiteSprite()
    {
        return MakeSprite(MakeTexture(4, 4, std::vector<ColorRGBA32>(16, ColorRGBA32(255, 255, 255, 255))),
                          Vector4f(0, 0, 0, 0));
    }

    // An image under the canvas: its rect in screen pixels (x, y from the bottom left, w, h).
    Image* MakeImage(const char* name, float x, float y, float w, float h, OrvexEngine::Sprite* sprite,
                     ::GameObject** object = nullptr, ::GameObject* parent = nullptr)
    {
        ::GameObject& made = Made(name, parent != nullptr ? parent : m_Canvas, "CanvasRenderer");
        auto& rect = static_cast<::RectTransform&>(made.GetTransform());
        // With both anchors and the pivot at zero, the anchored position is the offset between the
        // parent's and the image's lower left corners, and the size delta is the plain size. A
        // check mark at (10, 10) of size 20 in a box at (100, 100) covers 110 to 130, so its
        // centre is (120, 120).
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
        // Rebuilds the graphics first, so that colours, values and positions changed since the
        // last draw reach the canvas before it is drawn.
        OrvexEngine::Canvas::ForceUpdateCanvases();
        auto* canvas = static_cast<UI::Canvas*>(m_Canvas->QueryComponentByClassID(UI::Canvas::kClassID));
        canvas->UpdateCanvasRect(false);
        m_Device->BeginFrame();
        m_Device->SetViewport(std::array<int32_t, 4>{0, 0, kWidth, kHeight}.data());
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // Tests draw more than once, so colour, depth and stencil are all cleared; a pixel read
        // afterwards comes from this draw alone. The black here is what kClear expects.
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

    // Checks each channel separately and without stopping, so a mismatch reports all the channels
    // that are off. The tolerance of 6 out of 255 leaves room for rounding and blending.
    static void ExpectNear(const Pixel& got, const Pixel& want, const std::string& what, int tolerance = 6)
    {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - want[c]), tolerance)
                << what << " channel " << c << ": " << got[c] << " for " << want[c];
    }

    // Touches at screen pixels (bottom-left origin): the main view's points are the pixels, from
    // the top.
    void Press(int x, int y) { Began(0, float(x), float(kHeight - y)); }
    // Uses the same touch id, 0, as Press, so the two form one gesture. MoveTo(160, 300) records a
    // point 480 - 300 = 180 from the top.
    void MoveTo(int x, int y) { Moved(0, float(x), float(kHeight - y)); }
    template <typename T> T* AddTo(::GameObject& object)
    {
        ::MonoBehaviour& native = m_Ui->World().AddBehaviour(object, Managed::ClassOf<T>(), "", true);
        return static_cast<T*>(ScriptingWrapperFor(&native));
    }

    std::unique_ptr<GLESTestContext> m_Context;
    // Owned although it is a raw pointer: TearDown deletes it by hand, because it has to go before
    // m_Context.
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
constexpr OrvexEngine::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr OrvexEngine::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
constexpr OrvexEngine::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr OrvexEngine::Color kBlue{0.2f, 0.3f, 0.8f, 1.0f};
// Adding 0.5 before the cast rounds to the nearest integer: 0.5 * 255 = 127.5 becomes 128 for
// kGrey, where a bare cast would give 127.
Pixel PixelOf(const OrvexEngine::Color& c, float tint = 1.0f)
{
    return {int(c.r * tint * 255.0f + 0.5f), int(c.g * tint * 255.0f + 0.5f),
            int(c.b * tint * 255.0f + 0.5f)};
}

TEST_P(ControlsGLTest, ASliderAtAQuarterShowsItsFillThenItsTrack)
{
    // A 200-pixel grey track at (40, 100) with a red fill that the slider stretches to its value.
    ::GameObject* sliderObject = nullptr;
    Image* track = MakeImage("Slider", 40, 100, 200, 20, WhiteSprite(), &sliderObject);
    track->set_color(kGrey);
    ::GameObject* fillObject = nullptr;
    // The fill's position and size delta are zero, so its rect is exactly what its anchors span,
    // and the slider sets those. At 0.25 of a 200-pixel track it covers 50 pixels: x 25 lies on
    // the fill and x 75 on the bare track.
    Image* fill = MakeImage("Fill", 0, 0, 0, 0, WhiteSprite(), &fillObject, sliderObject);
    fill->set_color(kRed);
    auto* slider = AddTo<Slider>(*sliderObject);
    slider->set_fillRect(
        static_cast<OrvexEngine::RectTransform*>(ScriptingWrapperFor(&fillObject->GetTransform())));
    slider->set_value(0.25f);
    Draw();
    ExpectNear(At(40 + 25, 110), PixelOf(kRed), "the fill at x 25");
    ExpectNear(At(40 + 75, 110), PixelOf(kGrey), "the track at x 75");
    ExpectNear(At(30, 110), kClear, "left of the slider");
}

TEST_P(ControlsGLTest, ADragMovesAnUnrestrictedScrollViewsContentWithThePointer)
{
    // A blue 200 x 200 view at (60, 200) holding a green 50 x 50 content at its lower left.
    ::GameObject* viewObject = nullptr;
    Image* view = MakeImage("View", 60, 200, 200, 200, WhiteSprite(), &viewObject);
    view->set_color(kBlue);
    ::GameObject* contentObject = nullptr;
    Image* content = MakeImage("Content", 0, 0, 50, 50, WhiteSprite(), &contentObject, viewObject);
    content->set_color(kGreen);
    auto* scroll = AddTo<OrvexEngine::UI::ScrollRect>(*viewObject);
    scroll->set_content(
        static_cast<OrvexEngine::RectTransform*>(ScriptingWrapperFor(&contentObject->GetTransform())));
    // The content is smaller than the view, and the other movement types would hold it or draw it
    // back inside its bounds. Unrestricted lets it stay where the pointer leaves it.
    scroll->set_movementType(OrvexEngine::UI::ScrollRect::MovementType::Unrestricted);
    m_Ui->Add<OrvexEngine::UI::GraphicRaycaster>(*m_Canvas);
    Frame(0.02);
    Draw();
    ExpectNear(At(85, 225), PixelOf(kGreen), "the content before the drag");
    ExpectNear(At(185, 225), PixelOf(kBlue), "the view 100 pixels over");

    // This point is inside the view but clear of the content, which covers 60 to 110 by 200 to
    // 250. The drag thus starts on the view itself.
    Press(150, 300);
    Frame(0.02);
    MoveTo(160, 300); // past the drag threshold: the drag starts here
    Frame(0.02);
    // The distance counts from 160, where the drag began, and not from the press at 150. The
    // content moves 260 - 160 = 100 pixels, taking its centre from x 85 to x 185.
    MoveTo(260, 300);
    Frame(0.02);
    Draw();
    ExpectNear(At(185, 225), PixelOf(kGreen), "the content 100 pixels over");
    ExpectNear(At(85, 225), PixelOf(kBlue), "where it was");
    Ended(0);
    Frame(0.02);
}

TEST_P(ControlsGLTest, AToggleSwitchedOffShowsNoCheckMarkATenthOfASecondLater)
{
    ::GameObject* toggleObject = nullptr;
    Image* box = MakeImage("Toggle", 100, 100, 40, 40, WhiteSprite(), &toggleObject);
    box->set_color(kGrey);
    ::GameObject* checkObject = nullptr;
    Image* check = MakeImage("Check", 10, 10, 20, 20, WhiteSprite(), &checkObject, toggleObject);
    check->set_color(kGreen);
    auto* toggle = AddTo<Toggle>(*toggleObject);
    toggle->graphic = check;
    toggle->set_isOn(true);
    Frame(0.02);
    Draw();
    ExpectNear(At(120, 120), PixelOf(kGreen), "the check mark while on");
    toggle->set_isOn(false);
    // After 0.04 s of a 0.1 s fade about 0.6 of the mark is left, which puts green near 0.6 * 255
    // + 0.4 * 128 = 204. The check below asks for more than 148, so a mark that vanished at once
    // would fail.
    Frame(0.04);
    Draw();
    const Pixel halfway = At(120, 120);
    EXPECT_GT(halfway[1], PixelOf(kGrey)[1] + 20) << "still fading after 0.04 s";
    // Two more frames bring the total to 0.12 s, just past the end of the fade.
    Frame(0.04);
    Frame(0.04);
    Draw();
    ExpectNear(At(120, 120), PixelOf(kGrey), "no check mark after 0.1 s");
}

// The values are the GL ES versions handed to the test context. A version the machine has no
// context for is skipped, not failed.
INSTANTIATE_TEST_SUITE_P(Api, ControlsGLTest, ::testing::Values(2, 3));
} // namespace ControlsGLCases
