// The input field drawn on the OpenGL ES devices (Mesa), 160 x 160, through an overlay canvas:
// a focused field holding "Orvex" in the builder's sample font with everything selected shows the
// selection colour blended behind the text; after End a caret one unit wide stands at the text's
// end in the text colour; emptied, it shows its placeholder. Pixels are read with the origin at
// the bottom left; the overlay's origin is the screen's centre.

#include "ScriptApi/UiLibrary/tests/UiGraphicTestSupport.h"

#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/TextAndCanvas/CanvasDrawing.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"
#include "ScriptApi/UiLibrary/UI/InputField.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/TimeManager.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/tests/InternalCallTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
namespace fs = std::filesystem;
using OrvexEngine::Color;
using OrvexEngine::Vector2;
using OrvexEngine::UI::InputField;
using OrvexEngine::UI::RawImage;
using UiGraphicTest::GraphicWorld;

constexpr int kSize = 160;

// The field edits in place: this program answers the platform as the Linux player.
int32_t LinuxPlatform()
{
    return 13;
}
using Pixel = std::array<int, 3>;

std::string ReadInputFieldGLTestFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class InputFieldGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam(), kSize, kSize);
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
        GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, float(kSize), float(kSize)));
        m_World = std::make_unique<GraphicWorld>(kSize, kSize, false);

        const fs::path root = ORVEX_UI_TEST_SOURCE_ROOT;
        const std::string source =
            ReadInputFieldGLTestFile(root / "PlayerData" / "Sources" / "Shaders" / "UI-Default.shader");
        ASSERT_FALSE(source.empty());
        m_Shader = CanvasTest::MakeShaderFromText(source);
        ASSERT_TRUE(m_Shader->IsSupported());
        m_Canvas = &m_World->Canvas();
    }

    void TearDown() override
    {
        m_World.reset();
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        m_Shader = nullptr;
        GetRenderManager().Reset();
        if (m_MadeJobScheduler)
            DestroyJobScheduler();
        m_MadeJobScheduler = false;
        GLESContextDeviceTest::TearDown();
    }

    // The canvas update, then the frame as the player draws overlays, on the clear colour.
    void DrawFrame(const float clear[4])
    {
        GraphicWorld::Update();
        m_Device->BeginFrame();
        m_Device->SetViewport(std::array<int32_t, 4>{0, 0, kSize, kSize}.data());
        m_Device->Clear(kGfxClearColor | kGfxClearDepth | kGfxClearStencil, clear, 1.0f, 0);
        UI::DrawOverlayCanvases();
        m_Device->EndFrame();
    }

    Pixel At(int x, int y) const
    {
        const std::array<uint8_t, 4> p = m_Context->ReadBackBufferPixel(x, y);
        return {p[0], p[1], p[2]};
    }

    static void ExpectNear(const Pixel& got, const Pixel& want, const std::string& what)
    {
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(got[c] - want[c]), 2)
                << what << " channel " << c << ": " << got[c] << " for " << want[c];
    }

    std::unique_ptr<GraphicWorld> m_World;
    ::Shader* m_Shader = nullptr;
    ::GameObject* m_Canvas = nullptr;
    bool m_MadeJobScheduler = false;
};

const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

const char* const kSampleFontJson = R"({"file": "fonts", "objects": [
  {"name": "Font Texture", "class": "Texture2D", "pathID": 2,
   "make": {"pixels": "solid", "size": [256, 256], "format": 1, "color": [0, 0, 0, 0]},
   "fields": {"m_Name": "Font Texture"}},
  {"class": "Font", "pathID": 1, "make": {"ttf": "DejaVuSans.ttf"},
   "fields": {"m_Name": "Sample", "m_ConvertCase": -2, "m_FontNames": ["Sample"], "m_FontSize": 16,
              "m_CharacterSpacing": 1, "m_CharacterPadding": 1, "m_Texture": 2}}]})";

TEST_P(InputFieldGLTest, SelectionCaretAndPlaceholderShowBehindAndInPlaceOfTheText)
{
    RegisterTextGeneratorInternalCalls();
    RegisterGUIScriptInternalCalls();
    RegisterInputInternalCalls();
    RegisterTimeInternalCalls();
    RegisterScreenInternalCalls();
    InternalCallSlotBase* platform = nullptr;
    for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
        if (std::strcmp(slot->GetText(), "OrvexEngine.Application::get_platform()") == 0)
            platform = slot;
    ASSERT_NE(nullptr, platform);
    const InternalCallFunction realPlatform =
        platform->Exchange(reinterpret_cast<InternalCallFunction>(&LinuxPlatform));
    // The input method's composition is read from the input manager.
    InputManager input(kMemBaseObject, kCreateObjectDefault);
    ::Object* previousInput = ManagerPtrByIndex(kManagerIndexInputManager);
    SetManagerPtrByIndex(kManagerIndexInputManager, &input);
    auto* time = static_cast<TimeManager*>(
        ::Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    time->Reset();
    ::Object* previousTime = ManagerPtrByIndex(kManagerIndexTimeManager);
    SetManagerPtrByIndex(kManagerIndexTimeManager, time);
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(kSampleFontJson, "fonts.json", DataBuildOptions{}, bytes, error))
        << error;
    LoadedFile fonts(bytes);
    ASSERT_TRUE(fonts.Ok());
    auto* font = dynamic_cast<::Font*>(fonts.At(1));
    ASSERT_NE(font, nullptr);
    font->AfterLoad(1);
    font->RebuildGlyphTexture();
    const fs::path root = ORVEX_UI_TEST_SOURCE_ROOT;
    ::Shader* fontShader = CanvasTest::MakeShaderFromText(
        ReadInputFieldGLTestFile(root / "PlayerData" / "Sources" / "Shaders" / "UI-DefaultFont.shader"));
    ASSERT_TRUE(fontShader->IsSupported());
    OrvexEngine::Material* material = m_World->MaterialOf(fontShader, "Sample Text");
    auto* nativeMaterial = static_cast<::Material*>(material->m_CachedPtr);
    nativeMaterial->SetTexture(FastPropertyName("_MainTex").index, font->GetTexture());
    font->m_DefaultMaterial = PPtr<::Material>(nativeMaterial->GetInstanceID());

    // A 120 x 40 field in the middle (pixels 20..140 across, 60..100 up), its label and placeholder
    // filling it.
    ::GameObject& fieldObject = m_World->Rect("Field", *m_Canvas, 120.0f, 40.0f);
    auto* field = m_World->Add<InputField>(fieldObject, false);
    ::GameObject& labelObject = m_World->Rect("Label", fieldObject, 120.0f, 40.0f);
    auto* label = m_World->Add<OrvexEngine::UI::Text>(labelObject);
    label->set_font(static_cast<OrvexEngine::Font*>(ScriptingWrapperFor(font)));
    OrvexEngine::UI::Graphic::CallSetMaterial(label, material);
    label->set_fontSize(32);
    label->set_alignment(OrvexEngine::TextAnchor::MiddleLeft);
    label->set_color(Color(1.0f, 1.0f, 1.0f, 1.0f));
    ::GameObject& placeholderObject = m_World->Rect("Placeholder", fieldObject, 120.0f, 40.0f);
    auto* placeholder = m_World->Add<RawImage>(placeholderObject);
    OrvexEngine::UI::Graphic::CallSetMaterial(placeholder, m_World->MaterialOf(m_Shader, "Placeholder"));
    placeholder->set_texture(m_World->MakeTexture(2, 2));
    placeholder->set_color(Color(0.0f, 1.0f, 0.0f, 1.0f));
    field->m_TextComponent = label;
    field->m_Placeholder = placeholder;
    field->m_Text = Managed::StringNew("Orvex");
    field->set_selectionColor(Color(0.0f, 0.0f, 1.0f, 0.5f));
    field->set_caretBlinkRate(0.0f);
    const Raised raised = CatchRaise(
        [&]
        {
            field->set_enabled(true);
            field->ActivateInputFieldInternal(); // everything selected
            field->UpdateGeometry();
        });
    ASSERT_FALSE(raised.raised) << raised.className << ": " << raised.message;
    ASSERT_TRUE(field->m_CachedInputRenderer);
    // The caret object draws with the UI shader here (the canvas default needs the player's).
    field->m_CachedInputRenderer->SetMaterial(m_World->MaterialOf(m_Shader, "Caret"),
                                              m_World->MakeTexture(2, 2));
    field->MarkGeometryAsDirty();
    DrawFrame(kBlack);

    // Half-blue highlight over black between the glyphs, white strokes on it.
    OrvexEngine::TextGenerator* shown = label->get_cachedTextGenerator();
    const float endX =
        static_cast<const OrvexEngine::UICharInfo*>(Managed::ListElementAddress(shown->get_characters(), 5))
            ->cursorPos.x;
    const int endPixel = 80 + static_cast<int>(std::lround(endX));
    int blue = 0;
    for (int x = 21; x < endPixel - 1; ++x)
        for (int y = 66; y < 94; ++y)
        {
            const Pixel p = At(x, y);
            blue += p[0] <= 2 && p[1] <= 2 && std::abs(p[2] - 128) <= 2 ? 1 : 0;
        }
    EXPECT_GT(blue, 200);
    ExpectNear(At(endPixel + 10, 80), {0, 0, 0}, "right of the selected text");
    int white = 0;
    for (int x = 21; x < endPixel; ++x)
        white += At(x, 80)[0] > 200 ? 1 : 0;
    EXPECT_GT(white, 3) << "the text draws over the highlight";

    field->MoveTextEnd(false);
    field->UpdateGeometry();
    DrawFrame(kBlack);
    // The caret: one pixel wide at the text's end, 32 high, in the text's white.
    int lit = 0;
    for (int x = endPixel - 3; x <= endPixel + 3; ++x)
        lit += At(x, 80) == Pixel{255, 255, 255} ? 1 : 0;
    EXPECT_GE(lit, 1);
    EXPECT_LE(lit, 2);
    ExpectNear(At(endPixel + 8, 80), {0, 0, 0}, "right of the caret");
    ExpectNear(At(50, 62), {0, 0, 0}, "no highlight left");

    field->set_text(Managed::StringNew(""));
    field->DeactivateInputField();
    DrawFrame(kBlack);
    ExpectNear(At(80, 80), {0, 255, 0}, "the placeholder");

    m_World.reset();
    DestroySingleObject(fontShader);
    SetManagerPtrByIndex(kManagerIndexInputManager, previousInput);
    SetManagerPtrByIndex(kManagerIndexTimeManager, previousTime);
    DestroySingleObject(time);
    platform->Exchange(realPlatform);
}

INSTANTIATE_TEST_SUITE_P(Api, InputFieldGLTest, ::testing::Values(2, 3));
} // namespace
