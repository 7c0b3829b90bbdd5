/*
 * Turns the device's font folders into a map from family and style to a file path and face index,
 * built on the first lookup. The scan lists the font files folder by folder, then each face is
 * described by the installed known-file table or, for an unlisted file, by opening it with
 * FreeType. The map, the folder list and the default families share one global object that is
 * created on demand, so freeing it drops all three and a later lookup starts again from nothing.
 * The source should be installed before the globals are allocated, because that is when its table
 * is created.
 */
#include "Runtime/TextAndCanvas/FontSystemFonts.h"

#include "Runtime/PlatformServices/Files/FileSystemUtility.h"
#include "Runtime/PlatformServices/PathNameUtility.h"
#include "Runtime/TextAndCanvas/FontRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <set>

namespace
{
SystemFontSource s_Source;
// Only the pointer is kept and each scan reads through it, so the vector must outlive its
// installation.
const std::vector<std::string>* s_TestFolders = nullptr;

// Module globals, all made by AllocateFontGlobals and freed by FreeFontGlobals.
struct FontGlobals
{
    std::vector<std::string> directories;
    std::unique_ptr<SystemFaceMap> faceMap;
    std::vector<std::string> defaultFamilies;
};
FontGlobals* s_Globals = nullptr;

FontGlobals& Globals()
{
    // Lookups outside the class's lifetime (tests that never start it) still work.
    if (s_Globals == nullptr)
        s_Globals = new FontGlobals();
    return *s_Globals;
}

const char* CanonicalStyleName(int style)
{
    // The order follows the style bits, bold as 1 and italic as 2, so 3 gives "Bold Italic".
    static const char* const kNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};
    return kNames[style & 3];
}

void LowerAscii(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
}

// The known-file table's answer: -1 when the file is not listed, else whether the face was described.
int LookUpKnownFontFile(const std::string& path, int faceIndex, std::string& family, std::string& styleName,
                        int& styleFlags, int& faceFlags, int& faceCount)
{
    if (s_Source.lookUpFace == nullptr)
        return -1;
    // The table is keyed by bare file name: "/fonts/Arial.ttf" is looked up as "Arial".
    const std::string base = DeletePathNameExtension(GetLastPathNameComponent(path));
    const char* familyText = nullptr;
    const char* styleText = nullptr;
    int32_t style = 0, face = 0, largest = -1;
    bool found = false;
    if (!s_Source.lookUpFace(base.c_str(), faceIndex, &familyText, &styleText, &style, &face, &largest, &found))
        return -1;
    // Set before the found check, so a caller looping over the faces gets the count even when this
    // face is not described. A largest index of 3 means 4 faces.
    faceCount = largest + 1;
    if (!found)
        return 0;
    family = familyText != nullptr ? familyText : "";
    styleName = styleText != nullptr ? styleText : "";
    styleFlags = style;
    faceFlags = face;
    return 1;
}
} // namespace

void SetSystemFontSource(const SystemFontSource& source)
{
    s_Source = source;
}

void SetSystemFontFoldersForTests(const std::vector<std::string>* folders)
{
    s_TestFolders = folders;
}

void AllocateFontGlobals()
{
    Globals();
    if (s_Source.createTable != nullptr)
        s_Source.createTable();
}

void FreeFontGlobals()
{
    if (s_Source.destroyTable != nullptr)
        s_Source.destroyTable();
    // Clearing the pointer matters: a later Globals() call then makes a new object instead of
    // using the deleted one.
    delete s_Globals;
    s_Globals = nullptr;
}

const std::vector<std::string>& GetFontDirectories()
{
    return Globals().directories;
}

void ScanSystemFontFiles(std::vector<std::string>& out)
{
    out.clear();
    std::vector<std::string>& directories = Globals().directories;
    directories.clear();
    // A test list replaces the source's folders entirely; an empty one means nothing is scanned.
    if (s_TestFolders != nullptr)
        directories = *s_TestFolders;
    else if (s_Source.folders != nullptr)
        for (const char* const* folder = s_Source.folders(); folder != nullptr && *folder != nullptr; ++folder)
            directories.push_back(*folder);
    for (const std::string& directory : directories)
    {
        // The set gives a sorted order, which decides the file that claims a face key first in
        // BuildSystemFaceMap.
        std::set<std::string> entries;
        if (!FileSystemEnumerateDirectory(directory, entries))
            continue;
        for (const std::string& entry : entries)
        {
            std::string extension = GetPathNameExtension(entry);
            LowerAscii(extension);
            if (extension == "ttf" || extension == "ttc" || extension == "otf" || extension == "dfont")
                out.push_back(entry);
        }
    }
}

bool GetFontFileFaceInfo(const std::string& path, int faceIndex, std::string& family, std::string& styleName,
                         int& styleFlags, int& faceFlags, int& faceCount)
{
    const int known = LookUpKnownFontFile(path, faceIndex, family, styleName, styleFlags, faceFlags, faceCount);
    // A listed file is final: when the table lacks the face, the answer is false and FreeType is
    // not asked.
    if (known >= 0)
        return known == 1;
    FT_Library library = GetFontLibrary();
    if (library == nullptr)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), faceIndex, &face) != 0 || face == nullptr)
        return false;
    faceCount = int(face->num_faces);
    bool described = false;
    if (face->family_name != nullptr)
    {
        // The names belong to the face, so they are copied before FT_Done_Face releases it.
        family = face->family_name;
        styleName = face->style_name != nullptr ? face->style_name : "";
        // FreeType keeps a named-instance count in the upper bits; only the style bits are wanted.
        styleFlags = int(face->style_flags & 0xFFFF);
        faceFlags = int(face->face_flags);
        described = true;
    }
    FT_Done_Face(face);
    return described;
}

void BuildSystemFaceMap()
{
    FontGlobals& globals = Globals();
    globals.faceMap = std::make_unique<SystemFaceMap>();
    std::vector<std::string> files;
    ScanSystemFontFiles(files);
    for (const std::string& path : files)
    {
        // Starts at 1 so that face 0 is asked for; that call then sets the real count. A file that
        // cannot be opened leaves it at 1 and the loop ends.
        int faceCount = 1;
        for (int index = 0; index < faceCount; ++index)
        {
            std::string family, styleName;
            int styleFlags = 0, faceFlags = 0;
            if (!GetFontFileFaceInfo(path, index, family, styleName, styleFlags, faceFlags, faceCount))
                continue;
            if ((faceFlags & FT_FACE_FLAG_SCALABLE) == 0)
                continue;
            int style = 0;
            if (styleFlags & FT_STYLE_FLAG_BOLD)
                style |= kStyleBold;
            if (styleFlags & FT_STYLE_FLAG_ITALIC)
                style |= kStyleItalic;
            const FontFaceKey key{family, style};
            const SystemFaceLocation location{path, index};
            auto [entry, added] = globals.faceMap->emplace(key, location);
            // The first face found holds a key unless a later one bears the plain style name. With
            // "Light" and then "Regular" of one family, both style 0, "Regular" takes over; among
            // several plain names the last wins.
            if (!added && (entry->second.path != path || entry->second.faceIndex != index) &&
                styleName == CanonicalStyleName(style))
                entry->second = location;
        }
    }
}

const SystemFaceMap& GetSystemFaceMap()
{
    if (Globals().faceMap == nullptr)
        BuildSystemFaceMap();
    return *Globals().faceMap;
}

void DestroySystemFaceMap()
{
    // Tests the pointer directly, since Globals() would create the object just to empty it.
    // References from GetSystemFaceMap end here, and the next call scans again.
    if (s_Globals != nullptr)
        s_Globals->faceMap.reset();
}

const std::vector<std::string>& GetDefaultFontFamilies()
{
    std::vector<std::string>& families = Globals().defaultFamilies;
    if (families.empty())
        families = {"Arial",     "Arial Unicode MS",          "Microsoft Sans Serif", "Microsoft YaHei",
                    "Gulim",     "MS Gothic",                 "Hiragino Kaku Gothic ProN",
                    "Heiti TC",  "AppleGothic",               ".LastResort",          "LastResort"};
    return families;
}
