/*
 * Skins vertices on the GPU by drawing them as points and capturing the vertex shader's outputs
 * into the destination buffer through transform feedback. SkinOnGPUGLES makes sure a program
 * exists for the job's key and queues the job; a call with flush set then runs the whole queue.
 * Programs and queue share one 64-bit key made of channel mask, bones per vertex, transport kind
 * and bone count. The queue holds plain pointers, so ForgetSkinningJobsOfGLES has to be called
 * before a buffer in a waiting job is destroyed.
 */
#include "Runtime/GraphicsDevice/GLES/GLESGpuSkinning.h"

#include "Runtime/GraphicsDevice/GLES/GLESBuffers.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESSkinPoseBuffer.h"
#include "Runtime/GraphicsDevice/GLES/GLESStates.h"
#include "Runtime/GraphicsDevice/GLES/GLESVertexAttributes.h"
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/PlatformServices/Log.h"

#include <map>

namespace
{
// One linked program with its own vertex shader. The fragment shader is shared by these programs
// and kept separately in s_SkinningFragmentShader.
struct SkinningProgram
{
    uint32_t program = 0;
    uint32_t vertexShader = 0;
    // "bones": its uniform location, or the index of its block for the uniform-buffer transport
    int32_t location = -1;
};

// The pointers are not owned and must stay valid until the queue has run or the job is forgotten.
// bonesPerVertex is already normalized to 1, 2 or 4.
struct SkinningJob
{
    VertexBuffer* sourceVertices;
    VertexBuffer* sourceSkin;
    VertexBuffer* destination;
    TransformFeedbackSkinPoseBuffer* poses;
    int32_t sourceStride;
    int32_t vertexCount;
    int32_t bonesPerVertex;
    uint32_t channelMask;
};

// OpenGL ES needs a fragment shader to link a program, even though rasterization is switched off
// while the jobs run and this one produces no pixels.
const char kFragmentShader[] = "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\n"
                               "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
static_assert(sizeof(kFragmentShader) - 1 == 111, "the fragment shader text");

// Longest part of a driver log that goes into a message.
constexpr int kLogLength = 512;

// Map nodes do not move, so the address BuildProgram returns stays good until the map is cleared.
std::map<uint64_t, SkinningProgram> s_SkinningPrograms;
// Ordered by key, so jobs of one program run one after the other; equal keys keep their order.
std::multimap<uint64_t, SkinningJob> s_SkinningQueue;
uint32_t s_SkinningFragmentShader = 0;

// Counts other than 2 and 4 become 1, so 3 is skinned by a single bone. Normalizing before the key
// is made lets such counts share one program.
int NormalizedBonesPerVertex(int bonesPerVertex)
{
    return bonesPerVertex == 2 || bonesPerVertex == 4 ? bonesPerVertex : 1;
}

// Compiles text; on failure prints format with up to kLogLength characters of the log, deletes
// the shader and answers 0.
uint32_t CompileShader(GLenum type, const char* text, GLint length, const char* format)
{
    auto& gl = GLESEntryPoints;
    const uint32_t shader = gl.glCreateShader(type);
    if (shader == 0)
    {
        // There is no shader to ask for a log, so the message is printed with an empty one. The
        // format must contain exactly one %s.
        PrintConsole(format, "");
        return 0;
    }
    gl.glShaderSource(shader, 1, &text, &length);
    gl.glCompileShader(shader);
    GLint compiled = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    // Zero-filled, so the message still gets a valid empty string if the driver writes nothing.
    // The extra character is for the terminator, which the size passed to GL includes.
    char log[kLogLength + 1] = {};
    GLsizei written = 0;
    gl.glGetShaderInfoLog(shader, kLogLength + 1, &written, log);
    PrintConsole(format, log);
    gl.glDeleteShader(shader);
    return 0;
}

// Compiles, links and records the program of a key; the caller has checked that the key is absent.
// Null means failure, and nothing is stored then, so a later job with the same key tries again.
const SkinningProgram* BuildProgram(uint64_t key, uint32_t channelMask, int bonesPerVertex, int kind,
                                    int32_t boneCount)
{
    auto& gl = GLESEntryPoints;
    // Built with the first program and reused by later ones. After a failure it stays 0 and the
    // next build makes another attempt.
    if (s_SkinningFragmentShader == 0)
    {
        s_SkinningFragmentShader =
            CompileShader(GL_FRAGMENT_SHADER, kFragmentShader, GLint(sizeof(kFragmentShader) - 1),
                          "ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s");
        if (s_SkinningFragmentShader == 0)
            return nullptr;
    }
    const std::string text = GenerateSkinningVertexShaderGLES(channelMask, bonesPerVertex, kind, boneCount);
    const uint32_t vertexShader =
        CompileShader(GL_VERTEX_SHADER, text.c_str(), GLint(text.size()),
                      "ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s");
    if (vertexShader == 0)
        return nullptr;

    const uint32_t program = gl.glCreateProgram();
    gl.glAttachShader(program, vertexShader);
    gl.glAttachShader(program, s_SkinningFragmentShader);
    // The order here is the layout of the destination vertex, and the names must match the outputs
    // of the generated shader. Position takes 12 bytes, normal 12 and tangent 16, so a vertex with
    // all three is 40 bytes and one without a normal is 28. GL reads the list when linking, so it
    // must be set before glLinkProgram.
    const char* varyings[3] = {"out_pos"};
    int varyingCount = 1;
    if (channelMask & kSkinChannelNormalBit)
        varyings[varyingCount++] = "out_normal";
    if (channelMask & kSkinChannelTangentBit)
        varyings[varyingCount++] = "out_tangent";
    gl.glTransformFeedbackVaryings(program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
    gl.glLinkProgram(program);
    GLint linked = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        char log[kLogLength + 1] = {};
        GLsizei written = 0;
        gl.glGetProgramInfoLog(program, kLogLength + 1, &written, log);
        PrintConsole("ERROR: Unable to link Transform Feedback shader! Error: \n%s", log);
        // The fragment shader is not deleted here because other programs use it.
        gl.glDeleteProgram(program);
        gl.glDeleteShader(vertexShader);
        return nullptr;
    }

    SkinningProgram entry;
    entry.program = program;
    entry.vertexShader = vertexShader;
    if (kind == kSkinTransportUniformBuffer)
    {
        // The block is tied to uniform buffer binding point 0, the same point RunQueuedJobs clears
        // when it is done.
        const GLuint block = gl.glGetUniformBlockIndex(program, "MtxBlock");
        gl.glUniformBlockBinding(program, block, 0);
        entry.location = int32_t(block);
    }
    else
    {
        entry.location = gl.glGetUniformLocation(program, "bones");
        if (kind == kSkinTransportTexture)
        {
            // The sampler is set once, to texture unit 0. glUniform1i writes to the current
            // program, hence the switch.
            MakeProgramCurrentGLES(program);
            gl.glUniform1i(entry.location, 0);
        }
    }
    return &s_SkinningPrograms.emplace(key, entry).first->second;
}

// Computes the key from the pose buffer as it is now. It is used when queuing and again when
// running, so a change in between shows up as a different key.
uint64_t KeyOf(const SkinningJob& job)
{
    const TFMethod* transport = job.poses->GetTransport();
    return SkinningProgramKeyGLES(job.channelMask, job.bonesPerVertex, transport ? transport->GetKind() : 0,
                                  job.poses->GetBoneCount());
}

// Position (and normal, tangent) from stream 0, indices and weights from stream 1, in the input
// slots whose locations the generated shader declares.
void SetupJobAttributes(const SkinningJob& job, DataBufferGLES* vertices, DataBufferGLES* skin)
{
    VertexChannelLayout layout = {};
    VertexChannelBindings bindings;
    // The values are stream, byte offset, format and component count. The source vertex is tightly
    // packed in the order position, normal, tangent.
    layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
    bindings.Bind(kShaderChannelVertex, 0);
    // The tangent starts at byte 24 after a normal, or at byte 12 without one.
    uint8_t offset = 12;
    if (job.channelMask & kSkinChannelNormalBit)
    {
        layout.channels[kShaderChannelNormal] = {0, offset, 0, 3};
        bindings.Bind(kShaderChannelNormal, 2);
        offset += 12;
    }
    if (job.channelMask & kSkinChannelTangentBit)
    {
        layout.channels[kShaderChannelTangent] = {0, offset, 0, 4};
        // Input slots and shader locations differ by one from here on: slots 4, 5 and 6 feed
        // locations 3, 4 and 5 in the generated shader.
        bindings.Bind(kShaderChannelTangent, 4);
    }
    constexpr uint8_t kFloat = 0, kUnsignedInt = 4;
    // The skin stream stores the float weights first and then the integer indices. Four bones take
    // 16 + 16 = 32 bytes, two take 8 + 8 = 16, and a single bone is just a 4-byte index without a
    // weight.
    uint32_t skinStride = 4;
    switch (job.bonesPerVertex)
    {
    case 4:
        layout.channels[kShaderChannelTexCoord1] = {1, 16, kUnsignedInt, 4};
        layout.channels[kShaderChannelTexCoord2] = {1, 0, kFloat, 4};
        skinStride = 32;
        break;
    case 2:
        layout.channels[kShaderChannelTexCoord1] = {1, 8, kUnsignedInt, 2};
        layout.channels[kShaderChannelTexCoord2] = {1, 0, kFloat, 2};
        skinStride = 16;
        break;
    default: layout.channels[kShaderChannelTexCoord1] = {1, 0, kUnsignedInt, 1}; break;
    }
    bindings.Bind(kShaderChannelTexCoord1, 5);
    if (job.bonesPerVertex > 1)
        bindings.Bind(kShaderChannelTexCoord2, 6);

    VertexStreamGLES streams[2];
    streams[0].buffer = vertices;
    streams[0].stride = uint32_t(job.sourceStride);
    streams[1].buffer = skin;
    streams[1].stride = skinStride;
    SetupVertexAttributes(bindings, layout, streams, 2, 0, nullptr);
}

// Runs the queued jobs in key order, empties the queue and unbinds what the jobs had bound. Jobs
// that can no longer run are skipped and dropped with the rest.
void RunQueuedJobs()
{
    auto& gl = GLESEntryPoints;
    // Points are processed by the vertex shader and captured, but nothing is rasterized, so the
    // current framebuffer is not touched.
    gl.glEnable(GL_RASTERIZER_DISCARD);
    for (const auto& [key, job] : s_SkinningQueue)
    {
        const auto found = s_SkinningPrograms.find(key);
        TFMethod* transport = job.poses->GetTransport();
        // a pose buffer that changed transport or bone count since would not match the program
        if (found == s_SkinningPrograms.end() || !transport || KeyOf(job) != key)
            continue;
        DataBufferGLES* vertices = GetDataBufferGLES(job.sourceVertices);
        DataBufferGLES* skin = GetDataBufferGLES(job.sourceSkin);
        if (!vertices || !skin || job.destination->size == 0)
            continue;
        // Requested after the sources have been checked, so a job that is skipped for a missing
        // source leaves its destination as it was.
        DataBufferGLES* output = static_cast<VertexBufferGLES*>(job.destination)->PrepareDataBuffer();
        if (!output)
            continue;
        // The capture target has to be bound before glBeginTransformFeedback. The call also
        // changes the generic binding, which the call filter learns from the note that follows.
        gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, output->GetName());
        NoteGLESBufferBaseBinding(GL_TRANSFORM_FEEDBACK_BUFFER, output->GetName());
        // The program must be current before the transport binds the matrices, because the
        // location passed on belongs to this program. It must not change between begin and end of
        // the feedback.
        MakeProgramCurrentGLES(found->second.program);
        transport->Bind(found->second.location);
        SetupJobAttributes(job, vertices, skin);
        gl.glBeginTransformFeedback(GL_POINTS);
        // With points, each source vertex yields one output vertex at the same index. 100 vertices
        // with position, normal and tangent write 100 * 40 = 4000 bytes.
        gl.glDrawArrays(GL_POINTS, 0, job.vertexCount);
        gl.glEndTransformFeedback();
        transport->AfterDraw();
        output->MarkUsed();
        // the sources are read by the GPU as much as a draw reads them
        vertices->MarkUsed();
        skin->MarkUsed();
    }
    s_SkinningQueue.clear();
    gl.glDisable(GL_RASTERIZER_DISCARD);
    // The matrices and the skinned output must not stay attached to the indexed binding points for
    // the draws that follow.
    gl.glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    NoteGLESBufferBaseBinding(GL_UNIFORM_BUFFER, 0);
    // The call above went around the device's own record of uniform buffer bindings, so the entry
    // for point 0 is dropped to match.
    if (DeviceStateGLES* state = GetDeviceStateGLES())
        state->uniformBuffers.ForgetBoundName(0);
    gl.glBindVertexArray(0);
    gl.glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    NoteGLESBufferBaseBinding(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
    gl.glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
}
} // namespace

// Bits 0-15 hold the channel mask, 16-18 the bones per vertex, 19-24 the transport kind and the
// bits from 25 up the bone count. Mask 3, 4 bones, kind 1 and 50 matrices give 0x640C0003. The
// parts are added without masking, so each must fit its field or it would change the next one.
uint64_t SkinningProgramKeyGLES(uint32_t channelMask, int bonesPerVertex, int transportKind, int32_t boneCount)
{
    return uint64_t(channelMask) + (uint64_t(uint32_t(bonesPerVertex)) << 16) +
           (uint64_t(uint32_t(transportKind)) << 19) + (uint64_t(uint32_t(boneCount)) << 25);
}

const char* SkinningFragmentShaderGLES()
{
    return kFragmentShader;
}

// The text depends on these four arguments alone, which are also the parts of the program key. An
// additional input would have to go into the key too, or jobs would pick up a program with the
// wrong text.
std::string GenerateSkinningVertexShaderGLES(uint32_t channelMask, int bonesPerVertex, int transportKind,
                                             int32_t boneCount)
{
    const bool normal = (channelMask & kSkinChannelNormalBit) != 0;
    const bool tangent = (channelMask & kSkinChannelTangentBit) != 0;
    std::string s;
    s.reserve(2048);
    s += "#version 300 es\n\nconst int max_bone_count = ";
    // The count becomes a constant that sizes the matrix array at three vec4 per bone: 50 bones
    // need 150 vectors.
    s += std::to_string(boneCount);
    s += ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
         "const highp float half_texel = 0.5 * max_bone_count_inv; \n"
         "layout(location=0) in vec3 in_vertex;\n";
    // The locations are fixed even when a channel is absent, so they agree with SetupJobAttributes
    // for each combination of channels.
    if (normal)
        s += "layout(location=2) in vec3 in_normal;\n";
    if (tangent)
        s += "layout(location=3) in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
        s += "layout(location=4) in ivec2 in_boneIndices;\n"
             "layout(location=5) in vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        s += "layout(location=4) in ivec4 in_boneIndices;\n"
             "layout(location=5) in vec4  in_boneWeights;\n";
    else
        s += "layout(location=4) in int in_boneIndices;\n";
    s += "out vec3 out_pos;\n";
    if (normal)
        s += "out vec3 out_normal;\n";
    if (tangent)
        s += "out vec4 out_tangent;\n";
    s += "\n";

    // Each case defines GET_MATRIX up to its third vector and leaves mat4( open; the text appended
    // after the switch adds the fourth vector and closes it.
    switch (transportKind)
    {
    case kSkinTransportUniformBuffer:
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n"
             "#define GET_MATRIX(idx) "
             "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
        break;
    case kSkinTransportTexture:
        // A bone is one row of a texture three texels wide, sampled at texel centres. With 4
        // bones, bone 2 is read at 2 * 0.25 + 0.125 = 0.625, the middle of the third row. Explicit
        // level 0 is used because a vertex shader has no derivatives to choose one.
        s += "uniform sampler2D bones;\n"
             "#define GET_MATRIX(idx) "
             "mat4("
             "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
        break;
    default:
        s += "uniform vec4 bones[max_bone_count*3];\n"
             "#define GET_MATRIX(idx) "
             "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
        break;
    }
    // mat4 takes columns, but the three vectors are the rows of the bone's matrix, so the result
    // is its transpose.
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";

    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        static const char* const kComponents[4] = {"x", "y", "z", "w"};
        // The first bone is always applied; further ones are added only for a weight above zero,
        // which saves fetching matrices that contribute nothing. The weights are used as given and
        // are not rescaled to a sum of 1.
        for (int b = 1; b < bonesPerVertex; ++b)
        {
            const std::string index = std::to_string(b);
            s += "\tif(in_boneWeights[" + index + "] > 0.0)\n";
            s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices." + std::string(kComponents[b]) +
                 ") * in_boneWeights[" + index + "] ;\n ";
        }
    }
    else
    {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }

    // The vector stands on the left because the matrix is transposed. Each output component is
    // then the dot product of the position with one stored vector, whose fourth element is the
    // translation.
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // With 0 as the fourth component the translation drops out. The product's fourth component is
    // 0 as well, so normalizing the vec4 gives the same result as normalizing its xyz.
    if (normal)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    // The tangent's w is copied through unchanged, not transformed.
    if (tangent)
        s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

// Queues one skinning job and, with flush, runs the queue. Programs are built at this point and
// not during the flush, so the cost of compiling falls on the first job with a new key.
void SkinOnGPUGLES(VertexBuffer* sourceVertices, VertexBuffer* sourceSkin, int32_t vertexCount,
                   TransformFeedbackSkinPoseBuffer* poses, VertexBuffer* destination, int32_t sourceStride,
                   int32_t bonesPerVertex, uint32_t channelMask, bool flush)
{
    // A job without its buffers or matrices has nothing to skin; it is dropped, the flush still runs.
    if (sourceVertices && sourceSkin && destination && poses && poses->GetTransport() && poses->GetBoneCount() > 0 &&
        vertexCount > 0)
    {
        SkinningJob job;
        job.sourceVertices = sourceVertices;
        job.sourceSkin = sourceSkin;
        job.destination = destination;
        job.poses = poses;
        job.sourceStride = sourceStride;
        job.vertexCount = vertexCount;
        job.bonesPerVertex = NormalizedBonesPerVertex(bonesPerVertex);
        job.channelMask = channelMask;
        const uint64_t key = KeyOf(job);
        // The lookup comes first, so BuildProgram runs only for an unknown key. If the build
        // fails, the job is not queued.
        const bool built = s_SkinningPrograms.count(key) != 0 ||
                           BuildProgram(key, channelMask, job.bonesPerVertex, poses->GetTransport()->GetKind(),
                                        poses->GetBoneCount()) != nullptr;
        if (built)
            s_SkinningQueue.emplace(key, job);
    }
    // This runs jobs from earlier calls too, even if the job passed in this call was dropped.
    if (flush && !s_SkinningQueue.empty())
        RunQueuedJobs();
}

// Removes waiting jobs that use the given address as source, skin, destination or pose buffer.
// Addresses are compared without being dereferenced, and erase returns the next iterator so the
// walk can go on.
void ForgetSkinningJobsOfGLES(const void* buffer)
{
    for (auto it = s_SkinningQueue.begin(); it != s_SkinningQueue.end();)
    {
        const SkinningJob& job = it->second;
        if (job.sourceVertices == buffer || job.sourceSkin == buffer || job.destination == buffer ||
            static_cast<const void*>(job.poses) == buffer)
            it = s_SkinningQueue.erase(it);
        else
            ++it;
    }
}

// Deletes the programs and shaders and discards queued jobs without running them. The functions
// are tested for null because the entry point table may have been zeroed already.
void ReleaseSkinningPrograms()
{
    auto& gl = GLESEntryPoints;
    DeviceStateGLES* state = GetDeviceStateGLES();
    for (const auto& [key, entry] : s_SkinningPrograms)
    {
        // GL can hand out a deleted name again. If the device still recorded it as current,
        // switching to a new program with that name could be taken for redundant.
        if (state && state->currentProgram == entry.program)
            state->currentProgram = 0;
        if (gl.glDeleteProgram)
            gl.glDeleteProgram(entry.program);
        if (gl.glDeleteShader)
            gl.glDeleteShader(entry.vertexShader);
    }
    s_SkinningPrograms.clear();
    s_SkinningQueue.clear();
    if (s_SkinningFragmentShader != 0 && gl.glDeleteShader)
        gl.glDeleteShader(s_SkinningFragmentShader);
    // Zero makes the next BuildProgram compile the fragment shader again.
    s_SkinningFragmentShader = 0;
}

int SkinningProgramCountGLES()
{
    return int(s_SkinningPrograms.size());
}

int SkinningQueueLengthGLES()
{
    return int(s_SkinningQueue.size());
}

// Answers 0 for an unknown key, which GL never uses as the name of a program.
uint32_t SkinningProgramGLES(uint64_t key)
{
    const auto found = s_SkinningPrograms.find(key);
    return found == s_SkinningPrograms.end() ? 0 : found->second.program;
}
