/*
 * Drives GLSL programs and uniform blocks of the GLES device against a recording entry-point
 * table, then checks which GL calls came out. Program tests go in a fixed order: MakeProgram,
 * hand-written parameters, Ready to size the value buffer, Bind, then BeforeDrawCall, which sends
 * the matrices. Calls are cleared before the step under test, so the counts belong to that step
 * alone. Block tests write bytes into the device's uniform buffers and watch whether Flush uploads
 * them.
 */
#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESDeviceFixture.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
int32_t ProgramTestID(const char* name)
{
    return FastPropertyName(name).index;
}

// A GLSL program on the recording table (every compile and link succeeds, reflection finds
// nothing), its parameters written by hand as reflection would have.
class GLESProgramTest : public GLESDeviceFixture
{
protected:
    void SetUp() override { CreateDevice(kGfxRendererGLES20); }
    void TearDown() override
    {
        // Must run before the base TearDown, while the device still exists. The pointer is null
        // when a test has already destroyed its program.
        if (m_Program)
            m_Device->DestroyGpuProgram(m_Program);
        m_Program = nullptr;
        GLESDeviceFixture::TearDown();
    }

    // Call this before adding parameters: the constructor is given m_Params, and the tests write
    // their own entries into it afterwards.
    void MakeProgram()
    {
        m_Program = new GlslGpuProgramGLES("void main() {}", m_Params);
        ASSERT_TRUE(m_Program->IsSupported());
    }

    // Call after the last Add call and before Bind. The buffer is sized from the finalized list,
    // and Bind passes its address on, so m_Values must not be resized after that.
    void Ready()
    {
        m_Params.Finalize();
        m_Program->GetUniformCache().Create(m_Params);
        m_Values.assign(size_t(m_Params.GetValuesSize()), 0);
        m_Params.PrepareValues(nullptr, nullptr, m_Values.data(), m_Values.data(), nullptr, nullptr);
    }

    void Bind()
    {
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* params[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        programs[kShaderVertex] = m_Program;
        params[kShaderVertex] = &m_Params;
        buffers[kShaderVertex] = m_Values.data();
        Device().SetShadersThreadable(programs, params, buffers);
    }

    // Argument 0 of glUniformMatrix4fv is the uniform location. Locations are kept in call order,
    // so the comparisons check the order of the uploads as well as the set.
    std::vector<long long> MatrixLocations() const
    {
        std::vector<long long> locations;
        for (const GLESRecordedCall& call : GLESRecordingEntryPoints::Get().GetCalls())
            if (call.name == "glUniformMatrix4fv")
                locations.push_back(call.Int(0));
        return locations;
    }

    GpuProgramParameters m_Params;
    GlslGpuProgramGLES* m_Program = nullptr;
    std::vector<uint8_t> m_Values;
};

TEST_F(GLESProgramTest, MatricesGoUpByWhatChanged)
{
    MakeProgram();
    // 5, 6 and 7 are made-up uniform locations that tell the three matrices apart in the
    // recording. The -1 keeps them out of any block; the block test below passes 0 there, for its
    // first block.
    m_Params.AddMatrixParam(5, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, -1, nullptr);
    m_Params.AddMatrixParam(6, kShaderParamFloat, "glstate_matrix_modelview0", 4, 4, -1, nullptr);
    m_Params.AddMatrixParam(7, kShaderParamFloat, "_Object2World", 4, 4, -1, nullptr);
    Ready();
    Bind();

    // a new program takes every matrix it uses
    Device().BeforeDrawCall();
    EXPECT_EQ(MatrixLocations(), (std::vector<long long>{5, 6, 7}));

    // an unchanged draw: only the model-view-projection product (its projection bit stays set)
    GL().ClearCalls();
    Device().BeforeDrawCall();
    EXPECT_EQ(MatrixLocations(), (std::vector<long long>{5}));

    Matrix4x4f world;
    world.SetIdentity();
    // Element (0, 3) is the x translation. All three matrices depend on the world matrix, so all
    // three are due again.
    world.Get(0, 3) = 2.0f;
    Device().SetWorldMatrix(world);
    GL().ClearCalls();
    Device().BeforeDrawCall();
    EXPECT_EQ(MatrixLocations(), (std::vector<long long>{5, 6, 7}));
}

// Reading the model-view product between a new world matrix and the draw (as a renderer does to
// place its geometry) leaves the draw's uploads as they were: every matrix of the new world goes up.
TEST_F(GLESProgramTest, AModelViewReadBeforeTheDrawKeepsTheUploadsDue)
{
    MakeProgram();
    m_Params.AddMatrixParam(5, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, -1, nullptr);
    m_Params.AddMatrixParam(6, kShaderParamFloat, "glstate_matrix_modelview0", 4, 4, -1, nullptr);
    m_Params.AddMatrixParam(7, kShaderParamFloat, "_Object2World", 4, 4, -1, nullptr);
    Ready();
    Bind();
    Matrix4x4f view;
    view.SetIdentity();
    // View moves along x and world along y, so each element of the product shows which of the two
    // matrices took part.
    view.Get(0, 3) = 5.0f;
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(1, 3) = 7.0f;
    Device().SetViewMatrix(view);
    // This draw uses up the uploads owed to a newly bound program, so those in the loop come from
    // the matrix change alone.
    Device().BeforeDrawCall();

    for (const char* change : {"world", "view"})
    {
        SCOPED_TRACE(change);
        if (std::string(change) == "world")
            Device().SetWorldMatrix(world);
        else
            Device().SetViewMatrix(view);
        const Matrix4x4f& product = Device().GetWorldViewMatrix();
        // The second pass expects 0, not 7: after SetViewMatrix the product no longer holds the
        // world translation set in the first pass.
        EXPECT_FLOAT_EQ(product.Get(1, 3), std::string(change) == "world" ? 7.0f : 0.0f);
        GL().ClearCalls();
        Device().BeforeDrawCall();
        EXPECT_EQ(MatrixLocations(), (std::vector<long long>{5, 6, 7}));
    }
    EXPECT_FLOAT_EQ(Device().GetWorldViewMatrix().Get(0, 3), 5.0f);
}

TEST_F(GLESProgramTest, TheSameProgramAgainMakesNoCall)
{
    MakeProgram();
    m_Params.AddVectorParam(2, kShaderParamFloat, 4, "_PTestColor", -1, nullptr);
    Ready();
    Bind();
    EXPECT_EQ(Count("glUseProgram"), 1);
    EXPECT_EQ(Count("glUniform4fv"), 1);
    GL().ClearCalls();
    Bind();
    // Neither the program nor its values are sent again, as both equal what the first Bind left in
    // GL.
    EXPECT_TRUE(Calls().empty());

    // the fixed-function path: no program, and its matrices are no longer this program's
    GpuProgram* none[kShaderTypeCount] = {};
    const GpuProgramParameters* noParams[kShaderTypeCount] = {};
    const uint8_t* noBuffers[kShaderTypeCount] = {};
    Device().SetShadersThreadable(none, noParams, noBuffers);
    EXPECT_FALSE(Device().IsShaderActive(kShaderVertex));
    EXPECT_EQ(Device().GetBuiltinObjectMatrixBindings(kShaderVertex)[0].index, -1);
}

TEST_F(GLESProgramTest, DestroyingTheCurrentProgramForgetsIt)
{
    MakeProgram();
    Ready();
    Bind();
    EXPECT_TRUE(Device().IsShaderActive(kShaderVertex));
    m_Device->DestroyGpuProgram(m_Program);
    // Cleared so that TearDown does not destroy the program a second time.
    m_Program = nullptr;
    EXPECT_FALSE(Device().IsShaderActive(kShaderVertex));
    EXPECT_EQ(Device().GetDeviceState().currentProgram, 0u);
}

class GLESUniformBufferTest : public GLESDeviceFixture
{
};

TEST_F(GLESUniformBufferTest, OneNameAndSizeMakeOneBuffer)
{
    const int32_t name = ProgramTestID("_PTestBlock");
    Device().GetOrCreateConstantBuffer(name, 64);
    Device().GetOrCreateConstantBuffer(name, 64);
    EXPECT_EQ(Count("glGenBuffers"), 1);
    // The size is part of the key: the same name with 128 bytes gets a buffer of its own beside
    // the 64-byte one.
    Device().GetOrCreateConstantBuffer(name, 128);
    EXPECT_EQ(Count("glGenBuffers"), 2);
    EXPECT_EQ(Device().GetDeviceState().uniformBuffers.Count(), 2);
}

TEST_F(GLESUniformBufferTest, EqualBytesLeaveTheBlockClean)
{
    ConstantBuffersGLES& buffers = Device().GetDeviceState().uniformBuffers;
    const int32_t name = ProgramTestID("_PTestBlock");
    buffers.GetOrCreate(name, 64);
    const int index = buffers.Find(name, 3, 64);
    ASSERT_EQ(index, 0);
    // 16 floats are 64 bytes, exactly the block's size, so each Write covers the whole block.
    float bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = float(i);
    buffers.Write(index, 0, bytes, sizeof(bytes));
    GL().ClearCalls();
    buffers.Flush();
    EXPECT_EQ(Count("glBufferData"), 1);
    EXPECT_EQ(Count("glBindBufferBase"), 1);

    buffers.Write(index, 0, bytes, sizeof(bytes));
    GL().ClearCalls();
    buffers.Flush();
    EXPECT_EQ(buffers.GetBuffer(index).dirty, 0);
    EXPECT_EQ(Count("glBufferData"), 0);
    EXPECT_EQ(Count("glBindBufferBase"), 0);

    // One changed float, 3 to 100, is enough to make the block due for upload again.
    bytes[3] = 100.0f;
    buffers.Write(index, 0, bytes, sizeof(bytes));
    GL().ClearCalls();
    buffers.Flush();
    EXPECT_EQ(Count("glBufferData"), 1);
}

TEST_F(GLESUniformBufferTest, BlockMatricesGoThroughTheBlockOnlyWhenTheyChange)
{
    GpuProgramParameters params;
    GlslGpuProgramGLES* program = new GlslGpuProgramGLES("void main() {}", params);
    const int32_t name = ProgramTestID("_PTestMatrices");
    // the recording's reflection answers one nameless block: this test's block replaces it
    params.ClearConstantBuffers();
    params.AddConstantBuffer(name, 64, 0);
    // Here the first argument is the place inside block 0, not a uniform location, which is why
    // the matrix is later read from the start of the block's data.
    params.AddMatrixParam(0, kShaderParamFloat, "glstate_matrix_mvp", 4, 4, 0, nullptr);
    params.Finalize();
    Device().GetOrCreateConstantBuffer(name, 64);
    // The extra byte keeps the vector non-empty, so data() points at real storage even if the
    // parameters need no value bytes.
    std::vector<uint8_t> values(size_t(params.GetValuesSize()) + 1);
    GpuProgram* programs[kShaderTypeCount] = {};
    const GpuProgramParameters* lists[kShaderTypeCount] = {};
    const uint8_t* buffers[kShaderTypeCount] = {};
    programs[kShaderVertex] = program;
    lists[kShaderVertex] = &params;
    buffers[kShaderVertex] = values.data();
    Device().SetShadersThreadable(programs, lists, buffers);

    Matrix4x4f projection;
    projection.SetIdentity();
    Device().SetViewMatrix(projection);
    // View and world add nothing, so the product equals the projection and its first element must
    // arrive in the block as 2.
    projection.Get(0, 0) = 2.0f;
    Device().SetProjectionMatrix(projection);
    Device().GetDeviceState().uniformBuffers.Flush(); // the fresh blocks' first upload
    GL().ClearCalls();
    Device().BeforeDrawCall();
    EXPECT_EQ(Count("glUniformMatrix4fv"), 0);
    EXPECT_EQ(Count("glBufferData"), 1);
    EXPECT_EQ(Count("glBindBufferBase"), 1);
    float stored[16];
    const ConstantBuffersGLES& blocks = Device().GetDeviceState().uniformBuffers;
    // The test's block was made last, so it sits at Count() - 1.
    std::memcpy(stored, blocks.GetBuffer(blocks.Count() - 1).data, sizeof(stored));
    EXPECT_EQ(stored[0], 2.0f);

    GL().ClearCalls();
    Device().BeforeDrawCall();
    // With plain uniforms an unchanged draw still sends the product; in a block the equal bytes
    // leave nothing to upload.
    EXPECT_EQ(Count("glBufferData"), 0);
    m_Device->DestroyGpuProgram(program);
}
} // namespace
