#pragma once
// The one FreeType library of the process and the face search of dynamic fonts. The library is
// made with the engine's memory functions (font label, 16-byte alignment) when the Font class
// initialises and destroyed at its clean-up. Main thread only.

#include "Runtime/TextAndCanvas/Font.h"

#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_MemoryRec_;

// The Font class's initialise and clean-up callbacks.
void InitFontRasterizer();
void ShutdownFontRasterizer();

// A FreeType error code (0 on success).
int InitFreeTypeWithMemory(FT_LibraryRec_** library, const FT_MemoryRec_& memory);
void DoneFreeTypeWithMemory(FT_LibraryRec_* library);
// Null before InitFontRasterizer, after the clean-up, or when the library could not be made.
FT_LibraryRec_* GetFontLibrary();

// FreeType load flags of a rendering mode (0 unhinted, 1 default, 2 monochrome, 3 unhinted).
int FontRenderingModeToLoadFlags(int mode);

// The face of a key: the font's own table, then its fallback fonts' tables (one level), then the
// system face map (opened and kept in the table, a failed open as null).
FT_FaceRec_* GetOrOpenFace(FontFaceTable& table, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbacks);
// That face when it maps the character; for a styled key also the plain one.
FT_FaceRec_* FindFaceWithGlyph(FontFaceTable& table, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbacks,
                               int character);
// Through the names (each also without " Bold"/" Italic" turned into style bits), then the
// default families.
FT_FaceRec_* FindFaceForCharacter(FontFaceTable& table, const std::vector<std::string>& names,
                                  const std::vector<PPtr<Font>>& fallbacks, int style, int character);
// Ascent and line spacing of the first name that gives a plain face, at a pixel size.
bool MeasureFaceMetrics(FontFaceTable& table, const std::vector<std::string>& names, int pixelSize,
                        const std::vector<PPtr<Font>>& fallbacks, float& ascent, float& lineSpacing);
