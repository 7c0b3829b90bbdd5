// Skinning by transform feedback on the recording table: stored bone counts, the transport each
// count gets, the generated shader text, program sharing, the captured varyings, the job queue and
// its flush, and the build failures with their messages.

#include "Runtime/GraphicsDevice/GLES/GLESGpuSkinning.h"
#include "Runtime/GraphicsDevice/GLES/GLESSkinPoseBuffer.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESDeviceFixture.h"
#include "Runtime/GraphicsDevice/GLES/tests/GLESTestSupport.h"

#include <string>
#include <vector>

namespace
{
using GLESTest::CaptureConsole;
using GLESTest::s_Console;

// Position has no bit in this pair: the text expected for mask 0 still declares in_vertex and
// out_pos, so the two bits only add channels to it.
constexpr uint32_t kNormalAndTangent = kSkinChannelNormalBit | kSkinChannelTangentBit;

// Runs the skinning code on recorded GL calls, so a test can count and order them without a
// driver. Buffers and poses made through the helpers go into two lists that TearDown deletes; a
// test that deletes one itself must also take it off its list.
class SkinningGLESTest : public GLESDeviceFixture
{
protected:
    void SetUp() override
    {
        // The caps are written after the base set-up, so these values are in force when a test's
        // first pose update picks a transport.
        GLESDeviceFixture::SetUp();
        gGraphicsCaps.gles.maxVertexUniforms = 1024;
        gGraphicsCaps.gles.useGeneratedUniformBlocks = true;
        gGraphicsCaps.gles.maxUniformBlockSize = 16384;
        gGraphicsCaps.maxTextureSize = 4096;
        s_Console.clear();
        SetPrintConsoleHook(&CaptureConsole);
    }

    // The hook comes off first, so nothing printed during clean-up lands in s_Console. The buffers
    // and poses need a live m_Device, so they go before the base fixture is torn down.
    void TearDown() override
    {
        SetPrintConsoleHook(nullptr);
        for (VertexBuffer* buffer : m_Buffers)
            m_Device->DeleteVertexBuffer(buffer);
        for (GPUSkinPoseBuffer* poses : m_Poses)
            m_Device->DeleteGPUSkinPoseBuffer(poses);
        GLESDeviceFixture::TearDown();
    }

    // Usage 3, which the tests use for skinning destinations, passes null data and so only gives
    // the buffer a size; other usages are filled with zeros. Tests find buffers by their distance
    // from the end of m_Buffers, so the push order matters.
    VertexBuffer* Buffer(int usage, uint32_t size)
    {
        VertexBuffer* buffer = m_Device->CreateVertexBuffer();
        std::vector<uint8_t> bytes(size, 0);
        m_Device->UpdateVertexBuffer(buffer, usage, 0, size, usage == 3 ? nullptr : bytes.data());
        m_Buffers.push_back(buffer);
        return buffer;
    }

    GPUSkinPoseBuffer* Poses(int32_t count)
    {
        GPUSkinPoseBuffer* poses = m_Device->CreateGPUSkinPoseBuffer();
        // A count of 0 still gets one matrix, so data() points at a real element while the update
        // is told 0.
        std::vector<Matrix4x4f> matrices(size_t(count > 0 ? count : 1));
        for (Matrix4x4f& m : matrices)
            m.SetIdentity();
        m_Device->UpdateSkinPoseBuffer(poses, matrices.data(), count);
        m_Poses.push_back(poses);
        return poses;
    }

    // One job over four vertices whose source holds the channels of mask.
    void Skin(GPUSkinPoseBuffer* poses, uint32_t mask, int bonesPerVertex, bool flush)
    {
        // Position takes 12 bytes, a normal 12 and a tangent 16: mask 0 gives 12, both bits give
        // 12 + 12 + 16 = 40.
        const int32_t stride = 12 + ((mask & kSkinChannelNormalBit) ? 12 : 0) + ((mask & kSkinChannelTangentBit) ? 16 : 0);
        SkinSourceBuffers source;
        source.vertexBuffer = Buffer(0, 4 * uint32_t(stride));
        // 32 bytes a vertex hold four float weights and four 32-bit indices, the largest layout,
        // so one size serves 1, 2 and 4 bones.
        source.skinBuffer = Buffer(0, 4 * 32);
        // Each call leaves source, skin data and destination, in this order, as the last three
        // entries of m_Buffers; later tests index them that way.
        VertexBuffer* destination = Buffer(3, 4 * uint32_t(stride));
        m_Device->SkinOnGPU(source, 4, poses, destination, stride, bonesPerVertex, mask, flush);
    }

    // The cast is unchecked: poses must come from a device that makes transform feedback pose
    // buffers, and must not be null.
    static TFMethod* Transport(GPUSkinPoseBuffer* poses)
    {
        return static_cast<TransformFeedbackSkinPoseBuffer*>(poses)->GetTransport();
    }

    std::vector<VertexBuffer*> m_Buffers;
    std::vector<GPUSkinPoseBuffer*> m_Poses;
};

// Counts round up, so 30 becomes 32 and 81 becomes 88, while exact multiples and 0 stay as they
// are. Rounding lets meshes with nearby bone counts end up with the same program key.
TEST_F(SkinningGLESTest, BoneCountsAreStoredAsMultiplesOfEight)
{
    const struct
    {
        int32_t given;
        int32_t stored;
    } cases[] = {{30, 32}, {1, 8}, {8, 8}, {80, 80}, {81, 88}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Poses(c.given)->GetBoneCount(), c.stored) << c.given << " bones";
}

TEST_F(SkinningGLESTest, EachBoneCountGetsTheTransportThatHoldsIt)
{
    // (1024 / 4 - 10) / 3 = 82 bones fit the uniform space; 88 * 48 bytes fit a 16 KB block
    const struct
    {
        int32_t bones;
        bool generatedBlocks;
        int32_t blockSize;
        int kind;
    } cases[] = {
        {80, true, 16384, kSkinTransportUniform},
        {88, true, 16384, kSkinTransportUniformBuffer},
        {88, false, 16384, kSkinTransportTexture},
        {88, true, 88 * 48 - 1, kSkinTransportTexture},
        {88, true, 88 * 48, kSkinTransportUniformBuffer},
    };
    // The caps are set before Poses, because the update inside it is what chooses the transport.
    // The two block sizes around 88 * 48 = 4224 pin the limit as inclusive: 4224 still takes the
    // block, 4223 falls through to the texture.
    for (const auto& c : cases)
    {
        gGraphicsCaps.gles.useGeneratedUniformBlocks = c.generatedBlocks;
        gGraphicsCaps.gles.maxUniformBlockSize = c.blockSize;
        TFMethod* transport = Transport(Poses(c.bones));
        ASSERT_NE(transport, nullptr);
        EXPECT_EQ(transport->GetKind(), c.kind) << c.bones << " bones, blocks " << c.generatedBlocks << ", block size "
                                                << c.blockSize;
    }
}

// Growth from 30 to 88 bones passes the 82 that fit as uniforms and forces a new transport.
// Shrinking back changes only the stored count, to 32, so the kind depends on the buffer's past as
// well as on its present count.
TEST_F(SkinningGLESTest, ATransportIsReplacedOnlyWhenTheBonesOutgrowIt)
{
    GPUSkinPoseBuffer* poses = Poses(30);
    EXPECT_EQ(Transport(poses)->GetKind(), kSkinTransportUniform);
    // The matrices are left unset because only kinds and counts are checked here.
    std::vector<Matrix4x4f> matrices(88);
    m_Device->UpdateSkinPoseBuffer(poses, matrices.data(), 88);
    EXPECT_EQ(Transport(poses)->GetKind(), kSkinTransportUniformBuffer);
    EXPECT_EQ(poses->GetBoneCount(), 88);
    // the uniform buffer holds 30 bones as well: it stays
    m_Device->UpdateSkinPoseBuffer(poses, matrices.data(), 30);
    EXPECT_EQ(Transport(poses)->GetKind(), kSkinTransportUniformBuffer);
    EXPECT_EQ(poses->GetBoneCount(), 32);
}

TEST_F(SkinningGLESTest, PoseBuffersNeedOpenGLES3)
{
    // The fixture's device is replaced by an ES 2 one. No buffer or pose has been made yet, so
    // TearDown has nothing that belonged to the old device.
    delete m_Device;
    m_Device = nullptr;
    CreateDevice(kGfxRendererGLES20);
    EXPECT_EQ(m_Device->CreateGPUSkinPoseBuffer(), nullptr);
    // A caller may hand the null result straight back, so deleting null has to be accepted.
    m_Device->DeleteGPUSkinPoseBuffer(nullptr);
}

// Compares the text character by character, odd spaces included. A bone is three vec4 rows that
// GET_MATRIX places as matrix columns, which is why the shader writes vector * matrix; swapping
// the operands would transpose the transform. Normals and tangents enter with w = 0, so the bone's
// translation does not reach them.
TEST_F(SkinningGLESTest, GeneratedVertexShaderText)
{
    const struct
    {
        uint32_t mask;
        // Sets the type of in_boneIndices and the number of blend steps. With one bone there is no
        // weight attribute at all; with more, each influence after the first is added only when
        // its weight is above zero.
        int bones;
        // Changes only how bones is declared and read. The texture is three texels wide, sampled
        // at their centres (about 1/6, 3/6 and 5/6), with one row per bone.
        int kind;
        // Becomes max_bone_count: 32 gives an array of 96 vec4. For the texture it sets the row
        // height: with 8 bones, bone 2 is read at 2/8 + 1/16 = 0.3125, the centre of its row.
        int32_t boneCount;
        const char* text;
    } cases[] = {
        {kNormalAndTangent, 2, kSkinTransportUniformBuffer, 32,
         "#version 300 es\n\nconst int max_bone_count = 32;\n"
         "const highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
         "const highp float half_texel = 0.5 * max_bone_count_inv; \n"
         "layout(location=0) in vec3 in_vertex;\n"
         "layout(location=2) in vec3 in_normal;\n"
         "layout(location=3) in vec4 in_tangent;\n"
         "layout(location=4) in ivec2 in_boneIndices;\n"
         "layout(location=5) in vec2  in_boneWeights;\n"
         "out vec3 out_pos;\nout vec3 out_normal;\nout vec4 out_tangent;\n\n"
         "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n"
         "#define GET_MATRIX(idx) mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], "
         "Matrices.bones[int(idx)*3 + 2], vec4(0.0, 0.0, 0.0, 1.0))\n\n"
         "void main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n"
         " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
         "\tif(in_boneWeights[1] > 0.0)\n"
         "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n "
         "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n"
         "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n"
         "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n"
         "}\n"},
        {0, 1, kSkinTransportTexture, 8,
         "#version 300 es\n\nconst int max_bone_count = 8;\n"
         "const highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
         "const highp float half_texel = 0.5 * max_bone_count_inv; \n"
         "layout(location=0) in vec3 in_vertex;\n"
         "layout(location=4) in int in_boneIndices;\n"
         "out vec3 out_pos;\n\n"
         "uniform sampler2D bones;\n"
         "#define GET_MATRIX(idx) mat4("
         "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
         "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
         "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) "
         ", vec4(0.0, 0.0, 0.0, 1.0))\n\n"
         "void main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n"
         " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n"
         "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n"
         "}\n"},
        {kSkinChannelNormalBit, 4, kSkinTransportUniform, 16,
         "#version 300 es\n\nconst int max_bone_count = 16;\n"
         "const highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
         "const highp float half_texel = 0.5 * max_bone_count_inv; \n"
         "layout(location=0) in vec3 in_vertex;\n"
         "layout(location=2) in vec3 in_normal;\n"
         "layout(location=4) in ivec4 in_boneIndices;\n"
         "layout(location=5) in vec4  in_boneWeights;\n"
         "out vec3 out_pos;\nout vec3 out_normal;\n\n"
         "uniform vec4 bones[max_bone_count*3];\n"
         "#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2], "
         "vec4(0.0, 0.0, 0.0, 1.0))\n\n"
         "void main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n"
         " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
         "\tif(in_boneWeights[1] > 0.0)\n"
         "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n "
         "\tif(in_boneWeights[2] > 0.0)\n"
         "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n "
         "\tif(in_boneWeights[3] > 0.0)\n"
         "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n "
         "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n"
         "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n"
         "}\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GenerateSkinningVertexShaderGLES(c.mask, c.bones, c.kind, c.boneCount), c.text)
            << c.bones << " bones per vertex, transport " << c.kind;
    // The fragment text is pinned by its length, so an edit that changes the length must change
    // this number too.
    EXPECT_EQ(std::string(SkinningFragmentShaderGLES()).size(), 111u);
}

TEST_F(SkinningGLESTest, ProgramKeysAddTheirFieldsWithCarries)
{
    // The fields start at bits 0, 16, 19 and 25: 0x82 + 0x40000 + 0x80000 + 0x40000000 =
    // 0x400C0082.
    EXPECT_EQ(SkinningProgramKeyGLES(0x82, 4, 1, 32), 0x82ull + (4ull << 16) + (1ull << 19) + (32ull << 25));
    // a channel mask past 16 bits carries into the bones-per-vertex field, as the sum says
    EXPECT_EQ(SkinningProgramKeyGLES(0x10000, 1, 0, 8), SkinningProgramKeyGLES(0, 2, 0, 8));
}

TEST_F(SkinningGLESTest, MeshesOfOneKeyShareOneProgram)
{
    GPUSkinPoseBuffer* poses = Poses(30);
    Skin(poses, kNormalAndTangent, 2, false);
    // A second pose buffer with the same stored count and transport yields the same key, so no
    // second program is made. The count is already 1 with nothing flushed: programs are built when
    // a job is queued.
    Skin(Poses(30), kNormalAndTangent, 2, false);
    EXPECT_EQ(Count("glCreateProgram"), 1);
    EXPECT_EQ(SkinningProgramCountGLES(), 1);
    Skin(poses, kSkinChannelNormalBit, 2, false);
    Skin(poses, kNormalAndTangent, 4, true);
    EXPECT_EQ(SkinningProgramCountGLES(), 3);
    // Three keys need three vertex shaders, plus the shared fragment shader.
    EXPECT_EQ(Count("glCreateShader"), 4) << "one fragment shader for every program";
    EXPECT_EQ(Count("glDrawArrays"), 4);
}

TEST_F(SkinningGLESTest, CapturedVaryingsFollowTheSourceChannels)
{
    const struct
    {
        uint32_t mask;
        long long varyings;
    } cases[] = {{0, 1}, {kSkinChannelNormalBit, 2}, {kSkinChannelTangentBit, 2}, {kNormalAndTangent, 3}};
    GPUSkinPoseBuffer* poses = Poses(8);
    for (const auto& c : cases)
    {
        // Each mask is a new key, so each pass links a program and records the call again. A
        // repeated mask would reuse its program, and after this clear the lookup would find
        // nothing.
        GL().ClearCalls();
        Skin(poses, c.mask | 1u, 1, true);
        const GLESRecordedCall* call = GL().FindLast("glTransformFeedbackVaryings");
        ASSERT_NE(call, nullptr) << "mask " << c.mask;
        EXPECT_EQ(call->Int(1), c.varyings) << "mask " << c.mask;
        EXPECT_EQ(call->Int(3), GL_INTERLEAVED_ATTRIBS);
    }
}

TEST_F(SkinningGLESTest, AFlushRunsEveryQueuedJobWithRasterisationOff)
{
    GPUSkinPoseBuffer* poses = Poses(30);
    Skin(poses, kNormalAndTangent, 4, false);
    Skin(poses, kNormalAndTangent, 4, false);
    EXPECT_EQ(SkinningQueueLengthGLES(), 2);
    EXPECT_EQ(Count("glDrawArrays"), 0);
    // Drops what the first two jobs recorded while being queued, so the list below starts with the
    // third call, which runs all three jobs.
    GL().ClearCalls();
    Skin(poses, kNormalAndTangent, 4, true);
    EXPECT_EQ(SkinningQueueLengthGLES(), 0);

    // Keeps only the calls whose order matters; names outside this filter may come and go without
    // failing the test.
    std::vector<std::string> skinning;
    for (const GLESRecordedCall& call : GL().GetCalls())
        if (call.name == "glEnable" || call.name == "glDisable" || call.name == "glBindBufferBase" ||
            call.name == "glUniform4fv" || call.name == "glBeginTransformFeedback" || call.name == "glDrawArrays" ||
            call.name == "glEndTransformFeedback" || call.name == "glBindVertexArray" ||
            call.name == "glBindTransformFeedback")
            skinning.push_back(call.name);
    // Rasterisation is switched once around the whole batch, not per job: one enable, five calls
    // for each of three jobs, then five calls that restore state, 21 in all.
    std::vector<std::string> expected = {"glEnable"};
    for (int job = 0; job < 3; ++job)
        expected.insert(expected.end(), {"glBindBufferBase", "glUniform4fv", "glBeginTransformFeedback",
                                         "glDrawArrays", "glEndTransformFeedback"});
    expected.insert(expected.end(),
                    {"glDisable", "glBindBufferBase", "glBindVertexArray", "glBindBufferBase", "glBindTransformFeedback"});
    EXPECT_EQ(skinning, expected);

    EXPECT_EQ(GL().FindLast("glEnable")->Int(0), GL_RASTERIZER_DISCARD);
    EXPECT_EQ(GL().FindLast("glDisable")->Int(0), GL_RASTERIZER_DISCARD);
    const GLESRecordedCall* draw = GL().FindLast("glDrawArrays");
    EXPECT_EQ(draw->Int(0), GL_POINTS);
    // Four source vertices drawn as points, so each vertex is captured exactly once.
    EXPECT_EQ(draw->Int(2), 4);
    EXPECT_EQ(GL().FindLast("glBeginTransformFeedback")->Int(0), GL_POINTS);
    // 32 bones of three rows each
    EXPECT_EQ(GL().FindLast("glUniform4fv")->Int(1), 96);
    // The last of these binds puts buffer 0 on the capture target, so the destination does not
    // stay bound there after the flush.
    const GLESRecordedCall* unbind = GL().FindLast("glBindBufferBase");
    EXPECT_EQ(unbind->Int(0), GL_TRANSFORM_FEEDBACK_BUFFER);
    EXPECT_EQ(unbind->Int(2), 0);
}

TEST_F(SkinningGLESTest, TheSkinnedOutputGoesToABufferTheGPUIsNotReading)
{
    GPUSkinPoseBuffer* poses = Poses(8);
    Skin(poses, 0, 1, true);
    VertexBuffer* destination = m_Buffers.back();
    // Read after the first skin, because skinning may give the buffer object another GL name.
    const uint32_t first = static_cast<VertexBufferGLES*>(destination)->GetGLName();
    SkinSourceBuffers source{m_Buffers[m_Buffers.size() - 3], m_Buffers[m_Buffers.size() - 2]};
    GL().ClearCalls();
    // Skins into the same destination with no new frame in between; the arguments repeat the first
    // call, with stride 12 for positions only.
    m_Device->SkinOnGPU(source, 4, poses, destination, 12, 1, 0, true);
    const uint32_t second = static_cast<VertexBufferGLES*>(destination)->GetGLName();
    EXPECT_NE(second, first) << "the first capture may still be read this frame";
    const GLESRecordedCall* capture = nullptr;
    // Keeps the last capture bind of a real buffer; the closing bind of 0 is passed over.
    for (const GLESRecordedCall& call : GL().GetCalls())
        if (call.name == "glBindBufferBase" && call.Int(0) == GL_TRANSFORM_FEEDBACK_BUFFER && call.Int(2) != 0)
            capture = &call;
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->Int(2), second);
}

// Queues jobs for poses, other, poses. Deleting poses removes the first and third, leaving one;
// deleting the destination of the remaining job empties the queue.
TEST_F(SkinningGLESTest, DeletingABufferDropsItsQueuedJobs)
{
    GPUSkinPoseBuffer* poses = Poses(8);
    GPUSkinPoseBuffer* other = Poses(8);
    Skin(poses, 0, 1, false);
    Skin(other, 0, 1, false);
    Skin(poses, 0, 1, false);
    EXPECT_EQ(SkinningQueueLengthGLES(), 3);
    m_Device->DeleteGPUSkinPoseBuffer(poses);
    // poses was created first, so it is the front entry; left in the list, it would be deleted a
    // second time in TearDown.
    m_Poses.erase(m_Poses.begin());
    EXPECT_EQ(SkinningQueueLengthGLES(), 1);
    // Three jobs left nine buffers, three each. Size - 4 is index 5, the destination of the middle
    // job.
    VertexBuffer* destination = m_Buffers[m_Buffers.size() - 4];
    m_Device->DeleteVertexBuffer(destination);
    m_Buffers.erase(m_Buffers.end() - 4);
    EXPECT_EQ(SkinningQueueLengthGLES(), 0);
}

// Stored counts 8 and 16 give two keys, hence two programs and two vertex shaders; the shared
// fragment shader makes the third shader deleted.
TEST_F(SkinningGLESTest, ReleasingResourcesDeletesTheProgramsAndTheSharedFragmentShader)
{
    Skin(Poses(8), 0, 1, false);
    Skin(Poses(16), 0, 1, false);
    GL().ClearCalls();
    m_Device->ReleaseAllResources();
    EXPECT_EQ(SkinningProgramCountGLES(), 0);
    EXPECT_EQ(SkinningQueueLengthGLES(), 0);
    EXPECT_EQ(Count("glDeleteProgram"), 2);
    EXPECT_EQ(Count("glDeleteShader"), 3);
}

// ---- build failures ----

int s_CompileCalls = 0;
// The value -1 lets every compile pass, since the counter starts at 0.
int s_FailingCompile = -1; // the compile (0 first) that fails
bool s_FailLink = false;

// Counts only compile-status queries, comparing the value before the increment: with
// s_FailingCompile at 1, the first query passes, the second fails and later ones pass. Other
// queries answer 0.
void GL_APIENTRY FailingGetShaderiv(GLuint, GLenum pname, GLint* params)
{
    if (pname == GL_COMPILE_STATUS)
        *params = s_CompileCalls++ == s_FailingCompile ? GL_FALSE : GL_TRUE;
    else
        *params = 0;
}

void GL_APIENTRY FailingSkinningGetProgramiv(GLuint, GLenum pname, GLint* params)
{
    *params = pname == GL_LINK_STATUS ? (s_FailLink ? GL_FALSE : GL_TRUE) : 0;
}

// Offers 618 characters, more than the message keeps, so truncation is exercised. Needs a size of
// at least 1, as one place is held back for the terminator, which string::copy does not write.
void GL_APIENTRY WritingInfoLog(GLuint, GLsizei size, GLsizei* length, GLchar* log)
{
    const std::string text = "0:12: broken line " + std::string(600, 'x');
    const size_t n = std::min(text.size(), size_t(size) - 1);
    text.copy(log, n);
    log[n] = 0;
    if (length)
        *length = GLsizei(n);
}

TEST_F(SkinningGLESTest, AFailedBuildPrintsItsMessageDropsTheJobAndIsTriedAgain)
{
    // The prefix is 18 characters, so the expected log is cut to 512 in total.
    const std::string log = "0:12: broken line " + std::string(512 - 18, 'x');
    const struct
    {
        // The fragment shader is compiled first, so 0 fails it and 1 fails the vertex shader.
        int failingCompile;
        bool failLink;
        std::string message;
    } cases[] = {
        {0, false, "ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n" + log},
        {1, false, "ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n" + log},
        {-1, true, "ERROR: Unable to link Transform Feedback shader! Error: \n" + log},
    };
    for (const auto& c : cases)
    {
        // The previous pass ended with a built program of this same key; without the release it
        // would be reused and nothing would be compiled or fail.
        ReleaseSkinningPrograms();
        GLESEntryPoints.glGetShaderiv = &FailingGetShaderiv;
        GLESEntryPoints.glGetProgramiv = &FailingSkinningGetProgramiv;
        GLESEntryPoints.glGetShaderInfoLog = &WritingInfoLog;
        GLESEntryPoints.glGetProgramInfoLog = &WritingInfoLog;
        // Restarting at 0 makes the next compile the fragment shader's again, as the case table
        // assumes.
        s_CompileCalls = 0;
        s_FailingCompile = c.failingCompile;
        s_FailLink = c.failLink;
        s_Console.clear();
        GL().ClearCalls();

        GPUSkinPoseBuffer* poses = Poses(8);
        Skin(poses, 0, 1, true);
        EXPECT_EQ(s_Console, c.message);
        EXPECT_EQ(SkinningProgramCountGLES(), 0);
        EXPECT_EQ(Count("glDrawArrays"), 0) << "the job is dropped";
        // the failed shader goes, and a program that did not link (the fragment shader is shared)
        EXPECT_EQ(Count("glDeleteShader"), 1);
        // Holds whether the failure came before a program was created or after: any that was
        // created is deleted.
        EXPECT_EQ(Count("glCreateProgram"), Count("glDeleteProgram"));

        // Only the link switch needs resetting; the compile counter has already moved past the
        // failing index.
        s_FailLink = false;
        s_Console.clear();
        // The same poses, mask and bone count ask for the same key, so success here shows that a
        // failure is not remembered.
        Skin(poses, 0, 1, true);
        EXPECT_EQ(s_Console, "");
        EXPECT_EQ(SkinningProgramCountGLES(), 1) << "built on the next request";
        // One draw since the clear: the retry's own job, with the dropped one not coming back.
        EXPECT_EQ(Count("glDrawArrays"), 1);
    }
}
} // namespace
