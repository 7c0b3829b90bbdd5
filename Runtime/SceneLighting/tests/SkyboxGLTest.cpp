// The sample six-sided sky on the OpenGL ES devices (Mesa): seen along +Z from the origin, the
// middle of the target shows the +Z face's colour, and a turn towards -X shows the -X face's.

#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/SceneLighting/Skybox.h"
#include "Runtime/SceneLighting/tests/ProjectorTestSupport.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/ShadersAndMaterials/Shader.h"
#include "Runtime/ShadersAndMaterials/ShaderValueLookup.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

namespace
{
constexpr int kSkyGLSize = 32;
// +Z, -Z, +X, -X, +Y, -Y, as the sample's passes draw them.
const char* const kSkyGLFaceNames[6] = {"_FrontTex", "_BackTex", "_LeftTex",
                                        "_RightTex", "_UpTex",   "_DownTex"};
const std::array<int, 3> kSkyGLColors[6] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                            {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

// Joins a GLES context fixture with the projector helpers, so both must be set up and torn down by
// hand here; m_Ready records whether the second half was reached.
class SkyboxGLTest : public GLESContextDeviceTest, public ProjectorTestBase
{
protected:
    void SetUp() override
    {
        // The context comes first. If the base skips or fails fatally, m_Ready stays false and the
        // projector half is never started.
        GLESContextDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SetUpProjectorGLTest();
        m_Ready = true;
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even after a skipped SetUp, hence the guard. The sky's buffers
        // go first and the context fixture last, the reverse of SetUp.
        if (m_Ready)
        {
            ReleaseSkyboxBuffers();
            TearDownProjectorGLTest();
        }
        GLESContextDeviceTest::TearDown();
    }

    // Builds a 4 x 4 texture with the same colour in all 16 texels, so neither filtering nor the
    // exact sample point can change what a face shows.
    Texture2D* MakeFlatTexture(const std::array<int, 3>& color)
    {
        void* memory = AllocateObjectMemory(sizeof(Texture2D), kMemBaseObject);
        auto* texture = new (memory) Texture2D(kMemBaseObject, kCreateObjectDefault);
        Object::AllocateInstanceID(texture);
        texture->Reset();
        m_Objects.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
        uint8_t* pixels = texture->GetRawImageData();
        for (int i = 0; i < 16; ++i)
        {
            pixels[i * 4 + 0] = uint8_t(color[0]);
            pixels[i * 4 + 1] = uint8_t(color[1]);
            pixels[i * 4 + 2] = uint8_t(color[2]);
            pixels[i * 4 + 3] = 255;
        }
        texture->SetWrapMode(1);
        // Comes after the loop, so that the filled pixels are what gets applied.
        texture->Apply(false, false);
        return texture;
    }

    // Draws the sky over a black target and returns the middle pixel's RGB. None of the six face
    // colours is black, so a sky that drew nothing fails the comparison.
    std::array<int, 3> CentreAfterSky(Material& sky, const Matrix4x4f& view)
    {
        const int32_t viewport[4] = {0, 0, kSkyGLSize, kSkyGLSize};
        m_Device->SetViewport(viewport);
        const float clear[4] = {0, 0, 0, 1};
        m_Device->Clear(kGfxClearAll, clear, 1.0f, 0);
        // The turn reaches the sky only through the device's view matrix; m_Camera is passed
        // unchanged for both cases.
        m_Device->SetViewMatrix(view);
        RenderSkybox(&sky, m_Camera);
        const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(kSkyGLSize / 2, kSkyGLSize / 2);
        return {pixel[0], pixel[1], pixel[2]};
    }

    bool m_Ready = false;
};

TEST_P(SkyboxGLTest, TheMiddleShowsTheFaceTheCameraLooksAt)
{
    // Four parent steps climb from this source file through tests, SceneLighting and Runtime to
    // the root, so the source tree must be present when the test runs.
    const std::filesystem::path path =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
        "PlayerData" / "Sources" / "Shaders" / "Sample-Skybox6.shader";
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that can't be opened also reads as empty text, so this stops the test before a shader
    // is made from nothing.
    ASSERT_FALSE(text.empty());
    Material* sky = MakeMaterial(MakeShader(text.c_str()));
    for (int face = 0; face < 6; ++face)
        sky->SetTexture(FastPropertyName(kSkyGLFaceNames[face]).index, MakeFlatTexture(kSkyGLColors[face]));
    ASSERT_EQ(sky->GetPassCount(), 6);

    struct Case
    {
        const char* name;
        Matrix4x4f view;
        int face;
    };
    // The view flips z: the camera looks along +Z of the world; a quarter turn looks along -X.
    Matrix4x4f alongZ;
    alongZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    Matrix4x4f alongMinusX;
    alongMinusX.SetIdentity();
    // Rows 0 and 2 become (0, 0, -1) and (1, 0, 0), so view z equals world x: the world point (-1,
    // 0, 0) lands at view z = -1, in front of the camera.
    alongMinusX.Get(0, 0) = 0.0f;
    alongMinusX.Get(0, 2) = -1.0f;
    alongMinusX.Get(2, 2) = 0.0f;
    alongMinusX.Get(2, 0) = 1.0f;
    // The last number indexes both face tables: 0 expects red (255, 0, 0), 3 expects yellow (255,
    // 255, 0).
    const Case cases[] = {{"+Z", alongZ, 0}, {"-X", alongMinusX, 3}};
    for (const Case& c : cases)
    {
        const std::array<int, 3> got = CentreAfterSky(*sky, c.view);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_LE(std::abs(got[size_t(channel)] - kSkyGLColors[c.face][size_t(channel)]), 2)
                << c.name << " channel " << channel << ": " << got[size_t(channel)];
    }
}

// Each value runs the whole test once; the parameter isn't read in this fixture, only passed on to
// its base.
INSTANTIATE_TEST_SUITE_P(Apis, SkyboxGLTest, ::testing::Values(2, 3));
} // namespace
