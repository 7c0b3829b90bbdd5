#pragma once
// How the OpenGL ES back end fills the capability record, and the whole-word extension query.
// All GL reads go through GLESEntryPoints, so a recording table with scripted answers can stand in
// for a context.

#include "Runtime/GraphicsDevice/GraphicsCaps.h"

struct GLESFunctionSource;

// The OpenGL ES part of the global record, set at the end of InitCaps (null before).
extern GraphicsCapsGLES* glesCaps;

// Identification, limits, vendor rules and debug extensions of both versions; prints the summary.
void InitCaps(int rendererType, GraphicsCaps& caps);
// Optional functions and extension flags of OpenGL ES 2.0 (slots 94-129 and the multisample slots).
void LoadGLES20ExtensionEntryPoints(GraphicsCaps& caps, const GLESFunctionSource& source);
// Core OpenGL ES 3.0 functions (slots 94-129) and the OpenGL ES 3.0 column of the GLES part.
void LoadGLES30EntryPoints(GraphicsCaps& caps, const GLESFunctionSource& source);
// The texture and render-texture format tables.
void InitTextureFormatCaps(int rendererType, GraphicsCaps& caps);
// The remaining flags of each version's column, run after the entry points are loaded.
void InitExtensionCapsGLES20(GraphicsCaps& caps);
void InitExtensionCapsGLES30(GraphicsCaps& caps);
// Whether a 16 x 16 texture of that render-texture format makes a complete framebuffer. Its GL
// formats come from the surface storage tables, which read the global record (gGraphicsCaps).
bool CanRenderToTextureFormat(int renderTextureFormat);

// The video memory estimate from the physical memory in MB: the next power of two at or above it,
// divided by 4; 16 when the size is unknown (0).
float VideoMemoryMBFromPhysical(int physicalMB);

// True when name (non-empty, without blanks) is a whole blank-separated word of the extension
// string. The string is read once with glGetString(GL_EXTENSIONS) and kept.
bool GfxExtensionQuery(const char* name);
// Forgets the kept extension string (a new context, or a test reset).
void ResetGfxExtensionQuery();
// The whole-word search itself, on any text.
bool ExtensionListContains(const char* extensions, const char* name);
