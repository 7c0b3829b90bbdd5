// The input field drawn on the OpenGL ES devices (Mesa), 160 x 160, through an overlay canvas:
// a focused field holding "Orvex" in the builder's sample font with everything selected shows the
// selection colour blended behind the text; after End a caret one unit wide stands at the text's
// end in the text colour; emptied, it shows its placeholder. Pixels are read with the origin at
// the bottom left; the overlay's origin is the screen's centre.

#include "ScriptApi/UiLibrary/tests/UiOverlayGLTestSupport.h"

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
#include "Runtime/IMGUI/EventInternalCalls.h"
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
#include <memory>
#include <string>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Vector2;
using OrvexEngine::UI::InputField;
using OrvexEngine::UI::RawImage;

// The field edits in place: this program answers the platform as the Linux player.
int32_t LinuxPlatform()
{
    return 13;
}

class InputFieldGLTest : public UiOverlayGLTestSupport::UiOverlayGLTest
{
};

TEST_P(InputFieldGLTest, SelectionCaretAndPlaceholderShowBehindAndInPlaceOfTheText)
{
    RegisterTextGeneratorInternalCalls();
    RegisterGUIScriptInternalCalls();
    RegisterEventInternalCalls();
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
    SampleFont sample;
    LoadSampleFont(sample);
    ASSERT_NE(sample.material, nullptr);
    ::Font* font = sample.font;
    OrvexEngine::Material* material = sample.material;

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
    DestroySingleObject(sample.shader);
    SetManagerPtrByIndex(kManagerIndexInputManager, previousInput);
    SetManagerPtrByIndex(kManagerIndexTimeManager, previousTime);
    DestroySingleObject(time);
    platform->Exchange(realPlatform);
}

INSTANTIATE_TEST_SUITE_P(Api, InputFieldGLTest, ::testing::Values(2, 3));
} // namespace
