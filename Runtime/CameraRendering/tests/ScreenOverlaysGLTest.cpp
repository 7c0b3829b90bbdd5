// The splash screen drawn through the camera layer's GUI-texture drawer on the OpenGL ES devices
// (Mesa): a 160 x 284 frame at one second after start-up matches its golden image, per channel
// within 2. The splash textures are made as the player data's builder makes them, the shader is
// the project's "Internal-GUITexture.shader".
//
// ORVEX_UPDATE_GOLDEN_IMAGES=1 in the environment writes the frame as the new golden image (look
// at it before committing it).

#include "Runtime/CameraRendering/GUITexture.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/CameraRendering/ScreenOverlayGUIDrawer.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/ImageFiles.h"
#include "Runtime/GraphicsResources/Images/Image.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/ScreenOverlays.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/BuildRegistration.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kSplashFrameWidth = 160;
constexpr int kSplashFrameHeight = 284;

// The texture source is a plain function, so it finds the textures through these globals. The
// fixture creates them in SetUp, and destroys and nulls them in TearDown.
Texture2D* s_SplashCube = nullptr;
Texture2D* s_SplashText = nullptr;
Texture2D* s_SplashBack = nullptr;

// Climbs from this source file's path: the four steps drop the file name, tests, CameraRendering
// and Runtime, which leaves the project root. The path compiled in must still exist when the test
// runs.
std::filesystem::path SplashGLTestRoot()
{
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

// A file that cannot be opened gives an empty string, which the callers check for. Binary mode
// keeps the PNG's bytes unchanged.
std::string ReadSplashGLTestFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// RGBA32 pixels as the builder's "solid" and "checker" kinds make them (checker: 8-pixel squares,
// the odd ones black).
Texture2D* MakeSplashGLTestTexture(int width, int height, const uint8_t color[4], bool checker)
{
    auto* texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    // On failure the texture is returned without pixels, so the caller still owns an object to
    // destroy.
    if (!texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 0))
        return texture;
    uint8_t* pixels = texture->GetRawImageData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            static const uint8_t kBlack[4] = {0, 0, 0, 255};
            // Adds the square's column and row: pixel (8, 0) gives 1 + 0, odd and black, while (8,
            // 8) gives 1 + 1, even and coloured.
            const bool odd = checker && ((x / 8 + y / 8) & 1) != 0;
            std::memcpy(pixels + (size_t(y) * size_t(width) + size_t(x)) * 4, odd ? kBlack : color, 4);
        }
    // The pixels were written straight into the image data, so Apply has to follow the loop.
    texture->Apply(false, false);
    return texture;
}

Texture2D* FindSplashGLTestTexture(const char* name)
{
    // Made a std::string so that == compares the characters, not the pointers. The match is exact,
    // and an unknown name gives null.
    const std::string n = name;
    if (n == "OrvexSplash-cube.png")
        return s_SplashCube;
    if (n == "OrvexSplash-text.png")
        return s_SplashText;
    if (n == "OrvexSplashBack.png")
        return s_SplashBack;
    return nullptr;
}

class ScreenOverlaysGLTest : public GLESContextDeviceTest
{
protected:
    void SetUp() override
    {
        // The frame's own size, not the fixture's default context.
        m_Context = std::make_unique<GLESTestContext>(GetParam(), kSplashFrameWidth, kSplashFrameHeight);
        // Skipping leaves SetUp here, but TearDown still runs, so it must cope with textures and a
        // shader that were never made.
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        ObjectRegistryStaticInitialize();
        // Class registration outlasts a single test, and this set-up runs once per API, so only
        // the first pass registers.
        if (ClassInfoById(Shader::kClassID) == nullptr)
        {
            RegisterBuildClasses();
            RegisterAllClasses();
        }
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();

        m_Shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Shader->Reset();
        const std::string source = ReadSplashGLTestFile(SplashGLTestRoot() / "PlayerData" / "Sources" / "Shaders" /
                                                        "Internal-GUITexture.shader");
        ASSERT_FALSE(source.empty());
        ASSERT_TRUE(m_Shader->SetScriptText(source.c_str()));
        // The drawer now uses this shader through a raw pointer; TearDown removes the override
        // before it destroys the shader.
        GUITexture::SetShaderOverride(m_Shader);

        const uint8_t cube[4] = {235, 235, 235, 255}, text[4] = {255, 255, 255, 255}, back[4] = {34, 44, 55, 255};
        // At 32 x 32 the checker has four by four squares.
        s_SplashCube = MakeSplashGLTestTexture(32, 32, cube, true);
        s_SplashText = MakeSplashGLTestTexture(64, 16, text, false);
        s_SplashBack = MakeSplashGLTestTexture(8, 8, back, false);
        SetScreenOverlayTextureSource(&FindSplashGLTestTexture);
        // The unary plus turns the lambda into a plain function pointer. A constant time makes the
        // frame the same on each run.
        SetScreenOverlayTimeSource(+[] { return 1.0; });
        InstallScreenOverlayDrawer();
        // Window, context and viewport share one size, so the frame read back has exactly the
        // golden image's dimensions.
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSplashFrameWidth, kSplashFrameHeight));
    }

    void TearDown() override
    {
        // The drawer and its sources are detached first, so nothing can ask for a texture or
        // shader that is about to be destroyed.
        UninstallScreenOverlayDrawer();
        SetScreenOverlayTimeSource(nullptr);
        SetScreenOverlayTextureSource(nullptr);
        GUITexture::SetShaderOverride(nullptr);
        GetRenderManager().Reset();
        // Loops over the addresses of the globals, so that each one can be set to null as well as
        // destroyed.
        for (Texture2D** texture : {&s_SplashCube, &s_SplashText, &s_SplashBack})
            if (*texture != nullptr)
            {
                DestroySingleObject(*texture);
                *texture = nullptr;
            }
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        m_Shader = nullptr;
        // The base goes last, so the textures and the shader are destroyed while the device and
        // context are still there.
        GLESContextDeviceTest::TearDown();
    }

    Shader* m_Shader = nullptr;
};

TEST_P(ScreenOverlaysGLTest, TheSplashAtOneSecondMatchesItsGoldenFrame)
{
    const int32_t viewport[4] = {0, 0, kSplashFrameWidth, kSplashFrameHeight};
    m_Device->SetViewport(viewport);
    DrawSplashScreen();
    std::vector<uint8_t> frame = m_Context->ReadBackBuffer();
    // Only the colour is compared: the back buffer's alpha is what blending left there.
    for (size_t i = 3; i < frame.size(); i += 4)
        frame[i] = 255;

    const std::filesystem::path golden = SplashGLTestRoot() / "Runtime" / "CameraRendering" / "tests" / "data" /
                                         "SplashFrame160x284.png";
    const char* update = std::getenv("ORVEX_UPDATE_GOLDEN_IMAGES");
    // Only the API 3 run writes the image, so the two APIs do not overwrite each other's result.
    // In the default order API 2 runs first and is still compared with the old file.
    if (update != nullptr && std::string(update) == "1" && GetParam() == 3)
    {
        const ImageReference image(kSplashFrameWidth, kSplashFrameHeight, kSplashFrameWidth * 4, kTexFormatRGBA32,
                                   frame.data());
        ASSERT_TRUE(WriteImageAsPNGFile(image, golden.string()));
    }

    // Read after a possible update, so an updating run also checks that the written PNG loads back
    // to the same pixels.
    const std::string bytes = ReadSplashGLTestFile(golden);
    ASSERT_FALSE(bytes.empty()) << golden;
    auto* expected =
        static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    expected->Reset();
    // The results are held in flags instead of asserted at once: a failed ASSERT returns from the
    // test and would skip destroying the texture.
    const bool loaded =
        expected->LoadImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), false, false);
    std::vector<ColorRGBA32> pixels(size_t(kSplashFrameWidth) * kSplashFrameHeight);
    // The conditions stop at the first failure, so pixels are only fetched once the size is known
    // to match the buffer.
    const bool read = loaded && expected->GetDataWidth() == kSplashFrameWidth &&
                      expected->GetDataHeight() == kSplashFrameHeight &&
                      expected->GetPixels32(0, pixels.data(), int(pixels.size()));
    DestroySingleObject(expected);
    ASSERT_TRUE(read) << "the golden image did not load as a 160 x 284 image";

    // Counts channels, not pixels. A difference of 2 passes and 3 counts, so 200 against 202 is
    // fine and against 203 is not. Only the first ten are printed, but the counter takes in the
    // rest as well.
    int differing = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const uint8_t want[3] = {pixels[i].r, pixels[i].g, pixels[i].b};
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(frame[i * 4 + size_t(c)]) - int(want[c])) > 2 && differing++ < 10)
                ADD_FAILURE() << "pixel (" << i % kSplashFrameWidth << ", " << i / kSplashFrameWidth << ") channel "
                              << c << ": " << int(frame[i * 4 + size_t(c)]) << " against " << int(want[c]);
    }
    EXPECT_EQ(differing, 0);
}

// The values are the OpenGL ES versions that GetParam returns; each one gets its own context and
// device.
INSTANTIATE_TEST_SUITE_P(Apis, ScreenOverlaysGLTest, ::testing::Values(2, 3));
} // namespace
