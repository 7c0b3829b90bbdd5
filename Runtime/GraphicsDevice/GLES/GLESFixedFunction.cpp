/*
 * Turns the device's fixed-function state into linked GLSL programs. BuildFixedFunctionKeyGLES
 * reduces the state to a key, and GetFixedFunctionProgramGLES looks that key up, generating,
 * compiling and linking on a miss. The shader maps use orderings that leave out key fields, so
 * several programs can share one shader. The maps own the GL names and the program objects until
 * ReleaseFixedFunctionProgramsGLES or ResetFixedFunctionCachesGLES empties them, which also ends
 * the life of pointers handed out earlier. A lookup that misses makes GL calls and can change the
 * current program.
 */
#include "Runtime/GraphicsDevice/GLES/GLESFixedFunction.h"

#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"
#include "Runtime/GraphicsDevice/GLES/GLESStates.h"
#include "Runtime/GraphicsDevice/GLES/GlslFixedFunctionGenerator.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#ifndef GL_PROGRAM_OBJECT_EXT
#define GL_PROGRAM_OBJECT_EXT 0x8B40
#endif

namespace
{
// The key's arrays hold four stages, while a key fresh from its constructor has stageCount 255;
// the clamp keeps loops over the stages inside the arrays.
int ActiveStages(const FixedFunctionKeyGLES& key)
{
    return std::min<int>(key.stageCount, 4);
}

// Compares the per-stage words of the active stages only.
int CompareStages(const FixedFunctionKeyGLES& a, const FixedFunctionKeyGLES& b)
{
    // Taking the count from a alone is enough: the orderings below compare stageCount first and
    // come here only when it is equal.
    const int stages = ActiveStages(a);
    for (int i = 0; i < stages; ++i)
    {
        if (a.combinerColor[i] != b.combinerColor[i])
            return a.combinerColor[i] < b.combinerColor[i] ? -1 : 1;
        if (a.combinerAlpha[i] != b.combinerAlpha[i])
            return a.combinerAlpha[i] < b.combinerAlpha[i] ? -1 : 1;
    }
    return 0;
}

template <typename T>
int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Orders keys by the whole configuration apart from the reserved bytes. Combiner words beyond the
// active stages are ignored, so leftovers there cannot split one configuration into two programs.
struct ProgramKeyLess
{
    bool operator()(const FixedFunctionKeyGLES& a, const FixedFunctionKeyGLES& b) const
    {
        int c = Compare(a.lightTypes, b.lightTypes);
        if (!c) c = Compare(a.cubeMask, b.cubeMask);
        if (!c) c = Compare(a.stageCount, b.stageCount);
        if (!c) c = Compare(a.lightCount, b.lightCount);
        if (!c) c = Compare(a.fogMode, b.fogMode);
        if (!c) c = Compare(a.alphaFunc, b.alphaFunc);
        if (!c) c = Compare(a.flags, b.flags);
        if (!c) c = CompareStages(a, b);
        return c < 0;
    }
};

// The alpha-test function does not reach the vertex program.
struct VertexKeyLess
{
    // Keys that differ in alphaFunc alone are equal here: they get two programs and two fragment
    // shaders around one shared vertex shader.
    bool operator()(const FixedFunctionKeyGLES& a, const FixedFunctionKeyGLES& b) const
    {
        int c = Compare(a.lightTypes, b.lightTypes);
        if (!c) c = Compare(a.cubeMask, b.cubeMask);
        if (!c) c = Compare(a.stageCount, b.stageCount);
        if (!c) c = Compare(a.lightCount, b.lightCount);
        if (!c) c = Compare(a.fogMode, b.fogMode);
        if (!c) c = Compare(a.flags, b.flags);
        if (!c) c = CompareStages(a, b);
        return c < 0;
    }
};

// Lights and flags do not reach the fragment program.
struct FragmentKeyLess
{
    // A field may be left out only as long as the fragment generator ignores it. Otherwise the
    // shader built for the first key would also be returned for a later key that needs different
    // text.
    bool operator()(const FixedFunctionKeyGLES& a, const FixedFunctionKeyGLES& b) const
    {
        int c = Compare(a.cubeMask, b.cubeMask);
        if (!c) c = Compare(a.stageCount, b.stageCount);
        if (!c) c = Compare(a.fogMode, b.fogMode);
        if (!c) c = Compare(a.alphaFunc, b.alphaFunc);
        if (!c) c = CompareStages(a, b);
        return c < 0;
    }
};

// Owns the program objects. The shader names stored in them belong to the two maps below and can
// appear in several programs.
std::map<FixedFunctionKeyGLES, FixedFunctionProgramGLES*, ProgramKeyLess> s_Programs;
std::map<FixedFunctionKeyGLES, uint32_t, VertexKeyLess> s_VertexShaders;
std::map<FixedFunctionKeyGLES, uint32_t, FragmentKeyLess> s_FragmentShaders;

struct AttributeLocation
{
    const char* name;
    int location;
};
// Locations are requested by name before linking. The row with -1 is skipped and uses up no
// location, so the texture coordinates start at 3, straight after the normal.
const AttributeLocation kAttributeLocations[] = {
    {"_glesVertex", 0},          {"_glesColor", 1},           {"_glesNormal", 2},
    {"_gles_unused__", -1},      {"_glesMultiTexCoord0", 3},  {"_glesMultiTexCoord1", 4},
    {"_glesMultiTexCoord2", 5},  {"_glesMultiTexCoord3", 6},  {"_glesMultiTexCoord4", 7},
    {"_glesMultiTexCoord5", 8},  {"_glesMultiTexCoord6", 9},  {"_glesMultiTexCoord7", 10},
};

// Frees the object and, with deleteGL, its GL program. The shaders are left alone because other
// programs may share them.
void DestroyProgram(FixedFunctionProgramGLES* object, bool deleteGL)
{
    if (!object)
        return;
    if (deleteGL && object->program)
        GLESEntryPoints.glDeleteProgram(object->program);
    object->uniformCache.Destroy();
    delete object;
}

// Compiles a shader of the key unless the cache has it; true when it counts as compiled.
template <typename Cache>
bool GetShader(Cache& cache, const FixedFunctionKeyGLES& key, bool vertex, uint32_t* out)
{
    auto found = cache.find(key);
    if (found != cache.end())
    {
        *out = found->second;
        return true;
    }
    const uint32_t shader = GLESEntryPoints.glCreateShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    std::string text;
    // The feature level goes into the text but is not part of the key, so cached shaders fit only
    // the level they were generated for.
    if (vertex)
        GenerateFixedFunctionVertexShader(text, key, gGraphicsCaps.gles.featureLevel);
    else
        GenerateFixedFunctionFragmentShader(text, key, gGraphicsCaps.gles.featureLevel);
    const bool compiled = CompileGLSLShader(shader, vertex ? 1 : 2, text);
    // cached whatever the outcome: a later key sharing this text takes it as compiled
    cache.emplace(key, shader);
    *out = shader;
    return compiled;
}

FixedFunctionProgramGLES* LinkProgram(uint32_t vertexShader, uint32_t fragmentShader)
{
    auto& gl = GLESEntryPoints;
    const uint32_t program = gl.glCreateProgram();
    // Locations at or above the attribute limit are not requested. With maxAttributes 8, locations
    // 0 to 7 are bound, the last being _glesMultiTexCoord4. A binding takes effect at the next
    // link, so this has to come before glLinkProgram.
    for (const AttributeLocation& row : kAttributeLocations)
        if (row.location >= 0 && row.location < gGraphicsCaps.gles.maxAttributes)
            gl.glBindAttribLocation(program, GLuint(row.location), row.name);
    gl.glAttachShader(program, vertexShader);
    gl.glAttachShader(program, fragmentShader);
    gl.glLinkProgram(program);
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (!status)
    {
        // The log belongs to the program and must be read before the delete. The shaders stay in
        // their caches for other programs.
        PrintGLSLInfoLog(program, 0, nullptr);
        gl.glDeleteProgram(program);
        return nullptr;
    }

    FixedFunctionProgramGLES* object = new FixedFunctionProgramGLES;
    object->program = program;
    object->vertexShader = vertexShader;
    object->fragmentShader = fragmentShader;
    // glUniform1i writes to the current program, so this one has to be current before the samplers
    // are assigned below.
    MakeProgramCurrentGLES(program);
    FillUniformParams(program, object->params, nullptr, false);
    // Sampler i reads texture unit i. A sampler that is not active in the linked program has
    // location -1 and is skipped.
    for (int i = 0; i < 4; ++i)
    {
        char name[24];
        std::snprintf(name, sizeof(name), "u_sampler%d", i);
        const GLint location = gl.glGetUniformLocation(program, name);
        if (location >= 0)
            gl.glUniform1i(location, i);
    }
    // Constant buffers are kept by the device object, so they are requested only once that object
    // exists.
    if (GfxDeviceExists())
        for (const GpuProgramConstantBuffer& buffer : object->params.GetConstantBuffers())
            RealGfxDevice().GetOrCreateConstantBuffer(buffer.nameID, buffer.size);
    object->params.Finalize();
    object->uniformCache.Create(object->params);
    // A length of 0 tells glLabelObjectEXT that the label is null-terminated.
    if (gGraphicsCaps.gles.hasDebugLabel && GLESExtensionFunctions.glLabelObjectEXT)
        GLESExtensionFunctions.glLabelObjectEXT(GL_PROGRAM_OBJECT_EXT, program, 0, "FFP emulation");
    return object;
}
} // namespace

void* FixedFunctionProgramGLES::operator new(size_t size)
{
    return NewWithLabel(size, kMemGfxDevice, true, 16, __FILE__, __LINE__);
}

void FixedFunctionProgramGLES::operator delete(void* block)
{
    // The label must be the one operator new allocated with.
    DeleteWithLabel(block, kMemGfxDevice);
}

// The key starts with all bits set, and the code below overwrites only what is in use. Inactive
// stages and lights therefore hold the same bits whatever the state left in them.
FixedFunctionKeyGLES BuildFixedFunctionKeyGLES(const DeviceStateGLES& state, int32_t fogMode)
{
    FixedFunctionKeyGLES key;
    const int32_t units = int32_t(state.textureCount);
    // A textureCount of 2 gives 2 stages, 6 gives 4, and a count that is negative as a signed
    // number also gives 4.
    const int stages = (units > 4 || units < 0) ? 4 : units;
    key.stageCount = uint8_t(stages);
    key.cubeMask = 0;
    for (int i = 0; i < stages; ++i)
    {
        key.combinerColor[i] = uint32_t(state.textures[i].combinerA);
        key.combinerAlpha[i] = uint32_t(state.textures[i].combinerB);
        if (state.textures[i].dimension == kTexDimCUBE)
            key.cubeMask |= uint8_t(1u << i);
    }

    const bool lighting = state.ffLighting != 0;
    // Without lighting the light count is 0 and lightTypes keeps its initial bits, so changes to
    // unused lights do not lead to new programs.
    const int lights = lighting ? std::clamp<int>(int(state.ffLightCount), 0, 8) : 0;
    key.lightCount = uint8_t(lights);
    bool allDirectional = true;
    for (int i = 0; i < lights; ++i)
    {
        const uint32_t type = uint32_t(state.ffLightTypes[i]) & 0xFu;
        // The four bits are cleared first because they start out set. Two lights of types 1 and 2
        // take the word from 0xFFFFFFFF through 0xFFFFFFF1 to 0xFFFFFF21.
        key.lightTypes &= ~(0xFu << (4 * i));
        key.lightTypes |= type << (4 * i);
        allDirectional = allDirectional && type == 1;
    }

    key.fogMode = fogMode == -1 ? 0 : uint8_t(fogMode);
    const uint8_t func = state.blendState ? state.blendState->sourceState.alphaTest : 0;
    // The test enters the key only if the shader has to perform it. Function 8 passes everything,
    // so like 0 and 255 it needs no code, and with hasAlphaTestQCOM the function is left out
    // altogether.
    key.alphaFunc = (gGraphicsCaps.gles.hasAlphaTestQCOM || func == 0 || func == 8 || func == 255) ? 0 : func;

    uint8_t flags = 0;
    if (lighting)
    {
        flags |= kFFKeyLighting;
        if (state.ffSeparateSpecular)
            flags |= kFFKeySpecular;
        // Also set when lighting is on with no lights, since the loop then never clears
        // allDirectional.
        if (allDirectional)
            flags |= kFFKeyAllLightsDirectional;
        switch (state.ffColorMaterial)
        {
        case 0:
            break;
        case 1:
            flags |= kFFKeyColorMaterialEmission;
            break;
        case 2:
            flags |= kFFKeyColorMaterialAmbientDiffuse;
            break;
        default:
            // The key is still completed, with neither colour material flag set.
            ErrorString("Unsupported color material mode");
            break;
        }
    }
    // Independent of lighting: unlit configurations also differ by whether vertex colour is used.
    if (!state.ffVertexColor)
        flags |= kFFKeyNoVertexColor;
    key.flags = flags;
    return key;
}

FixedFunctionProgramGLES* GetFixedFunctionProgramGLES(const FixedFunctionKeyGLES& key)
{
    auto found = s_Programs.find(key);
    if (found != s_Programs.end())
        return found->second;
    uint32_t vertexShader = 0, fragmentShader = 0;
    // Both shaders are requested before either result is tested, so a vertex shader that fails
    // still leaves the fragment shader cached.
    const bool vertexCompiled = GetShader(s_VertexShaders, key, true, &vertexShader);
    const bool fragmentCompiled = GetShader(s_FragmentShaders, key, false, &fragmentShader);
    FixedFunctionProgramGLES* object =
        vertexCompiled && fragmentCompiled ? LinkProgram(vertexShader, fragmentShader) : nullptr;
    // null too: a failed configuration is not tried again
    s_Programs.emplace(key, object);
    return object;
}

void ReleaseFixedFunctionProgramsGLES()
{
    // GL keeps a deleted shader alive while a program has it attached, so deleting the shaders
    // ahead of the programs is allowed; they go away with the last program using them.
    for (const auto& entry : s_VertexShaders)
        GLESEntryPoints.glDeleteShader(entry.second);
    for (const auto& entry : s_FragmentShaders)
        GLESEntryPoints.glDeleteShader(entry.second);
    for (const auto& entry : s_Programs)
        DestroyProgram(entry.second, true);
    s_VertexShaders.clear();
    s_FragmentShaders.clear();
    s_Programs.clear();
}

void ResetFixedFunctionCachesGLES()
{
    // The objects hold CPU memory that must be freed even though their GL names are dropped
    // without a call.
    for (const auto& entry : s_Programs)
        DestroyProgram(entry.second, false);
    s_VertexShaders.clear();
    s_FragmentShaders.clear();
    s_Programs.clear();
}

FixedFunctionCacheSizesGLES GetFixedFunctionCacheSizesGLES()
{
    FixedFunctionCacheSizesGLES sizes;
    sizes.programs = int(s_Programs.size());
    sizes.vertexShaders = int(s_VertexShaders.size());
    sizes.fragmentShaders = int(s_FragmentShaders.size());
    return sizes;
}
