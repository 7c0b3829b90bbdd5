// Fixed-function programs on Mesa: every kind of configuration compiles and links under GLSL ES
// 1.00 (renderer 8) and 3.00 (renderer 11), and a textured stage draws the colour it describes.
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESFixedFunction.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsDevice/TextureCombiner.h"
#include "Runtime/GraphicsResources/Images/TextureFormat.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Packs source1 in bits 0-1, operand1 in 2-3, the operation from 8, source0 in 16-17, operand0 in
// 18-19 and the scale from 24. Nothing is masked, so arguments must fit their fields.
// FFCombiner(1, 1, 0, 2, 0, 1) gives 0x01010102.
uint32_t FFCombiner(int operation, int source0, int operand0, int source1, int operand1, int scale)
{
    return uint32_t(scale) << 24 | uint32_t(operand0) << 18 | uint32_t(source0) << 16 | uint32_t(operation) << 8 |
           uint32_t(operand1) << 2 | uint32_t(source1);
}

// Light types and combiner words are left as the key's construction sets them; the sweep
// overwrites the entries it uses.
FixedFunctionKeyGLES FFBaseKey()
{
    FixedFunctionKeyGLES key;
    key.stageCount = 0;
    key.lightCount = 0;
    key.cubeMask = 0;
    key.fogMode = 0;
    key.alphaFunc = 0;
    key.flags = 0;
    return key;
}

// Pairs a key with a description, so that a failed build names its configuration.
struct SweepKey
{
    std::string what;
    FixedFunctionKeyGLES key;
};

// Varies one group of fields at a time instead of crossing them all: 27 light keys, 4 lit
// variants, 4 fog modes, 9 alpha functions and 30 stage set-ups make 74 keys. A new key field
// needs its own loop here to be covered.
std::vector<SweepKey> SweepKeys()
{
    std::vector<SweepKey> keys;
    auto add = [&](const std::string& what, const FixedFunctionKeyGLES& key) { keys.push_back({what, key}); };
    // lights: 0-8 of each type, lit with and without specular and each colour-material mode
    for (uint32_t type = 0; type < 3; ++type)
        for (int count = 0; count <= 8; ++count)
        {
            FixedFunctionKeyGLES key = FFBaseKey();
            key.flags = kFFKeyLighting | (type == 1 ? kFFKeyAllLightsDirectional : 0);
            key.lightCount = uint8_t(count);
            // Each light has four bits, light 0 lowest. Two lights of type 1 turn the low byte
            // into 0x11, and the nibbles above stay as they were.
            for (int i = 0; i < count; ++i)
                key.lightTypes = (key.lightTypes & ~(0xFu << (4 * i))) | (type << (4 * i));
            std::ostringstream what;
            what << count << " lights of type " << type;
            add(what.str(), key);
        }
    const uint8_t lit[] = {kFFKeySpecular, kFFKeyColorMaterialEmission, kFFKeyColorMaterialAmbientDiffuse,
                           kFFKeyNoVertexColor};
    for (uint8_t extra : lit)
    {
        FixedFunctionKeyGLES key = FFBaseKey();
        key.flags = uint8_t(kFFKeyLighting | extra);
        key.lightCount = 2;
        // Light 0 is of type 2 and light 1 of type 0; the F nibbles stand for unused lights.
        key.lightTypes = 0xFFFFFF02u;
        add("lit with flag " + std::to_string(extra), key);
    }
    for (int fog = 0; fog <= 3; ++fog)
    {
        FixedFunctionKeyGLES key = FFBaseKey();
        key.fogMode = uint8_t(fog);
        add("fog " + std::to_string(fog), key);
    }
    for (int alpha = 0; alpha <= 8; ++alpha)
    {
        FixedFunctionKeyGLES key = FFBaseKey();
        key.alphaFunc = uint8_t(alpha);
        add("alpha " + std::to_string(alpha), key);
    }
    // stages: every operation over every source and operand, cube maps on odd stages
    const uint32_t words[] = {
        FFCombiner(0, 1, 0, 0, 0, 1),          FFCombiner(1, 1, 0, 3, 0, 2),
        FFCombiner(2, 2, 2, 0, 1, 1),          FFCombiner(4, 3, 3, 1, 0, 4),
        FFCombiner(0, 2, 1, 0, 0, 1) | 0x8A00u, // interpolate by one minus the constant's alpha
        FFCombiner(0, 1, 0, 3, 0, 1) | 0xA100u, // multiply-add with the texture
    };
    // The starting word moves with w, and stage i takes the word i places further on, wrapping at
    // six. Four stages from word 5 use words 5, 0, 1 and 2, so a word is tried in different stage
    // positions.
    for (int stages = 0; stages <= 4; ++stages)
        for (size_t w = 0; w < std::size(words); ++w)
        {
            FixedFunctionKeyGLES key = FFBaseKey();
            key.stageCount = uint8_t(stages);
            key.fogMode = uint8_t(stages % 4);
            for (int i = 0; i < stages; ++i)
            {
                key.combinerColor[i] = words[(w + size_t(i)) % std::size(words)];
                // Odd stages and stage 0 get equal colour and alpha words, while stage 2 gets
                // different ones, so both the joint and the split form of a stage are generated.
                key.combinerAlpha[i] = i % 2 ? key.combinerColor[i] : words[w];
                // With four stages this marks 1 and 3, a mask of 0x0A, which mixes cube and 2D
                // samplers in one shader.
                if (i % 2)
                    key.cubeMask |= uint8_t(1u << i);
            }
            add(std::to_string(stages) + " stages from word " + std::to_string(w), key);
        }
    return keys;
}

class FixedFunctionGLTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam());
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
    }
    void TearDown() override
    {
        // Deleting null does nothing, so this also works after a skipped SetUp.
        delete m_Device;
        m_Device = nullptr;
        ResetGLESTestState();
        m_Context.reset();
    }

    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
};

TEST_P(FixedFunctionGLTest, EveryKindOfConfigurationCompilesAndLinks)
{
    // Confirms that the device took the shading language meant for this context; otherwise the
    // sweep could pass twice on the same one.
    EXPECT_EQ(gGraphicsCaps.gles.featureLevel, GetParam() == 3 ? 300 : 200);
    for (const SweepKey& sweep : SweepKeys())
        EXPECT_NE(GetFixedFunctionProgramGLES(sweep.key), nullptr) << sweep.what;
    EXPECT_EQ(GLESEntryPoints.glGetError(), GLenum(GL_NO_ERROR));
}

// The texel (1, 0.502, 1, 1) times the constant (0.5, 1, 0.25, 1) gives (0.5, 0.502, 0.25, 1), or
// about 128, 128, 64 and 255. Red and blue come from the constant and green from the texture, so
// losing either input changes the pixel.
TEST_P(FixedFunctionGLTest, StageModulatesItsTextureByTheConstantColour)
{
    const TextureID texture = m_Device->CreateTextureID();
    const uint8_t texel[4] = {255, 128, 255, 255};
    m_Device->UploadTexture2D(texture, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 3, 0, 0);
    m_Device->SetTextureParams(texture, kTexDim2D, 0, 0, 1, false);

    const int32_t viewport[4] = {0, 0, m_Context->GetWidth(), m_Context->GetHeight()};
    m_Device->SetViewport(viewport);
    GfxRasterState raster;
    // Culling is off so that the winding of the strip has no bearing on the result.
    raster.cullMode = kCullOff;
    m_Device->SetRasterState(m_Device->CreateRasterState(raster));
    Matrix4x4f identity;
    // With identity for view, projection and world, the quad's corners are already clip
    // coordinates and fill the viewport.
    identity.SetIdentity();
    m_Device->SetViewMatrix(identity);
    m_Device->SetProjectionMatrix(identity);
    m_Device->SetWorldMatrix(identity);

    FixedFunctionStageValues stage;
    stage.texture = texture;
    stage.dimension = kTexDim2D;
    const float constant[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    std::copy(constant, constant + 4, stage.color);
    // The word is 0x01010102: operation 1 multiplies source 1, the texture, by source 2, the
    // constant, at scale 1. Using it for alpha too gives 1 * 1 = 1.
    stage.combinerColor = stage.combinerAlpha = FFCombiner(1, 1, 0, 2, 0, 1);
    static_cast<GfxDeviceGLES*>(m_Device)->SetTextureCombinersThreadable(1, &stage);

    struct Vertex
    {
        float position[3];
    };
    // In strip order these corners form two triangles sharing the diagonal. No texture coordinates
    // are supplied, which is harmless with a single texel to sample.
    const Vertex quad[4] = {{{-1, -1, 0}}, {{1, -1, 0}}, {{-1, 1, 0}}, {{1, 1, 0}}};
    VertexBuffer* vertices = m_Device->CreateVertexBuffer();
    m_Device->UpdateVertexBuffer(vertices, kBufferUsageStatic, 0, sizeof(quad), quad);
    VertexChannelLayout layout;
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    VertexChannelBindings channels;
    channels.Bind(kShaderChannelVertex, 0);

    m_Device->BeginFrame();
    const float black[4] = {0, 0, 0, 1};
    m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
    VertexStream stream{vertices, sizeof(Vertex)};
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangleStrip;
    range.vertexCount = 4;
    m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(layout), channels);
    EXPECT_EQ(GLESEntryPoints.glGetError(), GLenum(GL_NO_ERROR));
    // The pixel is read before the frame ends, while the back buffer still holds this draw.
    const std::array<uint8_t, 4> pixel = m_Context->ReadBackBufferPixel(16, 16);
    const int expected[4] = {128, 128, 64, 255};
    for (int k = 0; k < 4; ++k)
        EXPECT_LE(std::abs(int(pixel[k]) - expected[k]), 2) << "channel " << k;
    m_Device->EndFrame();
    // The buffer and texture belong to the device and must be returned before TearDown deletes it.
    m_Device->DeleteVertexBuffer(vertices);
    m_Device->DeleteTexture(texture);
}

INSTANTIATE_TEST_SUITE_P(APIs, FixedFunctionGLTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "ES" + std::to_string(info.param); });
} // namespace
