#pragma once
// The fixture of the UI library's GL tests: an OpenGL ES device (Mesa) on a 160 x 160 surface, the
// graphic tests' world with an overlay canvas, the project's "UI/Default" shader, a frame drawn as
// the player draws overlays, pixel reads (origin at the bottom left) and the builder's sample font
// (DejaVu Sans, dynamic) drawn through a "UI/Default Font" material that samples its glyph texture.

#include "ScriptApi/UiLibrary/tests/UiGraphicTestSupport.h"

#include "PlayerData/Builder/DataBuilder.h"
#include "PlayerData/Builder/tests/BuiltFileTestSupport.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/PlatformServices/Jobs/JobScheduler.h"
#include "Runtime/TextAndCanvas/CanvasDrawing.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace UiOverlayGLTestSupport
{
namespace fs = std::filesystem;
using OrvexEngine::Color;
// Aliased: the graphic tests' world of the same name shares the batch.
using UiGraphicWorld = UiGraphicTest::GraphicWorld;

inline std::string ReadUiGLTestFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class UiOverlayGLTest : public GLESContextDeviceTest
{
protected:
    static constexpr int kSize = 160;
    using Pixel = std::array<int, 3>;
    static constexpr float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};

    // The builder's sample font with its glyph texture, and a material of the "UI/Default Font"
    // shader that samples it (the font's default material); the test destroys the shader.
    struct SampleFont
    {
        std::unique_ptr<LoadedFile> file;
        ::Font* font = nullptr;
        ::Shader* shader = nullptr;
        OrvexEngine::Material* material = nullptr;
    };
    // Fills `out`; a failed step is a test failure (check `out.material`).
    void LoadSampleFont(SampleFont& out);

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
        m_World = std::make_unique<UiGraphicWorld>(kSize, kSize, false);

        const fs::path root = ORVEX_UI_TEST_SOURCE_ROOT;
        const std::string source =
            ReadUiGLTestFile(root / "PlayerData" / "Sources" / "Shaders" / "UI-Default.shader");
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
        UiGraphicWorld::Update();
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

    std::unique_ptr<UiGraphicWorld> m_World;
    ::Shader* m_Shader = nullptr;
    ::GameObject* m_Canvas = nullptr;
    bool m_MadeJobScheduler = false;
};

inline const char* const kSampleFontJson = R"({"file": "fonts", "objects": [
  {"name": "Font Texture", "class": "Texture2D", "pathID": 2,
   "make": {"pixels": "solid", "size": [256, 256], "format": 1, "color": [0, 0, 0, 0]},
   "fields": {"m_Name": "Font Texture"}},
  {"class": "Font", "pathID": 1, "make": {"ttf": "DejaVuSans.ttf"},
   "fields": {"m_Name": "Sample", "m_ConvertCase": -2, "m_FontNames": ["Sample"], "m_FontSize": 16,
              "m_CharacterSpacing": 1, "m_CharacterPadding": 1, "m_Texture": 2}}]})";

inline void UiOverlayGLTest::LoadSampleFont(SampleFont& out)
{
    RegisterTextGeneratorInternalCalls();
    std::vector<UInt8> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromJson(kSampleFontJson, "fonts.json", DataBuildOptions{}, bytes, error))
        << error;
    out.file = std::make_unique<LoadedFile>(bytes);
    ASSERT_TRUE(out.file->Ok());
    out.font = dynamic_cast<::Font*>(out.file->At(1));
    ASSERT_NE(out.font, nullptr);
    out.font->AfterLoad(1);
    out.font->RebuildGlyphTexture();
    const fs::path root = ORVEX_UI_TEST_SOURCE_ROOT;
    out.shader = CanvasTest::MakeShaderFromText(
        ReadUiGLTestFile(root / "PlayerData" / "Sources" / "Shaders" / "UI-DefaultFont.shader"));
    ASSERT_TRUE(out.shader->IsSupported());
    out.material = m_World->MaterialOf(out.shader, "Sample Text");
    auto* nativeMaterial = static_cast<::Material*>(out.material->m_CachedPtr);
    nativeMaterial->SetTexture(FastPropertyName("_MainTex").index, out.font->GetTexture());
    out.font->m_DefaultMaterial = PPtr<::Material>(nativeMaterial->GetInstanceID());
}
} // namespace UiOverlayGLTestSupport
