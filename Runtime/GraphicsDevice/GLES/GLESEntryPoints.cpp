#include "Runtime/GraphicsDevice/GLES/GLESEntryPoints.h"

#include "Runtime/GraphicsDevice/GLES/GraphicsCapsGLES.h"
#include "Runtime/GraphicsDevice/GfxDeviceShellHooks.h"

#include <EGL/egl.h>
#include <cassert>
#include <cstddef>
#include <cstring>

GLESEntryPointTable GLESEntryPoints;
GLESExtensionFunctionTable GLESExtensionFunctions;

// Slots are pointer-sized, so a table is an array of function pointers in slot order.
static_assert(sizeof(GLESEntryPointTable) == kGLESEntryPointCount * sizeof(void*));
static_assert(sizeof(GLESExtensionFunctionTable) == kGLESExtensionFunctionCount * sizeof(void*));

namespace
{
const char* const kEntryPointNames[kGLESEntryPointCount] = {
#define GLES_SLOT_NAME(slot, name, ret, params, args) #name,
    GLES_ENTRY_POINT_LIST(GLES_SLOT_NAME)
#undef GLES_SLOT_NAME
};

const char* const kExtensionFunctionNames[kGLESExtensionFunctionCount] = {
#define GLES_SLOT_NAME(slot, name, ret, params, args) #name,
    GLES_EXTENSION_FUNCTION_LIST(GLES_SLOT_NAME)
#undef GLES_SLOT_NAME
};

void* ReadSlot(const void* table, int slot)
{
    void* function;
    std::memcpy(&function, static_cast<const char*>(table) + slot * sizeof(void*), sizeof(void*));
    return function;
}

void WriteSlot(void* table, int slot, void* function)
{
    std::memcpy(static_cast<char*>(table) + slot * sizeof(void*), &function, sizeof(void*));
}

// OpenGL ES 3.0 has no core map-buffer function; slot 94 only ever comes from the extension.
// Declared here so the table below can name every slot and find the library's functions otherwise.
constexpr std::nullptr_t glMapBuffer = nullptr;

// The library's own functions: the OpenGL ES 2.0 core and every OpenGL ES 3.0 core slot.
GLESEntryPointTable MakeLibraryTable()
{
    GLESEntryPointTable table;
    std::memset(&table, 0, sizeof(table));
#define GLES_LIBRARY_SLOT(slot, name, ret, params, args) table.name = name;
    GLES_ENTRY_POINT_LIST(GLES_LIBRARY_SLOT)
#undef GLES_LIBRARY_SLOT
    return table;
}

void* LibraryLookup(const char* name)
{
    if (void* function = ShellDynamicSymbolLookup(name))
        return function;
    // glvnd answers a stub for any name; callers therefore also require the extension listed.
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}
} // namespace

void* GetGLESEntryPointSlot(int slot)
{
    assert(slot >= 0 && slot < kGLESEntryPointCount);
    return ReadSlot(&GLESEntryPoints, slot);
}

void SetGLESEntryPointSlot(int slot, void* function)
{
    assert(slot >= 0 && slot < kGLESEntryPointCount);
    WriteSlot(&GLESEntryPoints, slot, function);
}

void* GetGLESExtensionFunctionSlot(int slot)
{
    assert(slot >= 0 && slot < kGLESExtensionFunctionCount);
    return ReadSlot(&GLESExtensionFunctions, slot);
}

const char* GetGLESEntryPointName(int slot)
{
    return slot >= 0 && slot < kGLESEntryPointCount ? kEntryPointNames[slot] : nullptr;
}

const char* GetGLESExtensionFunctionName(int slot)
{
    return slot >= 0 && slot < kGLESExtensionFunctionCount ? kExtensionFunctionNames[slot] : nullptr;
}

const GLESFunctionSource& GetGLLibraryFunctionSource()
{
    static const GLESEntryPointTable table = MakeLibraryTable();
    static const GLESFunctionSource source = {&table, &LibraryLookup};
    return source;
}

namespace
{
const GLESFunctionSource* s_DefaultSource = nullptr;
}

void SetDefaultGLESFunctionSource(const GLESFunctionSource* source)
{
    s_DefaultSource = source;
}

const GLESFunctionSource& GetDefaultGLESFunctionSource()
{
    return s_DefaultSource ? *s_DefaultSource : GetGLLibraryFunctionSource();
}

void* LookupGLESFunction(const GLESFunctionSource& source, const char* name)
{
    return source.lookup ? source.lookup(name) : nullptr;
}

void GLESExtensionEntryPoints(int rendererType, GraphicsCaps& caps)
{
    GLESExtensionEntryPoints(rendererType, caps, GetDefaultGLESFunctionSource());
}

void GLESExtensionEntryPoints(int rendererType, GraphicsCaps& caps, const GLESFunctionSource& source)
{
    assert(source.core);
    // A second device creation starts from a clean table: the old filter's wrappers go first.
    ResetGLESEntryPoints();
    for (int slot = 0; slot < 94; ++slot)
        WriteSlot(&GLESEntryPoints, slot, ReadSlot(source.core, slot));

    // Optional debug and vendor functions; each flag in InitCaps also needs its extension listed.
    for (int slot : {0, 1, 2, 3, 6})
        WriteSlot(&GLESExtensionFunctions, slot, LookupGLESFunction(source, kExtensionFunctionNames[slot]));
    void* control = LookupGLESFunction(source, "glDebugMessageControlKHR");
    void* callback = LookupGLESFunction(source, "glDebugMessageCallbackKHR");
    if (!control && !callback)
    {
        control = LookupGLESFunction(source, "glDebugMessageControl");
        callback = LookupGLESFunction(source, "glDebugMessageCallback");
    }
    WriteSlot(&GLESExtensionFunctions, 7, control);
    WriteSlot(&GLESExtensionFunctions, 8, callback);
    void* counter = LookupGLESFunction(source, "glQueryCounterEXT");
    if (!counter)
        counter = LookupGLESFunction(source, "glQueryCounterNV");
    WriteSlot(&GLESExtensionFunctions, 9, counter);
    void* query64 = LookupGLESFunction(source, "glGetQueryObjectui64vEXT");
    if (!query64)
        query64 = LookupGLESFunction(source, "glGetQueryObjectui64vNV");
    WriteSlot(&GLESExtensionFunctions, 10, query64);

    InitCaps(rendererType, caps);
    if (rendererType == 11)
        LoadGLES30EntryPoints(caps, source);
    else if (rendererType == 8)
        LoadGLES20ExtensionEntryPoints(caps, source);
    InitTextureFormatCaps(rendererType, caps);
    InstallGLESCallFilter(caps.gles.maxAttributes);
}
