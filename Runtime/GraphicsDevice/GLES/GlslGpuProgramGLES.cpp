/*
 * Compiles, links and reflects GLSL programs, then feeds them their values for drawing. The
 * constructor splits the source, gets a linked program from the compiler or the binary cache,
 * makes it current and lets FillUniformParams record the active uniforms as parameters.
 * ApplyGpuProgramGLES later walks those parameters beside a packed value stream in a fixed order:
 * plain uniforms, block members, textures. Two shadows save GL calls and must stay in step with
 * GL: the device state's current program, and a GlslUniformCache with the last vector sent to each
 * location.
 */
#include "Runtime/GraphicsDevice/GLES/GlslGpuProgramGLES.h"

#include "Runtime/GraphicsDevice/FastPropertyName.h"
#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESShaderCache.h"
#include "Runtime/GraphicsDevice/GLES/GLESStates.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Attribute rows in binding order: name in the text, location (-1 none), channel name, target slot.
struct GlslAttributeRow
{
    const char* name;
    int location;
    const char* channel;
    int slot;
};
// Row 3 has no attribute but takes a slot, so each texture coordinate's slot is one above its
// location. The tangent code in BindVertexAttributes depends on that offset when it binds slot -
// 1.
const GlslAttributeRow kGlslAttributeRows[] = {
    {"_glesVertex", 0, "Vertex", 0},
    {"_glesColor", 1, "Color", 1},
    {"_glesNormal", 2, "Normal", 2},
    {"_gles_unused__", -1, nullptr, 3},
    {"_glesMultiTexCoord0", 3, "TexCoord", 4},
    {"_glesMultiTexCoord1", 4, "TexCoord1", 5},
    {"_glesMultiTexCoord2", 5, "TexCoord2", 6},
    {"_glesMultiTexCoord3", 6, "TexCoord3", 7},
    {"_glesMultiTexCoord4", 7, "TexCoord4", 8},
    {"_glesMultiTexCoord5", 8, "TexCoord5", 9},
    {"_glesMultiTexCoord6", 9, "TexCoord6", 10},
    {"_glesMultiTexCoord7", 10, "TexCoord7", 11},
};

constexpr int kGlslNameLength = 1024;

void GlslLogError(const char* message)
{
    LogMessage(message, 0, "", 0, kLogError, 0);
}

// Matches do not overlap, because the search resumes behind the last one. The word must not be
// empty, or the search would never move on.
size_t CountOccurrences(const std::string& text, const char* word)
{
    size_t count = 0;
    const size_t length = std::strlen(word);
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + length))
        ++count;
    return count;
}

bool IsGlslSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The fragment text with the default precision after its leading white space and '#' lines
// (#version and #extension must stay in front).
std::string WithPrecisionLine(const std::string& text)
{
    // In "#version 300 es\nvoid main()" the first pass stops at the line break, index 15; the
    // second skips it and leaves head at 16, so the precision line lands between the two.
    size_t head = 0;
    for (;;)
    {
        size_t at = head;
        while (at < text.size() && IsGlslSpace(text[at]))
            ++at;
        if (at < text.size() && text[at] == '#')
        {
            while (at < text.size() && text[at] != '\n' && text[at] != '\r')
                ++at;
            head = at;
            continue;
        }
        head = at;
        break;
    }
    const char* precision = gGraphicsCaps.gles.highpFragmentDefault ? "precision highp float;\n"
                                                                     : "precision mediump float;\n";
    return text.substr(0, head) + precision + text.substr(head);
}

// The engine's built-in name for the fixed-function light uniforms, or null.
const char* GlslBuiltinUniformName(const char* name, char* buffer, size_t size)
{
    if (std::strcmp(name, "_glesLightModel.ambient") == 0)
        return "glstate_lightmodel_ambient";
    int light = -1;
    char member[32] = {};
    // Both fields must parse and the light must be 0 to 3; %31s leaves room for the terminator in
    // member. "_glesLightSource[2].position" comes out as "orvex_LightPosition2".
    if (std::sscanf(name, "_glesLightSource[%d].%31s", &light, member) != 2 || light < 0 || light > 3)
        return nullptr;
    const char* builtin = nullptr;
    if (std::strcmp(member, "diffuse") == 0)
        builtin = "orvex_LightColor";
    else if (std::strcmp(member, "position") == 0)
        builtin = "orvex_LightPosition";
    else if (std::strcmp(member, "spotDirection") == 0)
        builtin = "orvex_SpotDirection";
    else if (std::strcmp(member, "atten") == 0)
        builtin = "orvex_LightAtten";
    if (!builtin)
        return nullptr;
    // The result points into the caller's buffer, so it is valid only as long as that buffer.
    std::snprintf(buffer, size, "%s%d", builtin, light);
    return buffer;
}

enum GlslUniformKind
{
    kGlslUniformNone,
    kGlslUniformVector,
    kGlslUniformMatrix,
    kGlslUniformTexture,
};

struct GlslUniformType
{
    GlslUniformKind kind = kGlslUniformNone;
    int baseType = kShaderParamFloat;
    int dimension = 0; // vector width, matrix size, or texture dimension
};

// Types without a case, such as 2x2 matrices, stay kGlslUniformNone and are skipped by
// FillUniformParams. Shadow samplers get the same dimension as the plain ones.
GlslUniformType ClassifyGlslUniform(GLenum type)
{
    GlslUniformType t;
    switch (type)
    {
    case GL_FLOAT: t = {kGlslUniformVector, kShaderParamFloat, 1}; break;
    case GL_FLOAT_VEC2: t = {kGlslUniformVector, kShaderParamFloat, 2}; break;
    case GL_FLOAT_VEC3: t = {kGlslUniformVector, kShaderParamFloat, 3}; break;
    case GL_FLOAT_VEC4: t = {kGlslUniformVector, kShaderParamFloat, 4}; break;
    case GL_INT: t = {kGlslUniformVector, kShaderParamInt, 1}; break;
    case GL_INT_VEC2: t = {kGlslUniformVector, kShaderParamInt, 2}; break;
    case GL_INT_VEC3: t = {kGlslUniformVector, kShaderParamInt, 3}; break;
    case GL_INT_VEC4: t = {kGlslUniformVector, kShaderParamInt, 4}; break;
    case GL_BOOL: t = {kGlslUniformVector, kShaderParamBool, 1}; break;
    case GL_BOOL_VEC2: t = {kGlslUniformVector, kShaderParamBool, 2}; break;
    case GL_BOOL_VEC3: t = {kGlslUniformVector, kShaderParamBool, 3}; break;
    case GL_BOOL_VEC4: t = {kGlslUniformVector, kShaderParamBool, 4}; break;
    case GL_FLOAT_MAT3: t = {kGlslUniformMatrix, kShaderParamFloat, 3}; break;
    case GL_FLOAT_MAT4: t = {kGlslUniformMatrix, kShaderParamFloat, 4}; break;
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW: t = {kGlslUniformTexture, kShaderParamFloat, kTexDim2D}; break;
    case GL_SAMPLER_3D: t = {kGlslUniformTexture, kShaderParamFloat, kTexDim3D}; break;
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW: t = {kGlslUniformTexture, kShaderParamFloat, kTexDimCUBE}; break;
    default: break;
    }
    return t;
}

// Gives -1 when the entry point is missing, which the caller treats as having no block or offset.
GLint ActiveUniformValue(GLuint program, GLuint index, GLenum pname)
{
    GLint value = -1;
    if (GLESEntryPoints.glGetActiveUniformsiv)
        GLESEntryPoints.glGetActiveUniformsiv(program, 1, &index, pname, &value);
    return value;
}

// GL lets bool uniforms be set through the integer calls, so both types take the same path.
bool IsIntParam(int type)
{
    return type == kShaderParamInt || type == kShaderParamBool;
}

// Sends words of one location when they differ from the cache: dimension floats, or ints.
void SendUniformVector(GlslUniformCache& cache, bool isInt, int32_t location, const float value[4], int dimension)
{
    // -1 is GL's location for a uniform or array element that is not active; it must not index the
    // cache.
    if (location < 0)
        return;
    // Locations beyond the cache are sent each time.
    if (location < cache.count)
    {
        // word compares of a fixed-size copy: this runs for every vector of every draw
        uint32_t words[4];
        // Copies four floats whatever the dimension, so callers must pass four readable floats
        // even for a scalar.
        std::memcpy(words, value, sizeof(words));
        // Each location owns four words: location 3 uses words 12 to 15. The compare is on bits,
        // so 0.0 and -0.0 count as different and an unchanged NaN as the same.
        uint32_t* slot = cache.values + size_t(location) * 4;
        bool same = true;
        for (int i = 0; i < dimension; ++i)
            same = same && slot[i] == words[i];
        if (same)
            return;
        // Recorded before the GL call below, which writes to the current program. The cache stays
        // true only if its own program is the current one.
        for (int i = 0; i < dimension; ++i)
            slot[i] = words[i];
    }
    auto& gl = GLESEntryPoints;
    if (isInt)
    {
        GLint ints[4] = {0, 0, 0, 0};
        // The cache holds the float bits, not the integers: going from 2.1 to 2.9 sends the
        // integer 2 again.
        for (int i = 0; i < dimension; ++i)
            ints[i] = GLint(value[i]); // truncates toward zero
        switch (dimension)
        {
        case 1: gl.glUniform1iv(location, 1, ints); break;
        case 2: gl.glUniform2iv(location, 1, ints); break;
        case 3: gl.glUniform3iv(location, 1, ints); break;
        default: gl.glUniform4iv(location, 1, ints); break;
        }
        return;
    }
    switch (dimension)
    {
    case 1: gl.glUniform1fv(location, 1, value); break;
    case 2: gl.glUniform2fv(location, 1, value); break;
    case 3: gl.glUniform3fv(location, 1, value); break;
    default: gl.glUniform4fv(location, 1, value); break;
    }
}

// Matrices bypass the cache and are sent every time. For three rows the upper 3x3 is picked from
// the 4x4, dropping the fourth element of each column: indices 3, 7 and 11, and the whole last
// column.
void UploadMatrixUniform(const GpuProgramValueParam& param, const float* matrix)
{
    if (param.rows == 3)
    {
        const float upper[9] = {matrix[0], matrix[1], matrix[2], matrix[4], matrix[5],
                                matrix[6], matrix[8], matrix[9], matrix[10]};
        GLESEntryPoints.glUniformMatrix3fv(param.index, 1, GL_FALSE, upper);
    }
    else
    {
        GLESEntryPoints.glUniformMatrix4fv(param.index, 1, GL_FALSE, matrix);
    }
}

// Values of uniforms that live in blocks go into the device's copy of the block.
const uint8_t* WriteConstantBufferValues(const GpuProgramParameters& params, const uint8_t* values)
{
    DeviceStateGLES* state = GetDeviceStateGLES();
    for (const GpuProgramConstantBuffer& buffer : params.GetConstantBuffers())
    {
        // With no device state or no matching buffer the index is -1, but the loop still walks the
        // parameters: the cursor has to pass their values to reach the next buffer and the
        // textures.
        const int index = state ? state->uniformBuffers.Find(buffer.nameID, buffer.bindIndex, buffer.size) : -1;
        for (const GpuProgramValueParam& param : buffer.params)
        {
            if (param.isMatrix || param.arraySize > 1)
            {
                float matrix[16];
                // The record starts with an int32 that is skipped here; the floats come after it.
                std::memcpy(matrix, values + sizeof(int32_t), sizeof(matrix));
                values += kGpuProgramMatrixValueSize;
                if (index < 0)
                    continue;
                if (param.rows == 3)
                {
                    // std140: three columns of four floats
                    const float columns[12] = {matrix[0], matrix[1], matrix[2],  0, matrix[4],  matrix[5],
                                               matrix[6], 0,         matrix[8], matrix[9], matrix[10], 0};
                    state->uniformBuffers.Write(index, param.index, columns, int32_t(sizeof(columns)));
                }
                else
                {
                    state->uniformBuffers.Write(index, param.index, matrix, int32_t(sizeof(matrix)));
                }
                continue;
            }
            if (index >= 0)
            {
                if (IsIntParam(param.type))
                {
                    // The stream carries integers as floats, while the block needs real integers,
                    // so they are converted, truncating toward zero.
                    float floats[4];
                    std::memcpy(floats, values, sizeof(floats));
                    int32_t ints[4];
                    for (int i = 0; i < 4; ++i)
                        ints[i] = int32_t(floats[i]);
                    state->uniformBuffers.Write(index, param.index, ints, int32_t(param.columns * sizeof(int32_t)));
                }
                else
                {
                    // Only the used components are written. A three-component vector writes 12
                    // bytes, because std140 may place another member in the 4 bytes that follow.
                    state->uniformBuffers.Write(index, param.index, values, int32_t(param.columns * sizeof(float)));
                }
            }
            values += kGpuProgramVectorValueSize;
        }
    }
    // The cursor now stands at the first texture record, where ApplyGpuProgramGLES continues.
    return values;
}
} // namespace

// Sized by the highest vector location, not by the number of parameters: locations 0, 2 and 7 give
// a count of 8 and 128 bytes. Matrices are left out because they are never cached.
void GlslUniformCache::Create(const GpuProgramParameters& params)
{
    Destroy();
    int32_t largest = -1;
    for (const GpuProgramValueParam& param : params.GetValueParams())
        if (!param.isMatrix)
            largest = std::max(largest, param.index);
    // With no vectors largest stays -1, the count is 0 and nothing is allocated.
    count = largest + 1;
    if (count <= 0)
        return;
    const size_t bytes = size_t(count) * 4 * sizeof(uint32_t);
    values = static_cast<uint32_t*>(ORVEX_MALLOC_ALIGNED(kMemShader, bytes, 16));
    // All bits set is a NaN pattern, so the first ordinary value for a location differs from the
    // cache and is sent.
    std::memset(values, 0xFF, bytes);
}

// Clearing the pointer and count makes a second call harmless; Create depends on that, as it
// starts with Destroy.
void GlslUniformCache::Destroy()
{
    if (values)
        ORVEX_FREE(kMemShader, values);
    values = nullptr;
    count = 0;
}

// The program starts out marked unsupported and only the last line clears the mark, so every early
// return leaves it set. GL objects made up to that point are released by the destructor.
GlslGpuProgramGLES::GlslGpuProgramGLES(const std::string& source, GpuProgramParameters& params)
{
    m_Kind = kGpuProgramKindGLSL;
    m_NotSupported = 1;
    if (source.empty())
        return;
    auto& gl = GLESEntryPoints;
    m_Program = gl.glCreateProgram();

    std::string vertexBlock, fragmentBlock, afterVertex, shared;
    // Each call passes on what is left: the fragment block is taken from the text remaining after
    // the vertex block, and the final rest is put in front of both shaders.
    ExtractDefineBlock(vertexBlock, "VERTEX", source, &afterVertex);
    ExtractDefineBlock(fragmentBlock, "FRAGMENT", afterVertex, &shared);
    const std::string vertexText = shared + vertexBlock;
    const std::string fragmentText = shared + fragmentBlock;

    const std::string& shaderName = params.GetShaderName();
    if (!CompileAndLinkGLSLProgram(m_Program, vertexText, fragmentText, params.GetChannelBindings(), &m_VertexShader,
                                   &m_FragmentShader))
    {
        PrintGLSLInfoLog(m_Program, 0, nullptr);
        PrintConsole("Note: Creation of internal variant of shader '%s' failed.\n",
                     shaderName.empty() ? "<unknown>" : shaderName.c_str());
        return;
    }

    // FillUniformParams sets sampler units with glUniform1i, which writes to the current program,
    // so this one has to be current first.
    MakeProgramCurrentGLES(m_Program);
    const bool blocksFit = FillUniformParams(m_Program, params, params.GetUsedProperties(), true);
    if (GfxDeviceExists())
        for (const GpuProgramConstantBuffer& buffer : params.GetConstantBuffers())
            RealGfxDevice().GetOrCreateConstantBuffer(buffer.nameID, buffer.size);
    params.Finalize();
    // The cache takes its size from the locations just recorded, so it has to be created after
    // FillUniformParams.
    m_UniformCache.Create(params);

    const char* name = shaderName.empty() ? "<unknown>" : shaderName.c_str();
    if (!blocksFit)
    {
        PrintConsole("Warning: Shader '%s' uses more than %d uniform blocks, marking as unsupported.\n", name,
                     int(kGLESMaxUniformBindingPoints));
        return;
    }
    // This limit can be tested only here, since the texture count is known only once the uniforms
    // have been read.
    if (int(params.GetTextureParams().size()) > gGraphicsCaps.maxTexImageUnits)
    {
        PrintConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                     name);
        return;
    }
    m_NotSupported = 0;
}

// The shader names are 0 after a hit in the binary cache or an early failure, so each is tested on
// its own.
GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    auto& gl = GLESEntryPoints;
    if (m_VertexShader != 0 && gl.glDeleteShader)
        gl.glDeleteShader(m_VertexShader);
    if (m_FragmentShader != 0 && gl.glDeleteShader)
        gl.glDeleteShader(m_FragmentShader);
    if (m_Program != 0)
    {
        if (gl.glDeleteProgram)
            gl.glDeleteProgram(m_Program);
        // GL may hand the name out again: the shadow must not take a new program for this one
        DeviceStateGLES* state = GetDeviceStateGLES();
        if (state && state->currentProgram == m_Program)
            state->currentProgram = 0;
    }
    m_UniformCache.Destroy();
}

void GlslGpuProgramGLES::ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* values)
{
    ApplyGpuProgramGLES(m_Program, m_UniformCache, params, values);
}

// A failed compile still gives an object; the failure shows only in its not-supported mark.
GpuProgram* CreateGlslGpuProgramGLES(const std::string& text, GpuProgramParameters& params)
{
    return new GlslGpuProgramGLES(text, params);
}

// Stage is 1 for vertex and 2 for fragment. Being non-zero, it also makes PrintGLSLInfoLog read a
// shader log instead of a program log.
bool CompileGLSLShader(uint32_t shader, int stage, const std::string& text)
{
    auto& gl = GLESEntryPoints;
    const GLchar* source = text.c_str();
    // With null lengths GL reads up to the terminator, which c_str provides.
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return true;
    PrintGLSLInfoLog(shader, stage, source);
    return false;
}

bool LinkGLSLProgram(uint32_t program, uint32_t vertexShader, uint32_t fragmentShader)
{
    // GL's create calls return 0 on failure, so a failed creation is caught here.
    if (program == 0 || vertexShader == 0 || fragmentShader == 0)
        return false;
    auto& gl = GLESEntryPoints;
    gl.glAttachShader(program, vertexShader);
    gl.glAttachShader(program, fragmentShader);
    gl.glLinkProgram(program);
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return true;
    PrintGLSLInfoLog(program, 0, nullptr);
    return false;
}

// Returns true only when GL had something to say; an empty log prints nothing, not even the
// source. Stage 0 reads the program's log, any other a shader's.
bool PrintGLSLInfoLog(uint32_t object, int stage, const char* text)
{
    char log[4096];
    log[0] = '\0';
    GLsizei length = 0;
    if (stage != 0)
        GLESEntryPoints.glGetShaderInfoLog(object, sizeof(log), &length, log);
    else
        GLESEntryPoints.glGetProgramInfoLog(object, sizeof(log), &length, log);
    // Keeps the terminator inside the array: at most 4095 characters are printed.
    length = std::clamp<GLsizei>(length, 0, GLsizei(sizeof(log) - 1));
    log[length] = '\0';
    if (log[0] == '\0')
        return false;
    if (text)
    {
        PrintConsole("-------- failed compiling %s:\n", stage == 1 ? "vertex program" : "fragment shader");
        PrintLongMessage(text);
    }
    PrintConsole("-------- GLSL error: %s\n\n", log);
    return true;
}

// After a cache hit the shader outputs stay 0. After a failure they hold whatever was created, and
// the caller must delete it.
bool CompileAndLinkGLSLProgram(uint32_t program, const std::string& vertexText, const std::string& fragmentText,
                               VertexChannelBindings& channels, uint32_t* outVertexShader,
                               uint32_t* outFragmentShader)
{
    if (outVertexShader)
        *outVertexShader = 0;
    if (outFragmentShader)
        *outFragmentShader = 0;
    const bool useCache = gGraphicsCaps.gles.hasProgramBinary;
    // A hit skips BindVertexAttributes, which would otherwise fill the channel bindings, so they
    // are passed along here.
    if (useCache && LoadCachedProgram(program, vertexText, fragmentText, channels))
        return true;

    // A plain text search, so a mention in a comment counts too.
    if (gGraphicsCaps.gles.maxVertexTextures == 0 &&
        (vertexText.find("texture2D") != std::string::npos || vertexText.find("tex2D") != std::string::npos))
    {
        GlslLogError("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }

    auto& gl = GLESEntryPoints;
    const GLuint vertexShader = gl.glCreateShader(GL_VERTEX_SHADER);
    if (outVertexShader)
        *outVertexShader = vertexShader;
    // Attribute locations take effect only at link time, so they have to be bound before
    // LinkGLSLProgram.
    BindVertexAttributes(vertexText, channels, program);
    if (!CompileGLSLShader(vertexShader, 1, vertexText))
        return false;

    const GLuint fragmentShader = gl.glCreateShader(GL_FRAGMENT_SHADER);
    if (outFragmentShader)
        *outFragmentShader = fragmentShader;
    // The precision line goes to the compiler only. Loading and storing both use the text without
    // it, so that they agree on the same program.
    if (!CompileGLSLShader(fragmentShader, 2, WithPrecisionLine(fragmentText)))
        return false;
    if (!LinkGLSLProgram(program, vertexShader, fragmentShader))
        return false;
    if (useCache)
        StoreCachedProgram(program, vertexText, fragmentText);
    return true;
}

// Attributes are found by searching the text for their names. One beyond the platform's limit ends
// the call with false, while those before it stay bound.
bool BindVertexAttributes(const std::string& vertexText, VertexChannelBindings& channels, uint32_t program)
{
    auto& gl = GLESEntryPoints;
    for (const GlslAttributeRow& row : kGlslAttributeRows)
    {
        if (row.location < 0 || vertexText.find(row.name) == std::string::npos)
            continue;
        if (row.location >= gGraphicsCaps.gles.maxAttributes)
        {
            GlslLogError("Shader uses too many vertex attributes for this platform");
            return false;
        }
        // Two sides are set here: the program's location for the name, and the slot that the mesh
        // channel feeds.
        gl.glBindAttribLocation(program, GLuint(row.location), row.name);
        const int channel = VertexChannelIndexFromName(row.channel);
        if (channel >= 0)
            channels.Bind(channel, row.slot);
    }
    // A single mention, such as a declaration that nothing reads, binds no tangent. Otherwise it
    // takes the first free slot from 6 to 10: with only TexCoord and TexCoord1 in use (slots 4 and
    // 5), slot 6 is free and _glesTANGENT gets location 5. If all five are taken, nothing is
    // bound.
    if (CountOccurrences(vertexText, "TANGENT") >= 2)
    {
        for (int slot = 6; slot <= 10; ++slot)
        {
            if (channels.inputMask & (1u << slot))
                continue;
            channels.Bind(kShaderChannelTangent, slot);
            gl.glBindAttribLocation(program, GLuint(slot - 1), "_glesTANGENT");
            break;
        }
    }
    return true;
}

// Reads the linked program's blocks, then its uniforms. The blocks must come first, because
// members are checked against that list. The return value tells only whether every block got a
// binding point; the parameters are filled in either way.
bool FillUniformParams(uint32_t program, GpuProgramParameters& params, GpuProgramUsedProperties* used,
                       bool assignTextureUnits)
{
    auto& gl = GLESEntryPoints;
    bool blocksFit = true;
    if (gGraphicsCaps.gles.hasUniformBuffers && gl.glGetActiveUniformBlockName && gl.glGetActiveUniformBlockiv &&
        gl.glUniformBlockBinding)
    {
        GLint blockCount = 0;
        gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount);
        params.ClearConstantBuffers();
        for (GLint block = 0; block < blockCount; ++block)
        {
            char name[kGlslNameLength];
            name[0] = '\0';
            GLsizei length = 0;
            gl.glGetActiveUniformBlockName(program, GLuint(block), kGlslNameLength, &length, name);
            name[std::clamp<GLsizei>(length, 0, kGlslNameLength - 1)] = '\0';
            GLint size = 0;
            gl.glGetActiveUniformBlockiv(program, GLuint(block), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            // binding points are block indices, and only 16 points are kept: later blocks get none
            int32_t bindIndex = -1;
            if (block < kGLESMaxUniformBindingPoints)
            {
                gl.glUniformBlockBinding(program, GLuint(block), GLuint(block));
                bindIndex = block;
            }
            else
            {
                blocksFit = false;
            }
            FastPropertyName property;
            property.Init(name);
            // Added even without a binding point, so that positions in the list match GL's block
            // indices; leaving one out would shift all later ones.
            params.AddConstantBuffer(property.index, size, bindIndex);
        }
    }

    GLint uniformCount = 0;
    gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount);
    for (GLint i = 0; i < uniformCount; ++i)
    {
        char name[kGlslNameLength];
        name[0] = '\0';
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        gl.glGetActiveUniform(program, GLuint(i), kGlslNameLength, &length, &arraySize, &type, name);
        name[std::clamp<GLsizei>(length, 0, kGlslNameLength - 1)] = '\0';
        length = GLsizei(std::strlen(name));
        if (length == 0 || std::strcmp(name, "_orvex_FogParams") == 0 || std::strcmp(name, "_orvex_FogColor") == 0 ||
            std::strncmp(name, "gl_", 3) == 0)
            continue;
        const GlslUniformType kind = ClassifyGlslUniform(type);
        if (kind.kind == kGlslUniformNone)
            continue;

        char builtinBuffer[64];
        const char* builtin = GlslBuiltinUniformName(name, builtinBuffer, sizeof(builtinBuffer));
        std::string paramName = builtin ? builtin : name;

        GLint location = gl.glGetUniformLocation(program, name);
        int32_t block = -1;
        GLint arrayStride = 0;
        // A block member has no location, so its byte offset takes that place. A parameter's index
        // is therefore a GL location for plain uniforms and an offset for block members. Uniforms
        // with neither are skipped.
        if (location == -1)
        {
            if (!gGraphicsCaps.gles.hasUniformBuffers || !gl.glGetActiveUniformsiv)
                continue;
            location = ActiveUniformValue(program, GLuint(i), GL_UNIFORM_OFFSET);
            block = ActiveUniformValue(program, GLuint(i), GL_UNIFORM_BLOCK_INDEX);
            arrayStride = ActiveUniformValue(program, GLuint(i), GL_UNIFORM_ARRAY_STRIDE);
            if (block < 0 || size_t(block) >= params.GetConstantBuffers().size() || location < 0)
                continue;
        }

        bool endsInZero = false;
        const bool isArray = IsArrayUniformName(name, size_t(length), arraySize, endsInZero);
        if (arraySize >= 100)
        {
            GlslLogError("GLSL: array sizes larger than 99 not supported");
            arraySize = 99;
        }
        std::string baseName = name;
        // GL reports an array as "weights[0]": cutting three characters leaves "weights", and the
        // first parameter is called "weights0".
        if (endsInZero)
        {
            baseName.resize(baseName.size() - 3);
            if (!builtin)
                paramName = baseName + "0";
        }

        if (kind.kind == kGlslUniformTexture)
        {
            if (!assignTextureUnits)
                continue;
            // Units are given out in order of discovery, the next one being the number of textures
            // recorded so far. The program keeps this setting, so drawing only has to bind a
            // texture to the unit.
            const int unit = int(params.GetTextureParams().size());
            gl.glUniform1i(location, unit);
            params.AddTextureParam(unit, -1, paramName.c_str(), kind.dimension, used);
            continue;
        }

        // An array becomes one parameter per element. In a block, element 2 of an array at offset
        // 64 with stride 16 sits at 96. Outside a block GL is asked for each location, and an
        // inactive element's -1 is ignored when values are sent.
        const int elements = isArray ? std::max<GLint>(arraySize, 1) : 1;
        for (int element = 0; element < elements; ++element)
        {
            GLint elementLocation = location;
            std::string elementName = paramName;
            if (isArray)
            {
                elementName = (builtin ? paramName : baseName) + std::to_string(element);
                if (block < 0)
                    elementLocation =
                        gl.glGetUniformLocation(program, (baseName + "[" + std::to_string(element) + "]").c_str());
                else
                    elementLocation = location + element * arrayStride;
            }
            if (kind.kind == kGlslUniformVector)
                params.AddVectorParam(elementLocation, kind.baseType, kind.dimension, elementName.c_str(), block, used);
            else
                params.AddMatrixParam(elementLocation, kShaderParamFloat, elementName.c_str(), kind.dimension,
                                      kind.dimension, block, used);
        }
    }
    return blocksFit;
}

// Uniform values belong to a program object, so matrices sent to the previous program do not carry
// over; the dirty flags mark world, view and projection as outdated. Without a device state there
// is no shadow, and glUseProgram is called every time.
void MakeProgramCurrentGLES(uint32_t program)
{
    DeviceStateGLES* state = GetDeviceStateGLES();
    if (state && state->currentProgram == program)
        return;
    GLESEntryPoints.glUseProgram(program);
    if (state)
    {
        state->currentProgram = program;
        state->dirtyFlags |= kGLESDirtyWorld | kGLESDirtyView | kGLESDirtyProjection;
    }
}

// The value stream must have been packed from these same parameters, since nothing in it names the
// uniform a value belongs to.
void ApplyGpuProgramGLES(uint32_t program, GlslUniformCache& cache, const GpuProgramParameters& params,
                         const uint8_t* values)
{
    if (program == 0)
        return;
    MakeProgramCurrentGLES(program);
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = RealGfxDevice();
    // Without values only built-in uniforms are set; the null coming back then ends the call
    // before blocks and textures are touched.
    const uint8_t* at = SetUniformParams(cache, params, device.GetBuiltinParamValues(), values);
    if (!at)
        return;
    at = WriteConstantBufferValues(params, at);
    for (const GpuProgramTextureParam& texture : params.GetTextureParams())
    {
        TexEnvBindingData binding;
        // Copied out because a record in the byte stream need not be aligned for the struct.
        std::memcpy(&binding, at, sizeof(binding));
        at += kGpuProgramTextureValueSize;
        // Texture and sampler share the unit that FillUniformParams assigned. Only the low four
        // bits of the stored dimension are used.
        device.SetTexture(kShaderFragment, texture.index, texture.index, binding.textureID,
                          TextureDimension(binding.dimension & 0x0F), binding.mipBias);
    }
}

// Works in two modes. With a stream, each parameter consumes its record in order and the advanced
// cursor is returned; without one, built-in parameters are read from the device and null is
// returned.
const uint8_t* SetUniformParams(GlslUniformCache& cache, const GpuProgramParameters& params,
                                const BuiltinShaderParamValues& builtins, const uint8_t* values)
{
    for (const GpuProgramValueParam& param : params.GetValueParams())
    {
        FastPropertyName name;
        name.index = param.nameID;
        if (param.isMatrix || param.arraySize > 1)
        {
            float matrix[16];
            if (values)
            {
                // The leading word count sets the step: 16 words move the cursor by 4 + 64 = 68
                // bytes.
                int32_t words = 0;
                std::memcpy(&words, values, sizeof(words));
                std::memcpy(matrix, values + sizeof(int32_t), sizeof(matrix));
                values += sizeof(int32_t) + size_t(words) * sizeof(float);
            }
            else if (name.IsBuiltinMatrix() && name.BuiltinIndex() < kShaderMatCount)
            {
                std::memcpy(matrix, builtins.GetMatrix(name.BuiltinIndex()).GetPtr(), sizeof(matrix));
            }
            else
            {
                continue;
            }
            UploadMatrixUniform(param, matrix);
            continue;
        }
        float vector[4];
        if (values)
        {
            std::memcpy(vector, values, sizeof(vector));
            values += kGpuProgramVectorValueSize;
        }
        else if (name.IsBuiltinVector() && name.BuiltinIndex() < kShaderVecCount)
        {
            std::memcpy(vector, &builtins.GetVector(name.BuiltinIndex()).x, sizeof(vector));
        }
        else
        {
            // With no stream and no built-in value, the uniform keeps what the program already
            // holds.
            continue;
        }
        SendUniformVector(cache, IsIntParam(param.type), param.index, vector, param.columns);
    }
    return values;
}

// Like its siblings below, needs the program that owns the cache to be current, and four readable
// floats even though fewer are sent.
void SetUniformVector1(GlslUniformCache& cache, bool isInt, int32_t location, const float value[4])
{
    SendUniformVector(cache, isInt, location, value, 1);
}

void SetUniformVector2(GlslUniformCache& cache, bool isInt, int32_t location, const float value[4])
{
    SendUniformVector(cache, isInt, location, value, 2);
}

void SetUniformVector3(GlslUniformCache& cache, bool isInt, int32_t location, const float value[4])
{
    SendUniformVector(cache, isInt, location, value, 3);
}

void SetUniformVector4(GlslUniformCache& cache, bool isInt, int32_t location, const float value[4])
{
    SendUniformVector(cache, isInt, location, value, 4);
}

// Dimensions outside the range are clamped: 0 is sent as one component, 7 as four.
void SetUniformVector(GlslUniformCache& cache, bool isInt, int32_t location, const float value[4], int dimension)
{
    SendUniformVector(cache, isInt, location, value, std::clamp(dimension, 1, 4));
}

// Goes straight to GL without a cache, so it writes to whichever program is current; the 16 floats
// are in column order.
void SetUniformMatrix4(int32_t location, const float value[16])
{
    GLESEntryPoints.glUniformMatrix4fv(location, 1, GL_FALSE, value);
}

// Does nothing until a device exists, and binds for the fragment stage only.
void SetTextureThroughDevice(int32_t unit, int32_t samplerUnit, TextureID texture, TextureDimension dimension,
                             float mipBias)
{
    if (GfxDeviceExists())
        RealGfxDevice().SetTexture(kShaderFragment, unit, samplerUnit, texture, dimension, mipBias);
}
