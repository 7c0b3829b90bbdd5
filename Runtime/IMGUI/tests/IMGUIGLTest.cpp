// The immediate-mode GUI drawn on the OpenGL ES devices (Mesa), 160 x 120, cleared to (0, 0, 64):
// a box style (a 16 x 16 texture, red inside a 2-pixel white border, nine-sliced) with and without
// a child clip, a white label in the built-in font, and the whole frame against its golden image
// (per channel within 2). The GUI shaders are the project's; the font is the built-in resource
// as the player data's builder makes it. Pixel probes allow 2 per channel.
//
// ORVEX_UPDATE_GOLDEN_IMAGES=1 in the environment writes the frame as the new golden image (look
// at it before committing it).

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/GraphicsDevice/DeviceMatrices.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/tests/GUIScriptObjectsTestSupport.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextMeshCache.h"
#include "Runtime/TextAndCanvas/TextRenderingModule.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Draws small GUI frames on an OpenGL ES device and checks the colours read back from it. SetUp
// loads shaders, font and box texture and opens the GUI state; a test then calls BeginFrame, draws
// through the helpers and reads the back buffer. The helpers share m_State, whose visibleRect is
// the clip that the styles see, so a clip set by one call holds until ResetClip or the next
// BeginFrame. TearDown takes everything down while the device still exists.
constexpr int kIMGUIFrameWidth = 160;
constexpr int kIMGUIFrameHeight = 120;
// The background differs from the red, white and green drawn here in at least two channels, so a
// probe with a tolerance of 2 cannot mistake one for the other.
constexpr uint8_t kClearBlue = 64;

// The four parent steps lead from this source file to tests, IMGUI, Runtime and then the project
// root. Moving the file to another depth needs a different number of steps.
fs::path IMGUIGLTestRoot()
{
    return fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

// Binary mode keeps the PNG bytes unchanged. A file that cannot be opened gives an empty string,
// not an error, so MakeShader and the golden image test check for emptiness.
std::string ReadIMGUIGLTestFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Shaders and textures made here are remembered by instance ID in m_Objects, while the font
// belongs to the loaded resource file. Anything new that a test produces must go into m_Objects or
// be destroyed by the test itself.
class IMGUIGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam(), kIMGUIFrameWidth, kIMGUIFrameHeight);
        // Skipping leaves SetUp here, but TearDown still runs. It therefore tests m_State and
        // m_Device before using them.
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        EnsureDataBuilderClassesRegistered();
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
        CreateTextRenderingModule();

        const fs::path shaders = IMGUIGLTestRoot() / "PlayerData" / "Sources" / "Shaders";
        Shader* blit = MakeShader(shaders / "Internal-GUITextureBlit.shader");
        Shader* blend = MakeShader(shaders / "Internal-GUITextureClip.shader");
        Shader* text = MakeShader(shaders / "Internal-GUITextureClipText.shader");
        // MakeShader reports problems with EXPECT, which does not stop SetUp. This check does,
        // before a shader that failed to load reaches the GUI.
        ASSERT_FALSE(HasFailure());
        SetGUIShadersForTests(blit, blend, text);

        // The built-in font as the player's default resources hold it.
        const fs::path sources = IMGUIGLTestRoot() / "PlayerData" / "Sources";
        DataBuildOptions options;
        options.sourceFolder = sources.string();
        std::vector<UInt8> bytes;
        std::string error;
        ASSERT_TRUE(BuildSerializedFileFromJson(ReadIMGUIGLTestFile(sources / "orvex default resources.json"),
                                                "orvex default resources.json", options, bytes, error))
            << error;
        // The font below is looked up in this loaded file, so the file has to stay alive for as
        // long as text is drawn.
        m_Resources = std::make_unique<LoadedFile>(bytes);
        ASSERT_TRUE(m_Resources->Ok());
        // The cast gives null for an object of another class, so the next check also catches a
        // resource file whose IDs have changed.
        m_Font = dynamic_cast<Font*>(m_Resources->At(10102));
        ASSERT_NE(m_Font, nullptr);
        m_Font->AfterLoad(1);
        // LabelStyle names no font, so labels depend on this default.
        SetDefaultFont(m_Font);

        m_BoxTexture = MakeBoxTexture();
        CreateGUIState();
        m_State = &GetGUIState();
        m_State->BeginOnGUI(nullptr);
        // The event becomes a repaint before the clip stack receives it, so the clip code and the
        // later Draw calls work with the same event type.
        m_State->currentEvent->type = kInputEventRepaint;
        GUIClip::BeginOnGUI(m_State->clipState, *m_State->currentEvent);
    }

    // The order matters: the GUI state closes first, then materials, clip texture and text caches
    // go, then the test's objects and the resource file, and the device comes last.
    void TearDown() override
    {
        if (m_State != nullptr)
        {
            GUIClip::EndThroughException(m_State->clipState);
            m_State->EndOnGUI();
            DestroyGUIState();
        }
        // Only what the test made (asking for a material makes it).
        std::vector<Material*> materials;
        // An existing clip texture is taken as the sign that the GUI materials were used. Without
        // this test, a skipped run would create three materials just to destroy them.
        if (GetGUIClipTexture() != nullptr)
            materials = {GetGUIBlitMaterial(), GetGUIBlendMaterial(), GetGUITextMaterial()};
        // The material pointers were collected above, because asking for them again once the
        // shaders are unset would not be the same request.
        SetGUIShadersForTests(nullptr, nullptr, nullptr);
        for (Material* made : materials)
            if (made != nullptr)
                DestroySingleObject(made);
        if (Texture2D* clip = GetGUIClipTexture())
            DestroySingleObject(clip);
        ResetGUIManagerForTests();
        // The global sheet's clip texture points into this device's built-in values.
        GetGlobalShaderState().sheet.Clear();
        FlushTextMeshCache();
        DestroyTextRenderingModule();
        // Objects go in reverse order of creation, so the box texture goes before the shaders. An
        // ID that no longer resolves is passed over, which lets a test destroy an object early.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object* object = PPtrDereference(*it))
                DestroySingleObject(object);
        // The font came from this file, so the text cache and the text module are cleared before
        // it is released.
        m_Resources.reset();
        if (m_Device != nullptr)
            GLESContextDeviceTest::TearDown();
    }

    // Produces a shader from a source file and returns it even when loading failed. ASSERT cannot
    // be used in a function that returns a value, so the caller has to look for failures.
    Shader* MakeShader(const fs::path& path)
    {
        auto* shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        shader->Reset();
        // Recorded before the source is parsed, so TearDown also destroys a shader whose text was
        // rejected.
        m_Objects.push_back(shader->GetInstanceID());
        const std::string source = ReadIMGUIGLTestFile(path);
        EXPECT_FALSE(source.empty()) << path;
        EXPECT_TRUE(shader->SetScriptText(source.c_str())) << path;
        return shader;
    }

    // 16 x 16, red inside a 2-pixel white border, point-sampled.
    int32_t MakeBoxTexture()
    {
        auto* texture =
            static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        // Recorded before InitTexture, so the early return of 0 does not leave the texture behind.
        m_Objects.push_back(texture->GetInstanceID());
        if (!texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 0))
            return 0;
        uint8_t* pixels = texture->GetRawImageData();
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Columns and rows 0, 1, 14 and 15 are border, which leaves a 12 x 12 red square
                // from 2 to 13.
                const bool border = x < 2 || y < 2 || x >= 14 || y >= 14;
                const uint8_t texel[4] = {255, uint8_t(border ? 255 : 0), uint8_t(border ? 255 : 0), 255};
                // Four bytes a texel, row after row: texel (3, 2) starts at byte (2 * 16 + 3) * 4
                // = 140.
                std::memcpy(pixels + (size_t(y) * 16 + size_t(x)) * 4, texel, 4);
            }
        // Point sampling keeps the stretched middle pure red. Blending would mix white into it
        // near the border and spoil the probes there.
        texture->SetFilterMode(0);
        texture->Apply(false, false);
        return texture->GetInstanceID();
    }

    // The style's border must equal the 2 pixels painted into the texture. A 60 x 40 box then
    // keeps 2-pixel white edges, and its middle stretches from 12 x 12 to 56 x 36.
    GUIStyle BoxStyle() const
    {
        GUIStyle style;
        style.m_Normal.m_Background = m_BoxTexture;
        style.m_Border = RectOffset{2, 2, 2, 2};
        return style;
    }
    // No background is set, so the glyphs are the only thing a label can change in the frame.
    GUIStyle LabelStyle() const
    {
        GUIStyle style;
        style.m_Normal.m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        return style;
    }

    // A new frame: the viewport, GUI pixel coordinates (y down) and the clear colour.
    void BeginFrame()
    {
        const int32_t viewport[4] = {0, 0, kIMGUIFrameWidth, kIMGUIFrameHeight};
        m_Device->SetViewport(viewport);
        // 64 / 255 as a float comes back as the byte 64 in the frame, which is what kClear
        // expects.
        const float clear[4] = {0.0f, 0.0f, float(kClearBlue) / 255.0f, 1.0f};
        m_Device->Clear(kGfxClearAll, clear, 1.0f, 0);
        Matrix4x4f projection;
        // The rectangle starts at y = 120 and has a height of -120, which turns the y axis over:
        // GUI row 0 lands at the top of the screen and row 119 at the bottom.
        OrthoFromRect(Rectf(0.0f, float(kIMGUIFrameHeight), float(kIMGUIFrameWidth), -float(kIMGUIFrameHeight)),
                      projection);
        m_Device->SetProjectionMatrix(projection);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        // A child clip left by earlier drawing would otherwise cut the new frame too.
        ResetClip();
    }
    // Back to the root clip's visible rectangle.
    void ResetClip()
    {
        // Width and height come from the root rectangle, but its origin is replaced by the negated
        // scroll offset, because the visible rectangle is given in scrolled coordinates.
        m_State->clipState.visibleRect = GUIClip::kRootRect;
        m_State->clipState.visibleRect.x = -GUIClip::kRootScrollOffset.x;
        m_State->clipState.visibleRect.y = -GUIClip::kRootScrollOffset.y;
    }
    // The child clip a window or group would push, as the styles see it: its visible rectangle.
    void SetChildClip(const Rectf& rect) { m_State->clipState.visibleRect = rect; }
    // BoxStyle fills in only the normal state, so all four state flags stay false. The empty
    // content leaves just the background to draw.
    void DrawBox(const Rectf& rect) { BoxStyle().Draw(*m_State, rect, GUIContent(), false, false, false, false); }
    void DrawLabel(const Rectf& rect, const char* text)
    {
        GUIContent content;
        content.m_Text = UTF16String(text);
        LabelStyle().Draw(*m_State, rect, content, false, false, false, false);
    }

    // The frame top row first, as GUI coordinates count.
    std::vector<uint8_t> ReadFrame() const
    {
        const std::vector<uint8_t> bottomUp = m_Context->ReadBackBuffer();
        std::vector<uint8_t> frame(bottomUp.size());
        const size_t row = size_t(kIMGUIFrameWidth) * 4;
        // Row y is copied from row 119 - y, so GUI row 20 comes from row 99 of the back buffer.
        for (int y = 0; y < kIMGUIFrameHeight; ++y)
            std::memcpy(frame.data() + size_t(y) * row, bottomUp.data() + size_t(kIMGUIFrameHeight - 1 - y) * row, row);
        for (size_t i = 3; i < frame.size(); i += 4)
            frame[i] = 255; // only colour is compared
        return frame;
    }
    // Coordinates are not checked: x must lie in 0 to 159 and y in 0 to 119. Pixel (50, 40) starts
    // at byte (40 * 160 + 50) * 4 = 25800.
    static std::array<int, 3> PixelAt(const std::vector<uint8_t>& frame, int x, int y)
    {
        const size_t i = (size_t(y) * kIMGUIFrameWidth + size_t(x)) * 4;
        return {frame[i], frame[i + 1], frame[i + 2]};
    }
    // Each channel is checked on its own, so a failure names the one that is off.
    static void ExpectPixel(const std::vector<uint8_t>& frame, int x, int y, std::array<int, 3> want)
    {
        const std::array<int, 3> got = PixelAt(frame, x, y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[size_t(c)], want[size_t(c)], 2) << "pixel (" << x << ", " << y << ") channel " << c;
    }

    std::unique_ptr<LoadedFile> m_Resources;
    Font* m_Font = nullptr;
    int32_t m_BoxTexture = 0;
    // Stays null until SetUp has created the GUI state, which is how TearDown knows whether there
    // is one to close.
    GUIState* m_State = nullptr;
    std::vector<int32_t> m_Objects;
};

constexpr std::array<int, 3> kWhite = {255, 255, 255};
constexpr std::array<int, 3> kRed = {255, 0, 0};
constexpr std::array<int, 3> kClear = {0, 0, kClearBlue};

TEST_P(IMGUIGLTest, ABoxShowsItsBorderAndItsInside)
{
    BeginFrame();
    // Covers columns 20 to 79 and rows 20 to 59. The probes take two opposite corners, the middle,
    // and the first pixel beyond the left and right edges.
    DrawBox(Rectf(20.0f, 20.0f, 60.0f, 40.0f));
    const std::vector<uint8_t> frame = ReadFrame();
    ExpectPixel(frame, 20, 20, kWhite);
    ExpectPixel(frame, 79, 59, kWhite);
    ExpectPixel(frame, 50, 40, kRed);
    ExpectPixel(frame, 19, 40, kClear);
    ExpectPixel(frame, 80, 40, kClear);
}

TEST_P(IMGUIGLTest, TheSameBoxInAChildClipShowsOnlyInsideTheClip)
{
    BeginFrame();
    // Leaves columns 40 to 69 and rows 30 to 49 of the box. Its white border lies wholly outside,
    // so the visible part is all red. A box squeezed into the clip instead of cut by it would show
    // white at (40, 30).
    SetChildClip(Rectf(40.0f, 30.0f, 30.0f, 20.0f));
    DrawBox(Rectf(20.0f, 20.0f, 60.0f, 40.0f));
    const std::vector<uint8_t> frame = ReadFrame();
    ExpectPixel(frame, 50, 40, kRed);
    ExpectPixel(frame, 30, 40, kClear);
    ExpectPixel(frame, 20, 20, kClear);
    // The clip's own edges: its first and last pixel show, the next ones do not.
    ExpectPixel(frame, 40, 30, kRed);
    ExpectPixel(frame, 69, 49, kRed);
    ExpectPixel(frame, 70, 40, kClear);
    ExpectPixel(frame, 50, 50, kClear);
}

TEST_P(IMGUIGLTest, ALabelLightsPixelsInItsTextRectangleOnly)
{
    BeginFrame();
    const Rectf labelRect(20.0f, 70.0f, 120.0f, 20.0f);
    DrawLabel(labelRect, "Orvex");
    // Where the style puts the text: its laid-out size at the rectangle's upper left.
    GUIContent content;
    content.m_Text = UTF16String("Orvex");
    // Asks for the layout with the same rectangle, text and colour as the drawn label, so the
    // measured bounds are those of the text on screen.
    TextMeshCacheEntry* layout = LabelStyle().GetTextLayout(labelRect, content, ColorRGBAf(1, 1, 1, 1));
    ASSERT_NE(layout, nullptr);
    // An almost empty layout would make the rectangle below meaningless.
    ASSERT_GT(layout->bounds.width, 10.0f);
    const Rectf text(labelRect.x, labelRect.y, layout->bounds.width, layout->bounds.height);
    const std::vector<uint8_t> frame = ReadFrame();
    int lit = 0, stray = 0;
    for (int y = 0; y < kIMGUIFrameHeight; ++y)
        for (int x = 0; x < kIMGUIFrameWidth; ++x)
        {
            const std::array<int, 3> p = PixelAt(frame, x, y);
            // Any channel more than 2 away from the clear colour counts, so faint glyph edges are
            // included.
            const bool changed = p[0] > 2 || p[1] > 2 || std::abs(p[2] - kClearBlue) > 2;
            // The far edges round up so that a partly covered pixel counts as inside: text from x
            // = 20 with a width of 31.4 ends at 51.4, and columns 20 to 51 are inside.
            const bool inside = x >= int(text.x) && x < int(std::ceil(text.x + text.width)) && y >= int(text.y) &&
                                y < int(std::ceil(text.y + text.height));
            if (changed && inside)
                ++lit;
            else if (changed && stray++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") lit outside the text rectangle";
        }
    // Without a minimum, a label that drew nothing would pass the stray check.
    EXPECT_GT(lit, 20);
    EXPECT_EQ(stray, 0);
}

// The window function draws nothing of its own: only the window's background shows.
ScriptingExceptionPtr IMGUIGLTestEmptyWindowFunction(GUIWindow&)
{
    // A null result tells the caller that the window function raised no exception.
    return nullptr;
}

// The screen the clip stack loads its projection for.
class IMGUIGLTestScreen : public ScreenManager
{
public:
    // The size equals the device's viewport, so one GUI unit stays one pixel under the clip
    // stack's own projection.
    int GetWidth() const override { return kIMGUIFrameWidth; }
    int GetHeight() const override { return kIMGUIFrameHeight; }
};

TEST_P(IMGUIGLTest, AModalWindowsBackgroundCoversTheBoxItOverlaps)
{
    // A window style whose background is plain green.
    auto* green =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    green->Reset();
    m_Objects.push_back(green->GetInstanceID());
    ASSERT_TRUE(green->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t texel[4] = {0, 255, 0, 255};
        std::memcpy(green->GetRawImageData() + size_t(i) * 4, texel, 4);
    }
    green->Apply(false, false);
    // No border is needed, since a single colour looks the same however it is stretched.
    GUIStyle windowStyle;
    windowStyle.m_Normal.m_Background = green->GetInstanceID();

    BeginFrame();
    // The clip stack loads the device itself for the screen (the window's clip too).
    const bool installScreen = GetScreenManagerPtr() == nullptr;
    // A screen manager that is already installed is kept, and the same flag decides whether to
    // remove it afterwards.
    if (installScreen)
        SetScreenManager(new IMGUIGLTestScreen());
    // Drops the projection from BeginFrame. Under the identity matrix GUI coordinates such as 20
    // fall far outside the visible range of -1 to 1, so shapes appear only if the clip stack loads
    // its own projection.
    m_Device->SetProjectionMatrix(Matrix4x4f::identity);
    // SetUp began the clip stack before this screen was installed, so it is begun again now.
    GUIClip::BeginOnGUI(m_State->clipState, *m_State->currentEvent);
    DrawBox(Rectf(20.0f, 20.0f, 60.0f, 40.0f));
    SetGUIWindowFunctionCall(&IMGUIGLTestEmptyWindowFunction);
    const Rectf window(50.0f, 30.0f, 60.0f, 40.0f);
    EXPECT_EQ(window, DoWindow(*m_State, 1, window, GUIScriptTestObjects::NewPlain(), GUIContent(),
                               GUIScriptTestObjects::NewStyle(&windowStyle), nullptr, true));
    // Comes after the box is drawn, so the window has to paint over pixels that are already there.
    GUIWindowList::RepaintModalWindow(*m_State);
    SetGUIWindowFunctionCall(nullptr);
    if (installScreen)
        SetScreenManager(nullptr);

    const std::vector<uint8_t> frame = ReadFrame();
    constexpr std::array<int, 3> kGreen = {0, 255, 0};
    // The window covers columns 50 to 109 and rows 30 to 69, and shares columns 50 to 79 and rows
    // 30 to 59 with the box.
    ExpectPixel(frame, 60, 45, kGreen);  // over the box's red inside
    ExpectPixel(frame, 50, 30, kGreen);  // the window's corner
    ExpectPixel(frame, 79, 59, kGreen);  // over the box's border
    ExpectPixel(frame, 109, 69, kGreen); // the window alone
    ExpectPixel(frame, 49, 40, kRed);    // the box left of the window
    ExpectPixel(frame, 60, 20, kWhite);  // the box's top border above it
    ExpectPixel(frame, 60, 29, kRed);    // the box just above the window
    // Column 110 and row 70 are the first ones beyond the window.
    ExpectPixel(frame, 110, 45, kClear);
    ExpectPixel(frame, 60, 70, kClear);
}

TEST_P(IMGUIGLTest, TheWholeFrameMatchesItsGoldenImage)
{
    BeginFrame();
    DrawBox(Rectf(20.0f, 20.0f, 60.0f, 40.0f));
    // Only columns 110 to 139 and rows 30 to 49 of the second box remain, so the golden image
    // holds a plain red patch beside the full box.
    SetChildClip(Rectf(110.0f, 30.0f, 30.0f, 20.0f));
    DrawBox(Rectf(90.0f, 20.0f, 60.0f, 40.0f));
    ResetClip();
    DrawLabel(Rectf(20.0f, 70.0f, 120.0f, 20.0f), "Orvex");
    // Images keep their bottom row first, as the back buffer does.
    std::vector<uint8_t> frame = m_Context->ReadBackBuffer();
    for (size_t i = 3; i < frame.size(); i += 4)
        frame[i] = 255;

    const fs::path golden = IMGUIGLTestRoot() / "Runtime" / "IMGUI" / "tests" / "data" / "IMGUIFrame160x120.png";
    const char* update = std::getenv("ORVEX_UPDATE_GOLDEN_IMAGES");
    // Only the API 3 run writes the image. It then goes on to compare against the file it has just
    // written, which also tests the PNG round trip.
    if (update != nullptr && std::string(update) == "1" && GetParam() == 3)
    {
        fs::create_directories(golden.parent_path());
        const ImageReference image(kIMGUIFrameWidth, kIMGUIFrameHeight, kIMGUIFrameWidth * 4, kTexFormatRGBA32,
                                   const_cast<uint8_t*>(frame.data()));
        ASSERT_TRUE(WriteImageAsPNGFile(image, golden.string()));
    }
    const std::string bytes = ReadIMGUIGLTestFile(golden);
    ASSERT_FALSE(bytes.empty()) << golden;
    auto* expected =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    expected->Reset();
    const bool loaded = expected->LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, false);
    std::vector<ColorRGBA32> pixels(size_t(kIMGUIFrameWidth) * kIMGUIFrameHeight);
    // The size checks come first, so the pixels are read only when they fit the 19200-entry
    // buffer.
    const bool read = loaded && expected->GetDataWidth() == kIMGUIFrameWidth &&
                      expected->GetDataHeight() == kIMGUIFrameHeight &&
                      expected->GetPixels32(0, pixels.data(), int(pixels.size()));
    // Destroyed before the check below, because a failing ASSERT leaves the test and this texture
    // is not in m_Objects.
    DestroySingleObject(expected);
    ASSERT_TRUE(read) << "the golden image did not load as a 160 x 120 image";
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const uint8_t want[3] = {pixels[i].r, pixels[i].g, pixels[i].b};
        // Counts channels, not pixels, and details only the first ten. The reported y counts from
        // the bottom row: index 3250 gives (50, 20), which is GUI row 99.
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(frame[i * 4 + size_t(c)]) - int(want[c])) > 2 && differing++ < 10)
                ADD_FAILURE() << "pixel (" << i % kIMGUIFrameWidth << ", " << i / kIMGUIFrameWidth << ") channel "
                              << c << ": " << int(frame[i * 4 + size_t(c)]) << " against " << int(want[c]);
    }
    EXPECT_EQ(differing, 0);
}

// Runs each test on both API versions; the number reaches the context through GetParam.
INSTANTIATE_TEST_SUITE_P(Apis, IMGUIGLTest, ::testing::Values(2, 3));
} // namespace
