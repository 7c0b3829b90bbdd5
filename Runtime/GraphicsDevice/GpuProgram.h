#pragma once
// GPU programs as shaders hand them to the device: one text per variant, tagged with its kind
// ("!!GLES", "!!GLES3", "metal_vs", ...). The kind check tells the shader layer which variants the
// running renderer can use; CreateGpuProgram makes a program through the factory its back end
// registered. Also the "#ifdef NAME" block extraction that splits GLSL texts into stages.

#include <cstddef>
#include <cstdint>
#include <string>

class GpuProgramParameters;

// Program kinds of the kind word.
enum GpuProgramKind : int32_t
{
    kGpuProgramKindNone = -1,
    kGpuProgramKindGLSL = 6,
};

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram();
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    // Programs live in the shader label.
    static void* operator new(size_t size);
    static void operator delete(void* block);

    // Binds the program and writes its gathered values.
    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const uint8_t* values) = 0;
    virtual bool IsSupported() const { return m_NotSupported == 0; }

    int32_t GetKind() const { return m_Kind; }

protected:
    int32_t m_Kind = kGpuProgramKindNone;
    int32_t m_NotSupported = 0;
    int32_t m_Reserved = 0;
};

// Base of the OpenGL programs; adds nothing.
class GpuProgramGL : public GpuProgram
{
};

// Which factory makes a tagged text's program: the GLSL one for "!!GLES"/"!!GLES3" (handed the
// text after the tag), the Metal one for "metal_vs"/"metal_fs" (the whole text).
enum GpuProgramFactoryKind
{
    kGpuProgramFactoryGLSL = 0,
    kGpuProgramFactoryMetal = 1,
    kGpuProgramFactoryCount
};
using GpuProgramFactory = GpuProgram* (*)(const std::string& text, GpuProgramParameters& params);
// Back ends register their program classes here, as they do their devices (null removes one).
void RegisterGpuProgramFactory(GpuProgramFactoryKind kind, GpuProgramFactory factory);

// Whether the shader layer should skip a variant's text on the renderer (false on renderer 4).
bool ShouldSkipGpuProgram(const char* text, int renderer);
// The same on the real device's renderer (renderer 4 when there is no device).
bool ShouldSkipGpuProgram(const char* text);

// The program of a tagged text for the renderer, or null (a text for another renderer gets no
// message; "!!error", an empty text and an unknown tag are logged).
GpuProgram* CreateGpuProgramForRenderer(const std::string& text, GpuProgramParameters& params, int renderer);

// Appends to result the bodies of every "#ifdef name" block (nested conditionals kept whole);
// remainder, when given, receives the text outside the blocks, less the one character after each
// block's "#endif". An unclosed block ends the extraction.
void ExtractDefineBlock(std::string& result, const char* name, const std::string& source, std::string* remainder);

// isArray: the name ends in "[0]" (4 characters at least); true when arraySize > 1 or isArray.
bool IsArrayUniformName(const char* name, size_t length, int arraySize, bool& isArray);
