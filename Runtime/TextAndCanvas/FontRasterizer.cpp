/*
 * Opens font faces with FreeType and renders single characters to 8-bit coverage. One library
 * serves the process, and InitFontRasterizer has to create it before faces can open. RenderGlyph
 * asks FindFaceForCharacter for a face; that walks the family names through FindFaceWithGlyph down
 * to GetOrOpenFace, and the search is repeated on the built-in font when the first one yields
 * nothing. Opened faces stay in the table of the font that opened them until its CloseFaces, while
 * a face found in a fallback's table is only borrowed. Shutdown closes the faces before the
 * library.
 */
#include "Runtime/TextAndCanvas/FontRasterizer.h"

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/BuiltinResourceManager.h"
#include "Runtime/TextAndCanvas/FontSystemFonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MODULE_H

#include <cmath>
#include <cstring>

namespace
{
FT_Library s_Library = nullptr;
bool s_LibraryStarted = false;
// One conversion buffer is shared by all fonts, so converting the next glyph overwrites the
// previous one.
FT_Bitmap s_ConvertedBitmap;
bool s_ConvertedBitmapReady = false;
FontGlyphSource s_GlyphSource = nullptr;
// The memory record the library was made with (one library per process).
FT_Memory s_LibraryMemory = nullptr;
// The family name given to faces without one; FreeType must never free it.
char s_UnreadableFamilyName[] = "Unreadeable font name.";

// These three callbacks are FreeType's whole heap. They use one label, so a block is freed or
// resized under the label it was allocated with.
void* FontMemoryAlloc(FT_Memory, long size)
{
    return MallocWithLabel(size_t(size), 16, kMemFont, 0, __FILE__, __LINE__);
}

void FontMemoryFree(FT_Memory, void* block)
{
    FreeWithLabel(block, kMemFont);
}

void* FontMemoryRealloc(FT_Memory, long, long newSize, void* block)
{
    return ReallocWithLabel(block, size_t(newSize), 16, kMemFont, 0, __FILE__, __LINE__);
}

// FreeType reads from the given bytes for as long as the face is open and does not copy them, so
// the font's data must stay unchanged until the face is closed. Gives null when there is no
// library or the data is not a font.
FT_Face OpenMemoryFace(const dynamic_array<char>& data)
{
    FT_Face face = nullptr;
    if (s_Library == nullptr ||
        FT_New_Memory_Face(s_Library, reinterpret_cast<const FT_Byte*>(data.data()), FT_Long(data.size()), 0, &face) != 0)
        return nullptr;
    return face;
}

int StyleOfFace(FT_Face face)
{
    int style = 0;
    if (face->style_flags & FT_STYLE_FLAG_BOLD)
        style |= kStyleBold;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        style |= kStyleItalic;
    return style;
}

// Removes the first match wherever it stands in the text, not just at the end, and tells the
// caller whether there was one.
bool RemoveFirst(std::string& text, const char* part)
{
    const size_t at = text.find(part);
    if (at == std::string::npos)
        return false;
    text.erase(at, std::strlen(part));
    return true;
}
} // namespace

void SetFontGlyphSourceForTests(FontGlyphSource source)
{
    s_GlyphSource = source;
}

int InitFreeTypeWithMemory(FT_LibraryRec_** library, const FT_MemoryRec_& memory)
{
    // FreeType keeps the pointer to the memory record, and the caller's record is a local, so a
    // heap copy is made that lives as long as the library.
    auto* copy = static_cast<FT_MemoryRec_*>(MallocWithLabel(sizeof(FT_MemoryRec_), 16, kMemFont, 1, __FILE__, __LINE__));
    if (copy == nullptr)
    {
        ErrorString("FT_Init_FreeType: cannot allocate memory manager");
        return 7;
    }
    *copy = memory;
    const FT_Error error = FT_New_Library(copy, library);
    if (error != 0)
    {
        FreeWithLabel(copy, kMemFont);
        return error;
    }
    // FT_New_Library makes a library without any font drivers or renderers; without this step no
    // face could be opened.
    FT_Add_Default_Modules(*library);
    s_LibraryMemory = copy;
    return 0;
}

void DoneFreeTypeWithMemory(FT_LibraryRec_* library)
{
    if (library == nullptr)
        return;
    // The library releases its own blocks through the memory record, so the record is freed after
    // it.
    FT_Done_Library(library);
    if (s_LibraryMemory != nullptr)
        FreeWithLabel(s_LibraryMemory, kMemFont);
    s_LibraryMemory = nullptr;
}

FT_LibraryRec_* GetFontLibrary()
{
    return s_Library;
}

void InitFontRasterizer()
{
    // A second engine start in one process keeps the library it has.
    if (s_LibraryStarted)
        return;
    AllocateFontGlobals();
    FT_MemoryRec_ memory;
    memory.user = nullptr;
    memory.alloc = &FontMemoryAlloc;
    memory.free = &FontMemoryFree;
    memory.realloc = &FontMemoryRealloc;
    if (InitFreeTypeWithMemory(&s_Library, memory) != 0)
    {
        s_Library = nullptr;
        ErrorString("Could not initialize FreeType");
    }
    // Set even when the start failed, so it is not tried again. The library is then null, and the
    // functions that open faces give null.
    s_LibraryStarted = true;
}

void ShutdownFontRasterizer()
{
    // Faces belong to the library: fonts still alive let go of theirs first.
    std::vector<Object*> fonts;
    FindObjectsOfType(Font::kClassID, &fonts, false);
    // FT_Done_Library destroys the faces still open, which would leave dangling pointers in the
    // tables of living fonts.
    for (Object* font : fonts)
        static_cast<Font*>(font)->CloseFaces();
    // The buffer was allocated through the library, so it has to go while the library still
    // exists.
    if (s_ConvertedBitmapReady)
    {
        FT_Bitmap_Done(s_Library, &s_ConvertedBitmap);
        s_ConvertedBitmapReady = false;
    }
    if (s_LibraryStarted)
    {
        DoneFreeTypeWithMemory(s_Library);
        s_Library = nullptr;
        s_LibraryStarted = false;
    }
    DestroySystemFaceMap();
    FreeFontGlobals();
}

// RenderGlyph takes the render mode from bits 16 to 19 of the result: FT_LOAD_TARGET_MONO carries
// the monochrome mode there, and the other values returned here leave those bits 0, the normal
// grey mode.
int FontRenderingModeToLoadFlags(int mode)
{
    switch (mode)
    {
    case 0:
    case 3:
        return FT_LOAD_NO_HINTING;
    case 1:
        return FT_LOAD_DEFAULT;
    case 2:
        return FT_LOAD_TARGET_MONO;
    default:
        ErrorString("Unknown font rendering mode.");
        return FT_LOAD_NO_HINTING;
    }
}

// Searches the font's own table, then the tables of its fallbacks, then the system's fonts. A face
// from a fallback is returned without being entered in this table, since the fallback closes it
// and a second entry would close it twice.
FT_FaceRec_* GetOrOpenFace(FontFaceTable& table, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbacks)
{
    auto found = table.find(key);
    if (found != table.end())
        return found->second;
    for (const PPtr<Font>& reference : fallbacks)
        if (Font* fallback = DereferenceAs<Font>(reference.GetInstanceID()))
        {
            auto inFallback = fallback->GetFaceTable().find(key);
            if (inFallback != fallback->GetFaceTable().end())
                return inFallback->second;
        }
    const SystemFaceMap& system = GetSystemFaceMap();
    auto location = system.find(key);
    if (location == system.end() || location->second.path.empty())
        return nullptr;
    FT_Face face = nullptr;
    if (s_Library == nullptr ||
        FT_New_Face(s_Library, location->second.path.c_str(), location->second.faceIndex, &face) != 0)
        face = nullptr;
    // A failed open is stored as null, so the next lookup of this key ends at the table and does
    // not touch the file again.
    table[key] = face;
    return face;
}

FT_FaceRec_* FindFaceWithGlyph(FontFaceTable& table, const FontFaceKey& key, const std::vector<PPtr<Font>>& fallbacks,
                               int character)
{
    FT_Face face = GetOrOpenFace(table, key, fallbacks);
    // Glyph index 0 is FreeType's answer for a character the face does not have.
    if (face != nullptr && FT_Get_Char_Index(face, FT_ULong(character)) != 0)
        return face;
    // A family without the styled face, or whose styled face lacks the character, can still serve
    // its plain one; RenderGlyph then imitates the missing style.
    if (key.style != 0)
    {
        face = GetOrOpenFace(table, FontFaceKey{key.family, 0}, fallbacks);
        if (face != nullptr && FT_Get_Char_Index(face, FT_ULong(character)) != 0)
            return face;
    }
    return nullptr;
}

FT_FaceRec_* FindFaceForCharacter(FontFaceTable& table, const std::vector<std::string>& names,
                                  const std::vector<PPtr<Font>>& fallbacks, int style, int character)
{
    for (const std::string& name : names)
    {
        if (FT_Face face = FindFaceWithGlyph(table, FontFaceKey{name, style}, fallbacks, character))
            return face;
        // A name may carry its style as words: "Foo Bold Italic" becomes the family "Foo" with
        // bold and italic added to the requested style. The full name is tried first, because a
        // family can really be called that.
        FontFaceKey derived{name, style};
        if (RemoveFirst(derived.family, " Bold"))
            derived.style |= kStyleBold;
        if (RemoveFirst(derived.family, " Italic"))
            derived.style |= kStyleItalic;
        if (FT_Face face = FindFaceWithGlyph(table, derived, fallbacks, character))
            return face;
    }
    for (const std::string& name : GetDefaultFontFamilies())
        if (FT_Face face = FindFaceWithGlyph(table, FontFaceKey{name, style}, fallbacks, character))
            return face;
    return nullptr;
}

// Uses the first name whose plain face opens and returns false, with both outputs untouched, when
// none does.
bool MeasureFaceMetrics(FontFaceTable& table, const std::vector<std::string>& names, int pixelSize,
                        const std::vector<PPtr<Font>>& fallbacks, float& ascent, float& lineSpacing)
{
    for (const std::string& name : names)
    {
        FT_Face face = GetOrOpenFace(table, FontFaceKey{name, 0}, fallbacks);
        if (face == nullptr)
            continue;
        FT_Set_Pixel_Sizes(face, FT_UInt(pixelSize), 0);
        const double ppem = face->size != nullptr ? double(face->size->metrics.y_ppem) : 0.0;
        // Faces without scalable outlines can report 0 units, which would otherwise divide by
        // zero.
        const double units = face->units_per_EM != 0 ? double(face->units_per_EM) : 1.0;
        // Converts font units to pixels: an ascender of 1536 at 16 pixels and 2048 units per em
        // gives 12.
        ascent = float(double(face->ascender) * ppem / units);
        lineSpacing = float(double(face->height) * ppem / units);
        return true;
    }
    return false;
}

void Font::OpenFaces()
{
    // The empty-table test keeps a repeated call from opening the embedded file twice.
    if (!m_FontData.empty() && m_Faces.empty())
    {
        FT_Face face = OpenMemoryFace(m_FontData);
        if (face == nullptr)
            ErrorString("Failed to load font from memory");
        else
        {
            // FreeType's own field: the name lives as long as the face.
            if (face->family_name == nullptr)
                face->family_name = s_UnreadableFamilyName;
            const std::string family = face->family_name;
            // The embedded family goes to the front because FindFaceForCharacter tries names in
            // order, so the font's own file is preferred to system fonts.
            if (m_FontNames.empty() || m_FontNames.front() != family)
                m_FontNames.insert(m_FontNames.begin(), family);
            const int style = StyleOfFace(face);
            m_Faces[FontFaceKey{family, style}] = face;
            // A bold or italic file is also entered under style 0, so that plain requests find it.
            // It gets a second handle because CloseFaces closes each entry by itself; sharing one
            // would close it twice.
            if (style != 0)
                if (FT_Face plain = OpenMemoryFace(m_FontData))
                {
                    FT_Face& slot = m_Faces[FontFaceKey{family, 0}];
                    if (slot != nullptr)
                        FT_Done_Face(slot);
                    slot = plain;
                }
        }
    }
    // An ascent of 0 means not measured yet. A nonzero stored ascent keeps the stored line spacing
    // as well, since the two are measured together.
    if (m_Ascent == 0.0f)
    {
        const std::vector<std::string> names = m_FontNames;
        if (!MeasureFaceMetrics(m_Faces, names, m_FontSize, m_FallbackFonts, m_Ascent, m_LineSpacing))
            MeasureFaceMetrics(m_Faces, GetDefaultFontFamilies(), m_FontSize, m_FallbackFonts, m_Ascent,
                               m_LineSpacing);
    }
}

void Font::CloseFaces()
{
    for (auto& [key, face] : m_Faces)
        if (face != nullptr)
        {
            // A face whose family name was filled in by us must not have it freed by FreeType.
            if (face->family_name == s_UnreadableFamilyName)
                face->family_name = nullptr;
            FT_Done_Face(face);
        }
    // Emptying the table makes a second call harmless and lets OpenFaces open the embedded file
    // again.
    m_Faces.clear();
}

bool Font::HasGlyph(int character, unsigned style)
{
    if (!IsDynamic())
        return CanRenderCharacter(character, 0, style);
    if (character < 32)
        return false;
    if (s_GlyphSource != nullptr) // a test's glyphs: every character is drawn
        return true;
    if (FindFaceForCharacter(m_Faces, m_FontNames, m_FallbackFonts, int(style), character) != nullptr)
        return true;
    Font* builtin = static_cast<Font*>(GetBuiltinResourceManager().GetResourceInstanceID(Font::kClassID, "Arial.ttf") != 0
                                           ? GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf")
                                           : nullptr);
    // When this font is the built-in one, its faces have already been searched above.
    return builtin != nullptr && builtin != this &&
           FindFaceForCharacter(builtin->m_Faces, builtin->m_FontNames, builtin->m_FallbackFonts, int(style), character) !=
               nullptr;
}

// The returned bytes belong to the face's glyph slot or to the shared conversion buffer, so the
// caller must use them before the next glyph is rendered.
const uint8_t* Font::RenderGlyph(int character, int size, unsigned style, int& width, int& height, int& pitch,
                                 Rectf& vert, float& advance)
{
    if (size == 0)
        size = m_FontSize;
    if (s_GlyphSource != nullptr)
        return s_GlyphSource(*this, character, size, style, width, height, pitch, vert, advance);
    // Beyond the largest texture nothing can be packed; FreeType would also overflow size x 64.
    if (size > kMaxFontTextureSize)
        return nullptr;
    FT_Face face = FindFaceForCharacter(m_Faces, m_FontNames, m_FallbackFonts, int(style), character);
    if (face == nullptr)
    {
        Font* builtin = static_cast<Font*>(GetBuiltinResourceManager().GetResourceInstanceID(Font::kClassID, "Arial.ttf") != 0
                                               ? GetBuiltinResourceManager().GetResource(Font::kClassID, "Arial.ttf")
                                               : nullptr);
        if (builtin != nullptr && builtin != this)
            face = FindFaceForCharacter(builtin->m_Faces, builtin->m_FontNames, builtin->m_FallbackFonts, int(style),
                                        character);
    }
    if (face == nullptr)
        return nullptr;

    FT_Matrix matrix;
    // Values are 16.16 fixed point. A missing bold is imitated by stretching x by 1.25 (0x14000),
    // a missing italic by a slant of 0.25 (0x4000), which moves a point 8 pixels up by 2 to the
    // right. Faces that have the style are left alone.
    matrix.xx = (style & kStyleBold) && !(face->style_flags & FT_STYLE_FLAG_BOLD) ? 0x14000 : 0x10000;
    matrix.xy = (style & kStyleItalic) && !(face->style_flags & FT_STYLE_FLAG_ITALIC) ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    // The transform stays on the face, which other requests share, so it is set for every glyph,
    // even when it is the identity.
    FT_Set_Transform(face, &matrix, nullptr);
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: size 16 is passed as 1024.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, 72, 72) != 0)
        return nullptr;
    const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(character));
    if (glyph == 0)
        return nullptr;
    const int loadFlags = FontRenderingModeToLoadFlags(m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, loadFlags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_Render_Mode((loadFlags >> 16) & 15)) != 0)
        return nullptr;
    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!s_ConvertedBitmapReady)
        {
            FT_Bitmap_Init(&s_ConvertedBitmap);
            s_ConvertedBitmapReady = true;
        }
        // Expands the pixels to one byte each and pads rows to a multiple of 4, so a glyph 5
        // pixels wide has a pitch of 8.
        if (FT_Bitmap_Convert(s_Library, bitmap, &s_ConvertedBitmap, 4) != 0)
            return nullptr;
        bitmap = &s_ConvertedBitmap;
        // Conversion keeps the source's grey levels, so they are stretched to 0..255: a one-bit
        // glyph has 2 levels, and its 1 becomes 255. The test for more than one level keeps the
        // divisor above zero.
        if (bitmap->num_grays != 256 && bitmap->num_grays > 1)
        {
            const float scale = 1.0f / float(bitmap->num_grays - 1);
            const size_t count = size_t(bitmap->rows) * size_t(std::abs(bitmap->pitch));
            for (size_t i = 0; i < count; ++i)
                bitmap->buffer[i] = uint8_t(float(bitmap->buffer[i]) * scale * 255.0f);
        }
    }
    width = int(bitmap->width);
    height = int(bitmap->rows);
    pitch = bitmap->pitch;
    // The top edge is measured from the ascent line: a bitmap top of 12 with an ascent of 14.5
    // gives -2.5, and 10 rows extend down to -12.5.
    vert = Rectf(float(slot->bitmap_left), float(slot->bitmap_top) - m_Ascent, float(bitmap->width),
                 -float(bitmap->rows));
    // The advance comes in 1/64 pixel and is rounded to a whole pixel: 600 is 9.375 and becomes 9.
    advance = std::floor(float(slot->metrics.horiAdvance) / 64.0f + 0.5f);
    return width * height != 0 ? bitmap->buffer : nullptr;
}
