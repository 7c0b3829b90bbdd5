// A script behaviour's OnGUI on the OpenGL ES device (Mesa): a label, a box, a button, a touch-screen
// text field and a texture drawn to fit, through the scripts' GUI with the default skin, each event
// framed as the engine frames a behaviour's GUI call (layout on, a Layout pass before each other
// event), and a column placed by GUILayout right of them. Probes within 2 of the expected colours.
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/Invoker.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IMGUI/EventInternalCalls.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIInternalCalls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIScriptCalls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"
#include "Runtime/TextAndCanvas/TextRenderingModule.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUI.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUILayout.h"
#include "ScriptApi/GUILayoutOption.h"
#include "ScriptApi/GUISkin.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/GraphicsInternalCalls.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/RenderTextureInternalCalls.h"
#include "ScriptApi/ScriptHelperClasses.h"
#include "ScriptApi/TextureInternalCalls.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace IMGUIControlsGLTesting
{
namespace fs = std::filesystem;
using OrvexEngine::GUI;
using OrvexEngine::GUISkin;
using OrvexEngine::Rect;
using OrvexEngine::Ref;

// The frame size is shared by the GL context, the screen manager, the viewport and the width of
// the laid-out row, so one GUI unit is one pixel and probe positions can be read straight from the
// control rectangles.
constexpr int kControlsFrameWidth = 320;
constexpr int kControlsFrameHeight = 120;
constexpr uint8_t kControlsClearBlue = 64;
constexpr std::array<int, 3> kControlsClear = {0, 0, kControlsClearBlue};
// The inside colours of the built-in skin's "GameSkin/button.png" and "GameSkin/button hover.png".
constexpr std::array<int, 3> kButtonNormal = {112, 112, 112};
constexpr std::array<int, 3> kButtonHover = {150, 150, 150};
constexpr std::array<int, 3> kBoxRed = {200, 30, 30};
constexpr std::array<int, 3> kPictureGreen = {30, 200, 60};

// Where the scene puts its controls.
constexpr Rect kLabelRect{8.0f, 4.0f, 140.0f, 16.0f};
constexpr Rect kBoxRect{8.0f, 24.0f, 50.0f, 40.0f};
constexpr Rect kButtonRect{66.0f, 24.0f, 50.0f, 40.0f};
constexpr Rect kFieldRect{8.0f, 72.0f, 70.0f, 20.0f};
// The 32 x 16 picture scales by 40/32 = 1.25 to 40 x 20 in this square, so it covers y 80 to 100
// and leaves 10 clear rows above and below.
constexpr Rect kPictureRect{96.0f, 70.0f, 40.0f, 40.0f};
// The automatically placed column, right of a 168-pixel space: a 16-high label, a row of two
// 40 x 20 buttons with a flexible space between them, a 20-high text field.
constexpr float kColumnX = 168.0f;
// Serves both as the height given to the column's label and as the top of the button row beneath
// it, so the 20-high buttons span y 16 to 36.
constexpr float kColumnRowY = 16.0f;
constexpr float kColumnButtonWidth = 40.0f;

// Climbs from this source file past its folder and the folder above that to the root, so the tests
// read shaders and resources from the source tree they were compiled in.
fs::path ControlsGLTestRoot()
{
    return fs::path(__FILE__).parent_path().parent_path().parent_path();
}

// A file that cannot be opened gives an empty string rather than an error, so callers have to
// check the result. Binary mode keeps the bytes unchanged.
std::string ReadControlsGLTestFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The scene's script behaviour: its OnGUI draws the five controls every event.
struct ControlsScene : Managed::ObjectHeader
{
    OrvexEngine::GUIContent* m_Field;
    Managed::StringObject* m_Typed;
    Ref<OrvexEngine::Texture> m_Picture;
    int32_t m_Clicks;

    // Runs once per event, Layout passes included, and issues the same controls in the same order
    // each time. Control IDs and layout entries are matched by that order between passes, so a
    // control drawn only for some events would shift those after it.
    void OnGUI()
    {
        using OrvexEngine::FocusType;
        using OrvexEngine::GUIContent;
        using OrvexEngine::GUIUtility;
        using OrvexEngine::ScaleMode;
        GUI::Label(kLabelRect, GUIContent::Temp(Managed::StringNew("Orvex GUI")));
        GUI::Box(kBoxRect, GUIContent::get_none(), GUI::get_skin()->get_box());
        if (GUI::Button(kButtonRect, GUIContent::get_none()))
            ++m_Clicks;
        // Taken unconditionally just before the field, so the ID request keeps its place in the
        // sequence for every event.
        const int32_t id = GUIUtility::GetControlID(FocusType::Keyboard);
        GUI::DoTextField(kFieldRect, id, m_Field, false, -1, GUI::get_skin()->get_textField(), nullptr, u'*');
        GUI::DrawTexture(kPictureRect, m_Picture, ScaleMode::ScaleToFit, true, 0.0f);
        DoColumn();
    }
    // Packs the options into a managed array in the order given, the form the GUILayout calls
    // take. The array is sized from the list, so the index cannot run past its end.
    static OrvexEngine::GUILayout::OptionArray* Options(std::initializer_list<OrvexEngine::GUILayoutOption*> options)
    {
        auto* array = static_cast<OrvexEngine::GUILayout::OptionArray*>(
            Managed::ArrayNew(Managed::ClassOf<OrvexEngine::GUILayoutOption>(), static_cast<int>(options.size())));
        int index = 0;
        for (OrvexEngine::GUILayoutOption* option : options)
            (*array)[index++] = option;
        return array;
    }
    // Each Begin call is closed by its End, innermost first. The outer row is 320 wide and the
    // space takes 168, so the column gets 152, covering x 168 to 320.
    void DoColumn()
    {
        using OrvexEngine::GUILayout;
        GUILayout::BeginHorizontal(Options({GUILayout::Width(float(kControlsFrameWidth))}));
        GUILayout::Space(kColumnX);
        // The column and its row take the room left of the screen.
        GUILayout::BeginVertical(Options({GUILayout::ExpandWidth(true)}));
        GUILayout::Label(Managed::StringNew("Column"), Options({GUILayout::Height(kColumnRowY)}));
        GUILayout::BeginHorizontal(Options({GUILayout::ExpandWidth(true)}));
        // The empty caption leaves the middle of the button bare, so a probe there reads the
        // background texture and not a glyph.
        if (GUILayout::Button(Managed::StringNew(""), Options({GUILayout::Width(kColumnButtonWidth), GUILayout::Height(20)})))
            ++m_Clicks;
        // Takes what the two fixed buttons leave, 152 - 80 = 72 pixels, which puts the buttons at
        // x 168 to 208 and 280 to 320.
        GUILayout::FlexibleSpace();
        if (GUILayout::Button(Managed::StringNew(""), Options({GUILayout::Width(kColumnButtonWidth), GUILayout::Height(20)})))
            ++m_Clicks;
        GUILayout::EndHorizontal();
        // The call returns the text as it stands after the event, so it must be stored back for an
        // edit to survive into the next event.
        m_Typed = GUILayout::TextField(m_Typed, GUI::get_skin()->get_textField(), Options({GUILayout::Height(20)}));
        GUILayout::EndVertical();
        GUILayout::EndHorizontal();
    }
    // Describes the struct to the managed runtime. SetUp finds the method by the name "OnGUI" with
    // no parameters, so the string here and the one there must stay the same.
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<ControlsScene>(RecordingScripts::kRecordingImage, "", "IMGUIControlsScene")
            .Field("m_Field", &ControlsScene::m_Field)
            .Field("m_Typed", &ControlsScene::m_Typed)
            .Field("m_Picture", &ControlsScene::m_Picture)
            .Field("m_Clicks", &ControlsScene::m_Clicks)
            .Method<&ControlsScene::OnGUI>("OnGUI")
            .Done();
    }
};

// Kept in a static because the replacement internal call is a plain function with no way to reach
// the fixture. SetUp fills it and TearDown clears it through the returned reference.
GUISkin*& ControlsDefaultSkin()
{
    static GUISkin* skin = nullptr;
    return skin;
}
// Stands in for the engine's default-skin call and ignores its argument, so any requested skin
// gets the test's one. Its signature must match the slot's, since it is installed through a cast.
ScriptingObjectPtr ControlsDefaultSkinAnswer(int32_t)
{
    return ControlsDefaultSkin();
}

class ControlsGLTestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kControlsFrameWidth; }
    int GetHeight() const override { return kControlsFrameHeight; }
};

// Builds the whole GUI stack for one GLES API version per test parameter: context and device,
// script calls, shaders, resources, GUI state, skin and scene, each resting on those before it.
// Tests then send events or draw frames and probe the pixels.
class IMGUIControlsGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam(), kControlsFrameWidth, kControlsFrameHeight);
        // TearDown still runs after a skip or a failed assertion here, which is why it tests
        // members such as m_SkinSlot and m_Device before using them.
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        ScriptComponentTest::EnsureLoadedManager();
        RegisterScriptApiClasses();
        RegisterObjectInternalCalls();
        RegisterDebugInternalCalls();
        RegisterRectOffsetInternalCalls();
        RegisterGUIStyleInternalCalls();
        RegisterGUIScriptInternalCalls();
        RegisterEventInternalCalls();
        RegisterGUIInternalCalls();
        RegisterGraphicsInternalCalls();
        RegisterTextureInternalCalls();
        RegisterScreenInternalCalls();
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
        CreateTextRenderingModule();

        const fs::path sources = ControlsGLTestRoot() / "PlayerData" / "Sources";
        Shader* blit = MakeShader(sources / "Shaders" / "Internal-GUITextureBlit.shader");
        Shader* blend = MakeShader(sources / "Shaders" / "Internal-GUITextureClip.shader");
        Shader* text = MakeShader(sources / "Shaders" / "Internal-GUITextureClipText.shader");
        // MakeShader returns a value, so it can only record failures with EXPECT. This turns any
        // of them into a stop before the shaders are put to use.
        ASSERT_FALSE(HasFailure());
        SetGUIShadersForTests(blit, blend, text);
        DataBuildOptions options;
        options.sourceFolder = sources.string();
        std::vector<UInt8> bytes;
        std::string error;
        // Builds the default resources in memory from their JSON source, with asset paths resolved
        // against the sources folder, so the test draws with the same button textures as the
        // built-in skin.
        ASSERT_TRUE(BuildSerializedFileFromJson(ReadControlsGLTestFile(sources / "orvex default resources.json"),
                                                "orvex default resources.json", options, bytes, error))
            << error;
        m_Resources = std::make_unique<LoadedFile>(bytes);
        ASSERT_TRUE(m_Resources->Ok());
        // The cast doubles as a check: a missing object or one of another type gives null and
        // stops the setup.
        m_Font = dynamic_cast<Font*>(m_Resources->At(10102));
        ASSERT_NE(m_Font, nullptr);
        m_Font->AfterLoad(1);

        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        RecordingScripts::RecordingWorld::ScriptFor(Managed::ClassOf<GUISkin>());
        // Records whether this fixture makes the GUI state, so TearDown destroys it only in that
        // case and leaves an existing one in place. The screen manager below follows the same
        // rule.
        m_MadeState = GetGUIStatePtr() == nullptr;
        if (m_MadeState)
            CreateGUIState();
        m_InstalledScreen = GetScreenManagerPtr() == nullptr;
        if (m_InstalledScreen)
            SetScreenManager(new ControlsGLTestScreen());

        // The default skin: white text, a red box with a white border, the button over the built-in
        // skin's nine-sliced button and button-hover textures of the default resources, a grey text
        // field.
        m_Skin = OrvexEngine::ScriptableObject::CreateInstance<GUISkin>();
        ASSERT_TRUE(static_cast<bool>(m_Skin));
        m_Skin->m_Font = static_cast<OrvexEngine::Font*>(ScriptingWrapperFor(m_Font));
        NativeOf(m_Skin->get_label()).m_Normal.m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        ::GUIStyle& box = NativeOf(m_Skin->get_box());
        // Styles refer to textures by instance ID. The 2-pixel white edge matches the style's
        // border of 2, so nine-slicing keeps the edge 2 pixels thick and stretches only the inner
        // 12 x 12 texels, to 46 x 36 in the 50 x 40 box.
        box.m_Normal.m_Background = MakeTexture(16, 16, kBoxRed, 2);
        box.m_Border = ::RectOffset{2, 2, 2, 2};
        ::GUIStyle& button = NativeOf(m_Skin->get_button());
        Object* buttonTexture = m_Resources->At(11006);
        Object* hoverTexture = m_Resources->At(11003);
        ASSERT_NE(buttonTexture, nullptr);
        ASSERT_NE(hoverTexture, nullptr);
        // The objects are fetched by number, so checking their names catches a renumbered resource
        // here and not later as a puzzling colour mismatch.
        ASSERT_STREQ(buttonTexture->GetName(), "GameSkin/button.png");
        ASSERT_STREQ(hoverTexture->GetName(), "GameSkin/button hover.png");
        // Loaded as the player loads them: uploaded after the read.
        buttonTexture->AfterLoad(1);
        hoverTexture->AfterLoad(1);
        button.m_Normal.m_Background = buttonTexture->GetInstanceID();
        button.m_Hover.m_Background = hoverTexture->GetInstanceID();
        button.m_Border = ::RectOffset{4, 4, 4, 4};
        ::GUIStyle& field = NativeOf(m_Skin->get_textField());
        field.m_Normal.m_Background = MakeTexture(8, 8, {90, 90, 90}, 0);
        field.m_Normal.m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        field.m_Padding = ::RectOffset{3, 3, 3, 3};
        // Set before the slot is exchanged, so the replacement call has a skin to return from its
        // first use.
        ControlsDefaultSkin() = m_Skin.Get();
        m_SkinSlot = FindSlot("OrvexEngine.GUIUtility::Internal_GetDefaultSkin");
        ASSERT_NE(m_SkinSlot, nullptr);
        // Exchange hands back the function that was installed, which TearDown needs to restore the
        // real call for later tests in the process.
        m_RealSkinAnswer = m_SkinSlot->Exchange(reinterpret_cast<InternalCallFunction>(&ControlsDefaultSkinAnswer));

        m_Scene = static_cast<ControlsScene*>(Managed::ObjectNewConstructed(Managed::ClassOf<ControlsScene>()));
        m_Scene->m_Field = OrvexEngine::GUIContent::New(Managed::StringNew("typed"));
        m_Scene->m_Typed = Managed::StringNew("laid out");
        // Twice as wide as high, so fitting it into a square rectangle must leave visible bands
        // that the test can probe.
        const int32_t picture = MakeTexture(32, 16, kPictureGreen, 0);
        m_Scene->m_Picture = static_cast<OrvexEngine::Texture*>(ScriptingWrapperFor(PPtrDereference(picture)));
        m_OnGUI = ScriptingClassFindMethod(Managed::ClassOf<ControlsScene>(), "OnGUI", 0);
        ASSERT_NE(m_OnGUI, nullptr);
    }

    // Undoes SetUp roughly in reverse. References to the skin go before the skin, users of GUI
    // materials and textures before those objects, and the device last, because graphics objects
    // need it while they are destroyed.
    void TearDown() override
    {
        if (m_SkinSlot != nullptr)
            m_SkinSlot->Exchange(m_RealSkinAnswer);
        // These statics outlive the fixture, and the suite runs once per API version, so a pointer
        // left here would lead the next run to a destroyed skin.
        ControlsDefaultSkin() = nullptr;
        GUI::s_Skin = nullptr;
        GUISkin::current = nullptr;
        if (m_Skin)
            OrvexEngine::Object::DestroyImmediate(m_Skin);
        if (GetGUIStatePtr() != nullptr)
            GetGUIState().SetNativeEvent(nullptr);
        if (m_MadeState && GetGUIStatePtr() != nullptr)
            DestroyGUIState();
        if (m_InstalledScreen)
            SetScreenManager(nullptr);
        m_World.reset();
        // The materials are collected while the GUI manager still has its shaders, and only if its
        // clip texture exists. They are destroyed after the manager has let go of the shaders.
        std::vector<Material*> materials;
        if (GetGUIClipTexture() != nullptr)
            materials = {GetGUIBlitMaterial(), GetGUIBlendMaterial(), GetGUITextMaterial()};
        SetGUIShadersForTests(nullptr, nullptr, nullptr);
        for (Material* made : materials)
            if (made != nullptr)
                DestroySingleObject(made);
        if (Texture2D* clip = GetGUIClipTexture())
            DestroySingleObject(clip);
        ResetGUIManagerForTests();
        GetGlobalShaderState().sheet.Clear();
        FlushTextMeshCache();
        DestroyTextRenderingModule();
        // Goes from newest to oldest. Holding IDs and not pointers means an object that is already
        // gone looks up as null and is skipped.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = PPtrDereference(*it))
                DestroySingleObject(object);
        // Released after the skin and text module are gone, since the skin's font and button
        // textures come from this file.
        m_Resources.reset();
        if (m_Device != nullptr)
            GLESContextDeviceTest::TearDown();
    }

    // Reaches the native style behind a script style, so SetUp can change it directly. The
    // reference is good only while the script style and its native part exist.
    static ::GUIStyle& NativeOf(OrvexEngine::GUIStyle* style) { return *static_cast<::GUIStyle*>(style->m_Ptr); }
    // Walks the linked list of registered slots and returns the first whose text starts with the
    // given name, so anything after the name in the slot's text does not matter. Returns null when
    // none matches.
    static InternalCallSlotBase* FindSlot(const char* prefix)
    {
        for (InternalCallSlotBase* slot = InternalCallSlotBase::First(); slot != nullptr; slot = slot->Next())
            if (std::strncmp(slot->GetText(), prefix, std::strlen(prefix)) == 0)
                return slot;
        return nullptr;
    }

    Shader* MakeShader(const fs::path& path)
    {
        auto* shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        // The ID is recorded before the source is read or parsed, so TearDown also cleans up a
        // shader that failed to load. MakeTexture does the same before its first early return.
        m_Objects.push_back(shader->GetInstanceID());
        const std::string source = ReadControlsGLTestFile(path);
        EXPECT_FALSE(source.empty()) << path;
        EXPECT_TRUE(shader->SetScriptText(source.c_str())) << path;
        return shader;
    }

    // A point-sampled texture of one colour, with a white border of `border` pixels.
    int32_t MakeTexture(int width, int height, std::array<int, 3> colour, int border)
    {
        auto* texture =
            static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        m_Objects.push_back(texture->GetInstanceID());
        // A failed initialisation returns 0 in place of an instance ID, and there are no pixels to
        // fill.
        if (!texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0))
            return 0;
        uint8_t* pixels = texture->GetRawImageData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // With a width of 16 and a border of 2, columns 0, 1, 14 and 15 are white and 2 to
                // 13 take the colour. A border of 0 makes every comparison false, giving a plain
                // texture.
                const bool edge = x < border || y < border || x >= width - border || y >= height - border;
                const uint8_t texel[4] = {uint8_t(edge ? 255 : colour[0]), uint8_t(edge ? 255 : colour[1]),
                                          uint8_t(edge ? 255 : colour[2]), 255};
                // Rows are packed with no padding at 4 bytes a texel, matching the RGBA32 format
                // and the absence of mipmaps set up above.
                std::memcpy(pixels + (size_t(y) * size_t(width) + size_t(x)) * 4, texel, 4);
            }
        // Without point sampling the stretched texture would blend the white border into the
        // colour next to it, and probes near the edge would read mixed values.
        texture->SetFilterMode(0);
        // Uploads the texels, so it has to follow the loop that writes them.
        texture->Apply(false, false);
        return texture->GetInstanceID();
    }

    // One event through the behaviour's OnGUI, framed as the engine frames a GUI call; as the
    // engine does, a Layout pass comes first for any other event.
    void SendEvent(int32_t type, float x, float y)
    {
        // GUILayout collects sizes in the Layout pass and hands out the resulting rectangles in
        // the event that follows. A Repaint thus runs OnGUI twice, while a Layout sent on its own
        // runs it once.
        if (type != kInputEventLayout)
            SendOneEvent(kInputEventLayout, x, y);
        SendOneEvent(type, x, y);
    }
    // Opens the GUI state, then the clip stack, then the script-side GUI, and closes them in the
    // opposite order after the call.
    void SendOneEvent(int32_t type, float x, float y)
    {
        GUIState& state = GetGUIState();
        state.BeginOnGUI(&m_ObjectState);
        OrvexEngine::Event::Internal_MakeMasterEventCurrent();
        // Fetched after the master event is made current, so the type and mouse position are
        // written to the event that the scripts will read. Both must be set before the clip stack
        // receives the event.
        InputEvent& event = state.GetCurrentEvent();
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        GUIClip::BeginOnGUI(state.clipState, event);
        OrvexEngine::GUIUtility::BeginGUI(0, 1, 1);
        Managed::ExceptionObject* exception = nullptr;
        // A script exception comes back through the pointer. The check on it is non-fatal, so the
        // End calls still run and the state stays balanced for the next event.
        Managed::Invoke(m_OnGUI, m_Scene, nullptr, &exception);
        EXPECT_EQ(exception, nullptr) << (exception != nullptr ? Managed::StringToUTF8(exception->m_Message) : "");
        OrvexEngine::GUIUtility::EndGUI(1);
        GUIClip::EndOnGUI(state.clipState, event);
        state.EndOnGUI();
    }

    // Clears the frame, then a Layout and a Repaint with the mouse at (x, y).
    std::vector<uint8_t> DrawFrame(float x, float y)
    {
        const int32_t viewport[4] = {0, 0, kControlsFrameWidth, kControlsFrameHeight};
        m_Device->SetViewport(viewport);
        const float clear[4] = {0.0f, 0.0f, float(kControlsClearBlue) / 255.0f, 1.0f};
        m_Device->Clear(kGfxClearAll, clear, 1.0f, 0);
        m_Device->SetProjectionMatrix(Matrix4x4f::identity);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        SendEvent(kInputEventRepaint, x, y);
        // The buffer arrives with its bottom row first while GUI coordinates start at the top. The
        // loop below flips it: frame row 0 is copied from buffer row 119.
        const std::vector<uint8_t> bottomUp = m_Context->ReadBackBuffer();
        std::vector<uint8_t> frame(bottomUp.size());
        const size_t row = size_t(kControlsFrameWidth) * 4;
        for (int r = 0; r < kControlsFrameHeight; ++r)
            std::memcpy(frame.data() + size_t(r) * row, bottomUp.data() + size_t(kControlsFrameHeight - 1 - r) * row,
                        row);
        // Makes the saved picture opaque whatever alpha blending left in the buffer. Probes
        // compare only red, green and blue, so this hides nothing from them.
        for (size_t i = 3; i < frame.size(); i += 4)
            frame[i] = 255;
        return frame;
    }

    // Writes the frame (top row first) for a look at it.
    void SaveFrame(const std::vector<uint8_t>& frame, const char* name) const
    {
        // Undoes the flip made by DrawFrame, because the image handed to the PNG writer is laid
        // out bottom row first.
        std::vector<uint8_t> bottomUp(frame.size());
        const size_t row = size_t(kControlsFrameWidth) * 4;
        for (int r = 0; r < kControlsFrameHeight; ++r)
            std::memcpy(bottomUp.data() + size_t(r) * row, frame.data() + size_t(kControlsFrameHeight - 1 - r) * row,
                        row);
        const ImageReference image(kControlsFrameWidth, kControlsFrameHeight, kControlsFrameWidth * 4,
                                   kTexFormatRGBA32, bottomUp.data());
        WriteImageAsPNGFile(image, (fs::path(::testing::TempDir()) / name).string());
    }

    // Takes GUI coordinates and drops their fractions. The point must lie inside the frame, as
    // nothing checks it: an x of 320 would read the first pixel of the next row.
    static void ExpectPixel(const std::vector<uint8_t>& frame, float x, float y, std::array<int, 3> want)
    {
        // For the button's centre at (91, 44) this gives (44 * 320 + 91) * 4 = 56684, the offset
        // of its red byte.
        const size_t i = (size_t(y) * kControlsFrameWidth + size_t(x)) * 4;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(int(frame[i + size_t(c)]), want[size_t(c)], 2)
                << "pixel (" << x << ", " << y << ") channel " << c;
    }

    std::unique_ptr<LoadedFile> m_Resources;
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    Font* m_Font = nullptr;
    Ref<GUISkin> m_Skin;
    ControlsScene* m_Scene = nullptr;
    const Managed::MethodRecord* m_OnGUI = nullptr;
    // The same object is passed to BeginOnGUI for every event, so what the GUI keeps per behaviour
    // carries over from one event to the next, as a press and its release require.
    ObjectGUIState m_ObjectState;
    InternalCallSlotBase* m_SkinSlot = nullptr;
    InternalCallFunction m_RealSkinAnswer = nullptr;
    // IDs of the shaders and textures made by the helpers, in creation order. Objects read from
    // the resource file are not listed, as m_Resources holds those.
    std::vector<int32_t> m_Objects;
    bool m_MadeState = false;
    bool m_InstalledScreen = false;
};

TEST_P(IMGUIControlsGLTest, TheSceneShowsTheSkinsButtonItsHoverTextureAndAFittedPicture)
{
    // The point (1, 118) is left of and below the controls, so nothing is hovered and the button
    // must show its normal texture.
    const std::vector<uint8_t> away = DrawFrame(1.0f, 118.0f);
    SaveFrame(away, "IMGUIControlsAway.png");
    const float buttonX = kButtonRect.m_XMin + kButtonRect.m_Width * 0.5f;
    const float buttonY = kButtonRect.m_YMin + kButtonRect.m_Height * 0.5f;
    ExpectPixel(away, buttonX, buttonY, kButtonNormal);
    ExpectPixel(away, kBoxRect.m_XMin + 25.0f, kBoxRect.m_YMin + 20.0f, kBoxRed);
    // The box's top left pixel falls in its 2-pixel border, so white here shows that the border
    // was drawn as well as the red middle.
    ExpectPixel(away, kBoxRect.m_XMin, kBoxRect.m_YMin, {255, 255, 255});
    // The 2:1 picture fits the square as a band across its middle, the clear colour above and below.
    ExpectPixel(away, kPictureRect.m_XMin + 20.0f, kPictureRect.m_YMin + 20.0f, kPictureGreen);
    // This probe at y 75 and the next at y 105 lie outside the picture's band of y 80 to 100. A
    // picture stretched over the whole square would turn both green.
    ExpectPixel(away, kPictureRect.m_XMin + 20.0f, kPictureRect.m_YMin + 5.0f, kControlsClear);
    ExpectPixel(away, kPictureRect.m_XMin + 20.0f, kPictureRect.m_YMin + 35.0f, kControlsClear);
    ExpectPixel(away, kPictureRect.m_XMin - 2.0f, kPictureRect.m_YMin + 20.0f, kControlsClear);
    // The column's row: the first button at the column's start, the flexible space pushes the
    // second to the row's far end (the screen's right edge), nothing between them.
    const float rowMidY = kColumnRowY + 10.0f;
    ExpectPixel(away, kColumnX + kColumnButtonWidth * 0.5f, rowMidY, kButtonNormal);
    ExpectPixel(away, float(kControlsFrameWidth) - kColumnButtonWidth * 0.5f, rowMidY, kButtonNormal);
    // Probes x 277, and the next line x 211, each 3 pixels inside the gap that runs from 208 to
    // 280. A button that was too wide or misplaced would cover one of them.
    ExpectPixel(away, float(kControlsFrameWidth) - kColumnButtonWidth - 3.0f, rowMidY, kControlsClear);
    ExpectPixel(away, kColumnX + kColumnButtonWidth + 3.0f, rowMidY, kControlsClear);

    // The mouse moves onto the button: the next repaint shows its hover texture there.
    SendEvent(kInputEventMouseMove, buttonX, buttonY);
    const std::vector<uint8_t> over = DrawFrame(buttonX, buttonY);
    SaveFrame(over, "IMGUIControlsHover.png");
    ExpectPixel(over, buttonX, buttonY, kButtonHover);
    ExpectPixel(over, kBoxRect.m_XMin + 25.0f, kBoxRect.m_YMin + 20.0f, kBoxRed);

    // A tap on the button and its release click it once.
    SendEvent(kInputEventMouseDown, buttonX, buttonY);
    // The click is reported on release over the button that took the press. OnGUI runs four times
    // for these two events, counting their Layout passes, yet the counter must rise only once.
    SendEvent(kInputEventMouseUp, buttonX, buttonY);
    EXPECT_EQ(m_Scene->m_Clicks, 1);
}

// Each value is an API version passed to the context, so the whole scene is built and checked once
// on each. A version with no available context is skipped.
INSTANTIATE_TEST_SUITE_P(Apis, IMGUIControlsGLTest, ::testing::Values(2, 3));
} // namespace IMGUIControlsGLTesting
