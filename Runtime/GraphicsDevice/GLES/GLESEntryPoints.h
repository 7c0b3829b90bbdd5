#pragma once
// The two tables every GL call of the OpenGL ES back end goes through, and the redundant-call
// filter laid over six of their entries. Going through a table lets tests run the whole back end
// on a recording table without a context, and lets the filter drop repeated binds for all callers.
//
// Call as GLESEntryPoints.glBindBuffer(GL_ARRAY_BUFFER, name). Slots 0-93 are the OpenGL ES 2.0
// core; 94-129 depend on the version (null when neither source exists; callers test the caps
// flag first); GLESExtensionFunctions holds the optional extension functions.

#include "Runtime/GraphicsDevice/GLES/GLESEntryPointList.h"

struct GraphicsCaps;

enum : int
{
    kGLESEntryPointCount = 130,
    kGLESExtensionFunctionCount = 11,
};

struct GLESEntryPointTable
{
#define GLES_DECLARE_SLOT(slot, name, ret, params, args) ret(GL_APIENTRY* name) params;
    GLES_ENTRY_POINT_LIST(GLES_DECLARE_SLOT)
#undef GLES_DECLARE_SLOT
};

struct GLESExtensionFunctionTable
{
#define GLES_DECLARE_SLOT(slot, name, ret, params, args) ret(GL_APIENTRY* name) params;
    GLES_EXTENSION_FUNCTION_LIST(GLES_DECLARE_SLOT)
#undef GLES_DECLARE_SLOT
};

extern GLESEntryPointTable GLESEntryPoints;
extern GLESExtensionFunctionTable GLESExtensionFunctions;

// Untyped slot access by number (tests, and the slot-numbered lookups of the caps code).
void* GetGLESEntryPointSlot(int slot);
void SetGLESEntryPointSlot(int slot, void* function);
void* GetGLESExtensionFunctionSlot(int slot);
// The GL name of a slot ("glGetString" for 58).
const char* GetGLESEntryPointName(int slot);
const char* GetGLESExtensionFunctionName(int slot);

// Where the functions come from. The product takes the GL library it links; tests hand in a
// recording table with scripted answers.
struct GLESFunctionSource
{
    // Slots 0-93 (OpenGL ES 2.0 core) and the OpenGL ES 3.0 core functions in their slots.
    const GLESEntryPointTable* core;
    // An optional function by name, null when absent.
    void* (*lookup)(const char* name);
};

// The GL library linked into the engine; optional functions come from the shell's
// DynamicSymbolLookup hook, then eglGetProcAddress.
const GLESFunctionSource& GetGLLibraryFunctionSource();
// The source device creation uses (the two-argument GLESExtensionEntryPoints): source, or the GL
// library again when null. Tests point it at the recording table to create devices without GL.
void SetDefaultGLESFunctionSource(const GLESFunctionSource* source);
const GLESFunctionSource& GetDefaultGLESFunctionSource();

// Fills both tables for renderer 8 (OpenGL ES 2.0) or 11 (OpenGL ES 3.0) from source, fills the
// capability record on the way (the context, or the recording table, must answer GL queries) and
// installs the call filter. Called by device creation before the device object exists.
void GLESExtensionEntryPoints(int rendererType, GraphicsCaps& caps, const GLESFunctionSource& source);
void GLESExtensionEntryPoints(int rendererType, GraphicsCaps& caps);

// Looks a name up through source: lookup when it has one, else null.
void* LookupGLESFunction(const GLESFunctionSource& source, const char* name);

// The redundant-call filter over glBindBuffer, glVertexAttribPointer, glEnable/Disable-
// VertexAttribArray, glDeleteBuffers and glBindVertexArray. Installing again frees the previous
// records first and wraps the entries now in the table.
void InstallGLESCallFilter(int attributeCount);
// glBindBufferBase binds the target's generic binding point too: this tells the filter, without a
// GL call, so a later bind of another buffer is not dropped as redundant.
void NoteGLESBufferBaseBinding(GLenum target, GLuint buffer);
// Forgets every cached binding, pointer and enable (the device's InvalidateState).
void ResetGLESCallFilter();
// A changed buffer binding sets bits 0-2 of this word (the device's dirty flags: the built-in
// matrices go up again). Null: nothing to mark.
void SetGLESCallFilterDirtyFlags(unsigned* dirtyFlags);
// Test reset: removes the filter and zeroes both tables.
void ResetGLESEntryPoints();
