#pragma once
// The OpenGL ES form of a shader program: one GL program linked from the vertex and fragment
// stages of one GLSL text ("#ifdef VERTEX" and "#ifdef FRAGMENT" blocks around shared text), with
// vertex attributes at fixed locations, its active uniforms turned into the parameter list, and a
// cache of the last value sent to each uniform location so unchanged values cost no GL call.
// The compile, link, reflection and upload functions are shared with generated programs.

#include "Runtime/GraphicsDevice/GpuProgram.h"
#include "Runtime/GraphicsDevice/GfxDeviceTypes.h"

#include <cstdint>
#include <string>

class GpuProgramParameters;
struct GpuProgramUsedProperties;
struct BuiltinShaderParamValues;

// The last four words sent to each uniform location (all 0xFF at creation, so the first upload
// to every location reaches GL).
struct GlslUniformCache
{
    uint32_t* values = nullptr; // 4 words per location
    int32_t count = 0;

    // Sizes the cache for the largest vector location of the list.
    void Create(const GpuProgramParameters& params);
    void Destroy();
};

class GlslGpuProgramGLES : public GpuProgramGL
{
public:
    // Compiles and links the text, filling params; IsSupported() tells whether it can be used.
    GlslGpuProgramGLES(const std::string& source, GpuProgramParameters& params);
    ~GlslGpuProgramGLES() override;

    void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* values) override;

    uint32_t GetGLProgram() const { return m_Program; }
    // For a program whose context is gone: its names may stand for other objects now, so the
    // destructor must not delete them.
    void ForgetGLObjects() { m_Program = m_VertexShader = m_FragmentShader = 0; }
    GlslUniformCache& GetUniformCache() { return m_UniformCache; }

private:
    uint32_t m_Program = 0;
    GlslUniformCache m_UniformCache;
    uint32_t m_VertexShader = 0;
    uint32_t m_FragmentShader = 0;
};

// The factory the GLES back end registers for "!!GLES" and "!!GLES3" texts.
GpuProgram* CreateGlslGpuProgramGLES(const std::string& text, GpuProgramParameters& params);

// Stage 1 vertex, 2 fragment.
bool CompileGLSLShader(uint32_t shader, int stage, const std::string& text);
bool LinkGLSLProgram(uint32_t program, uint32_t vertexShader, uint32_t fragmentShader);
// Prints the shader (stage 1 or 2) or program (stage 0) log, after the text when given; false
// when the log is empty.
bool PrintGLSLInfoLog(uint32_t object, int stage, const char* text);
// The program from its two texts: a cached binary, else compile and link (then store the binary).
// The shaders made are handed out (0 when none) for the caller to delete.
bool CompileAndLinkGLSLProgram(uint32_t program, const std::string& vertexText, const std::string& fragmentText,
                               VertexChannelBindings& channels, uint32_t* outVertexShader = nullptr,
                               uint32_t* outFragmentShader = nullptr);
// Binds the fixed attribute locations the text uses and records the channels feeding them.
bool BindVertexAttributes(const std::string& vertexText, VertexChannelBindings& channels, uint32_t program);
// Reads the active uniform blocks and uniforms into params. False when the program has more
// uniform blocks than binding points (it cannot be used then).
bool FillUniformParams(uint32_t program, GpuProgramParameters& params, GpuProgramUsedProperties* used,
                       bool assignTextureUnits);

// Makes the program current through the device's shadow (all built-in matrices go up again).
void MakeProgramCurrentGLES(uint32_t program);
// Makes the program current, uploads its values and binds its textures.
void ApplyGpuProgramGLES(uint32_t program, GlslUniformCache& cache, const GpuProgramParameters& params,
                         const uint8_t* values);
// Uploads the top-level vector and matrix values, from the values buffer or, without one, from
// the built-in block; answers where the buffer's top-level values end (null without a buffer).
const uint8_t* SetUniformParams(GlslUniformCache& cache, const GpuProgramParameters& params,
                                const BuiltinShaderParamValues& builtins, const uint8_t* values);
void SetUniformVector1(GlslUniformCache& cache, bool isInt, int32_t location, const float value[4]);
void SetUniformVector2(GlslUniformCache& cache, bool isInt, int32_t location, const float value[4]);
void SetUniformVector3(GlslUniformCache& cache, bool isInt, int32_t location, const float value[4]);
void SetUniformVector4(GlslUniformCache& cache, bool isInt, int32_t location, const float value[4]);
void SetUniformVector(GlslUniformCache& cache, bool isInt, int32_t location, const float value[4], int dimension);
void SetUniformMatrix4(int32_t location, const float value[16]);
void SetTextureThroughDevice(int32_t unit, int32_t samplerUnit, TextureID texture, TextureDimension dimension,
                             float mipBias);
