/*
 * Judges a shader program by the tag its text starts with and hands a text that suits the renderer
 * to the factory registered for its kind. ShouldSkipGpuProgram() tells beforehand whether a text
 * is meant for another renderer, while CreateGpuProgramForRenderer() builds the program or returns
 * null. Factories have to be registered before programs are created, and their table has no lock.
 * Two separate helpers cut #ifdef blocks out of shader source and recognise array uniforms by
 * name.
 */
#include "Runtime/GraphicsDevice/GpuProgram.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstdio>
#include <cstring>

namespace
{
GpuProgramFactory s_GpuProgramFactories[kGpuProgramFactoryCount] = {};

// A text shorter than the tag fails at its terminator, so nothing is read past its end.
bool ProgramTextStartsWith(const char* text, const char* tag)
{
    return std::strncmp(text, tag, std::strlen(tag)) == 0;
}

// Tags of other platforms' programs: never used here.
const char* const kForeignProgramTags[] = {
    "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11", "vs_4_0", "vs_5_0",
    "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0", "vs_360", "ps_360", "sce_vp_rsx",
    "sce_fp_rsx", "sce_vp_psp2", "sce_fp_psp2", "sce_vp_psm", "sce_fp_psm", "sce_vs", "sce_ps", "sce_hs", "sce_ds",
    "sce_gs",
};
const char* const kArbProgramTags[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0"};

// Tags match as prefixes, so "vs_4_0" also covers a text that starts with "vs_4_0_level_9".
bool HasForeignProgramTag(const char* text)
{
    for (const char* tag : kForeignProgramTags)
        if (ProgramTextStartsWith(text, tag))
            return true;
    return false;
}

bool HasArbProgramTag(const char* text)
{
    for (const char* tag : kArbProgramTags)
        if (ProgramTextStartsWith(text, tag))
            return true;
    return false;
}

bool IsMetalText(const char* text)
{
    return ProgramTextStartsWith(text, "metal_vs") || ProgramTextStartsWith(text, "metal_fs");
}

bool IsDefineDirectiveSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

void LogProgramError(const char* message)
{
    LogMessage(message, 0, "", 0, kLogError, 0);
}

GpuProgram* MakeProgramFromFactory(GpuProgramFactoryKind kind, const std::string& text, GpuProgramParameters& params)
{
    GpuProgramFactory factory = s_GpuProgramFactories[kind];
    // A kind without a factory gives null and logs nothing, just like a text for another renderer.
    return factory ? factory(text, params) : nullptr;
}
} // namespace

GpuProgram::~GpuProgram() = default;

void* GpuProgram::operator new(size_t size)
{
    return NewWithLabel(size, kMemShader, true, 16, __FILE__, __LINE__);
}

void GpuProgram::operator delete(void* block)
{
    DeleteWithLabel(block, kMemShader);
}

void RegisterGpuProgramFactory(GpuProgramFactoryKind kind, GpuProgramFactory factory)
{
    s_GpuProgramFactories[kind] = factory;
}

bool ShouldSkipGpuProgram(const char* text, int renderer)
{
    if (renderer == kGfxRendererNone)
        return false;
    if (ProgramTextStartsWith(text, "!!GLSL"))
        return true;
    // Must be tested before "!!GLES", which is a prefix of this tag; otherwise OpenGL ES 3 text
    // would be taken for ES 2.
    if (ProgramTextStartsWith(text, "!!GLES3"))
        return renderer != kGfxRendererGLES30;
    if (ProgramTextStartsWith(text, "!!GLES"))
        return renderer != kGfxRendererGLES20;
    if (HasForeignProgramTag(text) || HasArbProgramTag(text))
        return true;
    if (IsMetalText(text))
        return renderer != kGfxRendererMetal;
    // Text with no known tag is not skipped, so that creation gets to report it.
    return false;
}

bool ShouldSkipGpuProgram(const char* text)
{
    // Asks the real device, not a client in front of it. Before any device exists the renderer
    // counts as none and nothing is skipped.
    return ShouldSkipGpuProgram(text, GfxDeviceExists() ? RealGfxDevice().GetRenderer() : int(kGfxRendererNone));
}

GpuProgram* CreateGpuProgramForRenderer(const std::string& text, GpuProgramParameters& params, int renderer)
{
    const char* source = text.c_str();
    if (ProgramTextStartsWith(source, "!!GLSL"))
        return nullptr;
    // The factory gets the text behind the 7 characters of the tag, or behind 6 for "!!GLES"
    // below. Metal text is passed whole, tag included.
    if (ProgramTextStartsWith(source, "!!GLES3"))
        return renderer == kGfxRendererGLES30 ? MakeProgramFromFactory(kGpuProgramFactoryGLSL, text.substr(7), params) : nullptr;
    if (ProgramTextStartsWith(source, "!!GLES"))
        return renderer == kGfxRendererGLES20 ? MakeProgramFromFactory(kGpuProgramFactoryGLSL, text.substr(6), params) : nullptr;
    if (HasForeignProgramTag(source) || ProgramTextStartsWith(source, "agal_vs") || ProgramTextStartsWith(source, "agal_ps"))
        return nullptr;
    if (IsMetalText(source))
        return renderer == kGfxRendererMetal ? MakeProgramFromFactory(kGpuProgramFactoryMetal, text, params) : nullptr;

    // Only texts with no tag handled above get this far. Each of the three cases leaves a message
    // and ends in null.
    if (text == "!!error")
    {
        PrintConsole("Shader had programs with errors, disabling subshader\n");
    }
    else if (text.empty())
    {
        LogProgramError("GpuProgram creation error: empty shader string");
    }
    else
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Failed to create a shader variant (starts with '%s'). You probably have precompiled shader "
                      "asset from an old Orvex version.",
                      text.substr(0, 10).c_str());
        LogProgramError(message);
    }
    return nullptr;
}

// Joins the bodies of the "#ifdef name" blocks in result and the text around them in remainder,
// which may be null. With name X, "a\n#ifdef X\nb\n#endif\nc" gives "\nb\n" and "a\nc". Neither
// output may be the source string itself, as both are cleared first.
void ExtractDefineBlock(std::string& result, const char* name, const std::string& source, std::string* remainder)
{
    const std::string tag = std::string("#ifdef ") + name;
    result.clear();
    if (remainder)
        remainder->clear();

    // Whether a block was found is kept apart from whether any body was taken: blocks may be
    // empty, and taking an empty result for "none" would repeat the outside text.
    bool found = false;
    size_t copyFrom = 0; // where the remainder's next outside text starts
    size_t position = 0;
    for (;;)
    {
        const size_t start = source.find(tag, position);
        if (start == std::string::npos)
            break;
        const size_t bodyStart = start + tag.size();
        // Whitespace must follow the name, so that a search for FOO does not take a block of
        // FOO_BAR; the search then goes on behind the match.
        if (bodyStart >= source.size() || !IsDefineDirectiveSpace(source[bodyStart]))
        {
            position = bodyStart;
            continue;
        }
        int depth = 1;
        size_t scan = bodyStart;
        size_t endif = std::string::npos;
        while (depth > 0)
        {
            const size_t nextEndif = source.find("#endif", scan);
            if (nextEndif == std::string::npos)
                break;
            // "#if" also finds "#ifdef" and "#ifndef", so each kind of nested conditional raises
            // the depth and its "#endif" does not close the block. An "#else" is not looked at and
            // is copied with the body.
            const size_t nextIf = source.find("#if", scan);
            if (nextIf != std::string::npos && nextIf < nextEndif)
            {
                ++depth;
                scan = nextIf + 3;
                continue;
            }
            --depth;
            scan = nextEndif + 6;
            if (depth == 0)
                endif = nextEndif;
        }
        // copyFrom has not moved past the open block, so its text ends up in the remainder.
        if (endif == std::string::npos)
            break; // an open block ends the extraction; it is not taken
        result.append(source, bodyStart, endif - bodyStart);
        // When a block starts directly behind the previous "#endif", start is one less than
        // copyFrom and the unsigned difference would wrap; the test prevents that.
        if (remainder && start > copyFrom)
            remainder->append(source, copyFrom, start - copyFrom);
        found = true;
        // The extra 1 drops the character behind "#endif", normally its line break.
        copyFrom = endif + 6 + 1;
        position = endif + 6;
    }
    if (!remainder)
        return;
    // If the source ends in "#endif", copyFrom is one past its size, where append() would throw;
    // hence the size test below.
    if (!found)
        *remainder = source;
    else if (copyFrom < source.size())
        remainder->append(source, copyFrom, std::string::npos);
}

bool IsArrayUniformName(const char* name, size_t length, int arraySize, bool& isArray)
{
    // Needs at least one character before "[0]", and the name need not be terminated. "lights[0]"
    // sets isArray; "lights" with arraySize 4 returns true but leaves isArray false.
    isArray = length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    return arraySize > 1 || isArray;
}
