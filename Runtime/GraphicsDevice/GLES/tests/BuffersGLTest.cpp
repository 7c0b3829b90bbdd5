// The OpenGL ES device's buffers and draws on Mesa: indexed static buffers with a model-view-
// projection and a colour uniform colour the centre and leave the corners cleared; geometry written
// into the dynamic VBO each frame, with or without an index list, draws the same; for both renderers.

#include "Runtime/GraphicsDevice/DynamicVBO.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESRecordingEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestContext.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
struct QuadVertex
{
    float position[3];
    uint8_t color[4];
};
static_assert(sizeof(QuadVertex) == 16, "position and colour bytes");

// A quad over the whole clip space, white; the world matrix halves it around the centre.
const QuadVertex kBufferQuad[4] = {{{-1, -1, 0}, {255, 255, 255, 255}},
                             {{1, -1, 0}, {255, 255, 255, 255}},
                             {{1, 1, 0}, {255, 255, 255, 255}},
                             {{-1, 1, 0}, {255, 255, 255, 255}}};
const uint16_t kBufferQuadIndices[6] = {0, 1, 2, 0, 2, 3};

class BuffersGLTest : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLESTestContext>(GetParam());
        if (!m_Context->IsValid())
            GTEST_SKIP() << "no EGL context for API " << GetParam();
        m_Device = CreateGLESTestDevice(*m_Context);
        ASSERT_NE(m_Device, nullptr);
        // the quads draw through the fixed-function path: the constant colour, the world
        // matrix halving them around the centre
        Matrix4x4f identity, half;
        identity.SetIdentity();
        half.SetIdentity();
        half[0] = 0.5f;
        half[5] = 0.5f;
        m_Device->SetViewMatrix(identity);
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetWorldMatrix(half);
        const int32_t viewport[4] = {0, 0, m_Context->GetWidth(), m_Context->GetHeight()};
        m_Device->SetViewport(viewport);
        m_Device->SetRasterState(m_Device->CreateRasterState([] {
            GfxRasterState raster;
            raster.cullMode = kCullOff;
            return raster;
        }()));
        m_Layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        m_Layout.channels[kShaderChannelColor] = {0, 12, 2, 4};
        m_Channels.Bind(kShaderChannelVertex, 0);
    }

    void TearDown() override
    {
        if (m_Device)
        {
            delete m_Device;
            m_Device = nullptr;
        }
        ResetGLESTestState();
        m_Context.reset();
    }

    void SetQuadColor(const float color[4]) { m_Device->SetColor(color); }

    void ExpectCentreAndCorner(const uint8_t centre[4], const char* what)
    {
        const std::array<uint8_t, 4> inside = m_Context->ReadBackBufferPixel(32, 32);
        const std::array<uint8_t, 4> corner = m_Context->ReadBackBufferPixel(2, 2);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_LE(std::abs(int(inside[k]) - int(centre[k])), 1) << what << " centre channel " << k;
            EXPECT_EQ(corner[k], k == 3 ? 255 : 0) << what << " corner channel " << k;
        }
    }

    std::unique_ptr<GLESTestContext> m_Context;
    GfxDevice* m_Device = nullptr;
    VertexChannelLayout m_Layout;
    VertexChannelBindings m_Channels;
};

TEST_P(BuffersGLTest, IndexedStaticBuffersColourTheCentreAndLeaveTheCornersCleared)
{
    VertexBuffer* vertices = m_Device->CreateVertexBuffer();
    m_Device->UpdateVertexBuffer(vertices, kBufferUsageStatic, 0, sizeof(kBufferQuad), kBufferQuad);
    IndexBuffer* indices = m_Device->CreateIndexBuffer();
    m_Device->UpdateIndexBuffer(indices, kBufferUsageStatic, 0, sizeof(kBufferQuadIndices), kBufferQuadIndices);

    // three frames: the same buffers drawn again each frame, with another colour each time
    const float colors[3][4] = {{1, 0.5f, 0, 1}, {0, 1, 0, 1}, {0.25f, 0.25f, 1, 1}};
    const uint8_t expected[3][4] = {{255, 128, 0, 255}, {0, 255, 0, 255}, {64, 64, 255, 255}};
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Device->BeginFrame();
        const float black[4] = {0, 0, 0, 1};
        m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
        SetQuadColor(colors[frame]);
        VertexStream stream{vertices, sizeof(QuadVertex)};
        DrawBuffersRange range;
        range.indexCount = 6;
        range.vertexCount = 4;
        m_Device->DrawBuffers(indices, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(m_Layout), m_Channels);
        EXPECT_EQ(GLESEntryPoints.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ExpectCentreAndCorner(expected[frame], "static");
        m_Device->EndFrame();
    }
    m_Device->DeleteVertexBuffer(vertices);
    m_Device->DeleteIndexBuffer(indices);
}

TEST_P(BuffersGLTest, DynamicVBOChunksDrawEachFrame)
{
    DynamicVBO* vbo = m_Device->GetDynamicVBO();
    ASSERT_NE(vbo, nullptr);
    const float white[4] = {1, 1, 1, 1};
    const uint8_t expected[4] = {255, 255, 255, 255};
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Device->BeginFrame();
        const float black[4] = {0, 0, 0, 1};
        m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
        SetQuadColor(white);
        // two chunks in one frame: the second must not overwrite what the first drew from
        for (int chunk = 0; chunk < 2; ++chunk)
        {
            void* v = nullptr;
            uint16_t* i = nullptr;
            ASSERT_TRUE(vbo->GetChunk(sizeof(QuadVertex), 4, 4, kPrimitiveQuads, &v, &i));
            std::memcpy(v, kBufferQuad, sizeof(kBufferQuad));
            const uint16_t quad[4] = {0, 1, 2, 3};
            std::memcpy(i, quad, sizeof(quad));
            vbo->ReleaseChunk(4, 4);
            vbo->DrawChunk(m_Channels, m_Device->GetVertexDeclaration(m_Layout));
        }
        EXPECT_EQ(GLESEntryPoints.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ExpectCentreAndCorner(expected, "dynamic");
        m_Device->EndFrame();
    }
}

// Chunks without an index list (lines, trails, strips) draw straight from their vertices: the
// same full-screen quad as a strip, as two triangles and as a quad, two chunks a frame.
TEST_P(BuffersGLTest, DynamicVBOChunksWithoutIndicesDrawEachFrame)
{
    struct Case
    {
        const char* what;
        GfxPrimitiveType type;
        QuadVertex vertices[6];
        uint32_t count;
    };
    const QuadVertex& a = kBufferQuad[0];
    const QuadVertex& b = kBufferQuad[1];
    const QuadVertex& c = kBufferQuad[2];
    const QuadVertex& d = kBufferQuad[3];
    const Case cases[] = {
        {"strip", kPrimitiveTriangleStrip, {a, b, d, c}, 4},
        {"triangles", kPrimitiveTriangles, {a, b, c, a, c, d}, 6},
        {"quads", kPrimitiveQuads, {a, b, c, d}, 4},
    };
    DynamicVBO* vbo = m_Device->GetDynamicVBO();
    ASSERT_NE(vbo, nullptr);
    const float white[4] = {1, 1, 1, 1};
    const uint8_t expected[4] = {255, 255, 255, 255};
    for (const Case& test : cases)
        for (int frame = 0; frame < 3; ++frame)
        {
            m_Device->BeginFrame();
            const float black[4] = {0, 0, 0, 1};
            m_Device->Clear(kGfxClearAll, black, 1.0f, 0);
            SetQuadColor(white);
            for (int chunk = 0; chunk < 2; ++chunk)
            {
                void* v = nullptr;
                uint16_t* i = nullptr;
                ASSERT_TRUE(vbo->GetChunk(sizeof(QuadVertex), test.count, 0, test.type, &v, &i)) << test.what;
                EXPECT_EQ(i, nullptr) << test.what;
                std::memcpy(v, test.vertices, sizeof(QuadVertex) * test.count);
                vbo->ReleaseChunk(test.count, 0);
                vbo->DrawChunk(m_Channels, m_Device->GetVertexDeclaration(m_Layout));
            }
            EXPECT_EQ(GLESEntryPoints.glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << test.what;
            ExpectCentreAndCorner(expected, test.what);
            // every quarter of the quad: a strip or triangle list read from the wrong vertex
            // leaves one half, or all of it, uncovered
            const int w = m_Context->GetWidth(), h = m_Context->GetHeight();
            const int probes[4][2] = {{w * 3 / 8, h * 3 / 8}, {w * 5 / 8, h * 3 / 8},
                                      {w * 3 / 8, h * 5 / 8}, {w * 5 / 8, h * 5 / 8}};
            for (const auto& probe : probes)
                EXPECT_EQ(m_Context->ReadBackBufferPixel(probe[0], probe[1])[0], 255)
                    << test.what << " at " << probe[0] << ", " << probe[1];
            m_Device->EndFrame();
        }
}

INSTANTIATE_TEST_SUITE_P(APIs, BuffersGLTest, ::testing::Values(2, 3));
} // namespace
