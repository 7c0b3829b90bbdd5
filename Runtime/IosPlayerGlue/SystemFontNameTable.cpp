#include "Runtime/IosPlayerGlue/SystemFontNameTable.h"

#include "Platform/Foundation/PlatformString.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"

#include <string_view>

namespace
{
enum ClassBit : unsigned
{
    kA = 1u << 0,
    kB = 1u << 1,
    kC = 1u << 2,
    kD = 1u << 3,
    kE = 1u << 4,
};

struct FontFile
{
    const char* name;
    unsigned classes;
};

// Every font file of the system versions the engine knows, with the classes whose system has it.
const FontFile kFontFiles[] = {
    // A,B,C,D,E
    {"AcademyEngraved", kA | kB | kC | kD | kE},
    {"AppleGothic", kA | kB | kC | kD | kE},
    {"Arial", kA | kB | kC | kD | kE},
    {"ArialBold", kA | kB | kC | kD | kE},
    {"ArialBoldItalic", kA | kB | kC | kD | kE},
    {"ArialHB", kA | kB | kC | kD | kE},
    {"ArialItalic", kA | kB | kC | kD | kE},
    {"ArialRoundedMTBold", kA | kB | kC | kD | kE},
    {"BanglaSangamMN", kA | kB | kC | kD | kE},
    {"Chalkduster", kA | kB | kC | kD | kE},
    {"Copperplate", kA | kB | kC | kD | kE},
    {"CourierNew", kA | kB | kC | kD | kE},
    {"CourierNewBold", kA | kB | kC | kD | kE},
    {"CourierNewBoldItalic", kA | kB | kC | kD | kE},
    {"CourierNewItalic", kA | kB | kC | kD | kE},
    {"DB_LCD_Temp-Black", kA | kB | kC | kD | kE},
    {"DevanagariSangamMN", kA | kB | kC | kD | kE},
    {"EuphemiaCAS", kA | kB | kC | kD | kE},
    {"Fallback", kA | kB | kC | kD | kE},
    {"GeezaPro", kA | kB | kC | kD | kE},
    {"Georgia", kA | kB | kC | kD | kE},
    {"GeorgiaBold", kA | kB | kC | kD | kE},
    {"GeorgiaBoldItalic", kA | kB | kC | kD | kE},
    {"GeorgiaItalic", kA | kB | kC | kD | kE},
    {"GujaratiSangamMN", kA | kB | kC | kD | kE},
    {"GurmukhiMN", kA | kB | kC | kD | kE},
    {"HiraginoMinchoProNW3", kA | kB | kC | kD | kE},
    {"HiraginoMinchoProNW6", kA | kB | kC | kD | kE},
    {"HKGPW3UI", kA | kB | kC | kD | kE},
    {"Kailasa", kA | kB | kC | kD | kE},
    {"KannadaSangamMN", kA | kB | kC | kD | kE},
    {"LastResort", kA | kB | kC | kD | kE},
    {"LockClock", kA | kB | kC | kD | kE},
    {"MalayalamSangamMN", kA | kB | kC | kD | kE},
    {"OriyaSangamMN", kA | kB | kC | kD | kE},
    {"Papyrus", kA | kB | kC | kD | kE},
    {"PhoneKeyCaps", kA | kB | kC | kD | kE},
    {"PhoneKeyCapsTwo", kA | kB | kC | kD | kE},
    {"PhonepadTwo", kA | kB | kC | kD | kE},
    {"SinhalaSangamMN", kA | kB | kC | kD | kE},
    {"STHeiti-Light", kA | kB | kC | kD | kE},
    {"STHeiti-Medium", kA | kB | kC | kD | kE},
    {"Symbol", kA | kB | kC | kD | kE},
    {"TamilSangamMN", kA | kB | kC | kD | kE},
    {"TeluguSangamMN", kA | kB | kC | kD | kE},
    {"Thonburi", kA | kB | kC | kD | kE},
    {"TimesNewRoman", kA | kB | kC | kD | kE},
    {"TimesNewRomanBold", kA | kB | kC | kD | kE},
    {"TimesNewRomanBoldItalic", kA | kB | kC | kD | kE},
    {"TimesNewRomanItalic", kA | kB | kC | kD | kE},
    {"TrebuchetMS", kA | kB | kC | kD | kE},
    {"TrebuchetMSBold", kA | kB | kC | kD | kE},
    {"TrebuchetMSBoldItalic", kA | kB | kC | kD | kE},
    {"TrebuchetMSItalic", kA | kB | kC | kD | kE},
    {"Verdana", kA | kB | kC | kD | kE},
    {"VerdanaBold", kA | kB | kC | kD | kE},
    {"VerdanaBoldItalic", kA | kB | kC | kD | kE},
    {"VerdanaItalic", kA | kB | kC | kD | kE},
    {"Zapfino", kA | kB | kC | kD | kE},
    // B,C,D,E
    {"AlNile", kB | kC | kD | kE},
    {"AppleSDGothicNeo-Light", kB | kC | kD | kE},
    {"AppleSDGothicNeo-Regular", kB | kC | kD | kE},
    {"AppleSDGothicNeo-SemiBold", kB | kC | kD | kE},
    {"AppleSDGothicNeo-Thin", kB | kC | kD | kE},
    {"Damascus", kB | kC | kD | kE},
    {"DINAlternate-bold", kB | kC | kD | kE},
    {"DINCondensed-bold", kB | kC | kD | kE},
    {"Farah", kB | kC | kD | kE},
    {"HiraginoKakuGothicW1", kB | kC | kD | kE},
    {"HiraginoKakuGothicW2", kB | kC | kD | kE},
    {"HiraginoKakuGothicW3", kB | kC | kD | kE},
    {"HiraginoKakuGothicW6", kB | kC | kD | kE},
    {"IowanOldStyle", kB | kC | kD | kE},
    {"Keycaps", kB | kC | kD | kE},
    {"KeycapsPad", kB | kC | kD | kE},
    {"Mishafi", kB | kC | kD | kE},
    {"PhoneKeyCapsThree", kB | kC | kD | kE},
    {"Savoye", kB | kC | kD | kE},
    {"STHeiti-Thin", kB | kC | kD | kE},
    {"STHeiti-UltraLight", kB | kC | kD | kE},
    {"SukhumvitSetUI", kB | kC | kD | kE},
    {"SuperClarendon", kB | kC | kD | kE},
    // A,B,C,D
    {"_H_AmericanTypewriter", kA | kB | kC | kD},
    {"_H_Avenir", kA | kB | kC | kD},
    {"_H_AvenirNext", kA | kB | kC | kD},
    {"_H_AvenirNextCondensed", kA | kB | kC | kD},
    {"_H_Baskerville", kA | kB | kC | kD},
    {"_H_Bodoni-Ornaments", kA | kB | kC | kD},
    {"_H_Bodoni72", kA | kB | kC | kD},
    {"_H_Bodoni72-Book-SmallCaps", kA | kB | kC | kD},
    {"_H_Bodoni72-OldStyle", kA | kB | kC | kD},
    {"_H_BradleyHand-Bold", kA | kB | kC | kD},
    {"_H_ChalkboardSE", kA | kB | kC | kD},
    {"_H_Cochin", kA | kB | kC | kD},
    {"_H_Courier", kA | kB | kC | kD},
    {"_H_Didot", kA | kB | kC | kD},
    {"_H_Futura", kA | kB | kC | kD},
    {"_H_GillSans", kA | kB | kC | kD},
    {"_H_Helvetica", kA | kB | kC | kD},
    {"_H_HelveticaNeue", kA | kB | kC | kD},
    {"_H_HelveticaNeueExtras", kA | kB | kC | kD},
    {"_H_HoeflerText", kA | kB | kC | kD},
    {"_H_Marion", kA | kB | kC | kD},
    {"_H_MarkerFeltThin", kA | kB | kC | kD},
    {"_H_MarkerFeltWide", kA | kB | kC | kD},
    {"_H_Noteworthy", kA | kB | kC | kD},
    {"_H_Optima", kA | kB | kC | kD},
    {"_H_Palatino", kA | kB | kC | kD},
    {"_H_PartyLET", kA | kB | kC | kD},
    {"_H_SnellRoundhand", kA | kB | kC | kD},
    {"_H_ZapfDingbats", kA | kB | kC | kD},
    {"AppleColorEmoji@2x", kA | kB | kC | kD},
    // B,C,D
    {"_H_HelveticaNeueInterface", kB | kC | kD},
    {"_H_HelveticaNeueLights", kB | kC | kD},
    {"_H_Menlo", kB | kC | kD},
    // C,D,E
    {"AppleSDGothicNeo-Bold", kC | kD | kE},
    {"AppleSDGothicNeo-Medium", kC | kD | kE},
    {"KhmerSangamMN", kC | kD | kE},
    {"Kohinoor", kC | kD | kE},
    {"LaoSangamMN", kC | kD | kE},
    // A,B,C
    {"GeezaProBold", kA | kB | kC},
    // B,C
    {"GeezaProLight", kB | kC},
    // C,D
    {"AppleSDGothicNeo-UltraLight", kC | kD},
    // A,B
    {"AppleSDGothicNeoBold", kA | kB},
    {"AppleSDGothicNeoMedium", kA | kB},
    // E
    {"AmericanTypewriter", kE},
    {"AppleColorEmoji_1x", kE},
    {"AppleColorEmoji_2x", kE},
    {"Avenir", kE},
    {"AvenirNext", kE},
    {"AvenirNextCondensed", kE},
    {"Baskerville", kE},
    {"Bodoni-Ornaments", kE},
    {"Bodoni72", kE},
    {"Bodoni72-Book-SmallCaps", kE},
    {"Bodoni72-OldStyle", kE},
    {"BradleyHand-Bold", kE},
    {"ChalkboardSE", kE},
    {"Cochin", kE},
    {"Courier", kE},
    {"Didot", kE},
    {"Futura", kE},
    {"GillSans", kE},
    {"Helvetica", kE},
    {"HelveticaNeue", kE},
    {"HelveticaNeueExtras", kE},
    {"HelveticaNeueInterface", kE},
    {"HelveticaNeueLights", kE},
    {"HoeflerText", kE},
    {"Marion", kE},
    {"MarkerFeltThin", kE},
    {"MarkerFeltWide", kE},
    {"Menlo", kE},
    {"Noteworthy", kE},
    {"Optima", kE},
    {"Palatino", kE},
    {"PartyLET", kE},
    {"SanFranciscoDisplay-Black", kE},
    {"SanFranciscoDisplay-Bold", kE},
    {"SanFranciscoDisplay-Heavy", kE},
    {"SanFranciscoDisplay-Light", kE},
    {"SanFranciscoDisplay-Medium", kE},
    {"SanFranciscoDisplay-Regular", kE},
    {"SanFranciscoDisplay-Semibold", kE},
    {"SanFranciscoDisplay-Thin", kE},
    {"SanFranciscoDisplay-Ultralight", kE},
    {"SanFranciscoRounded-Black", kE},
    {"SanFranciscoRounded-Bold", kE},
    {"SanFranciscoRounded-Heavy", kE},
    {"SanFranciscoRounded-Light", kE},
    {"SanFranciscoRounded-Medium", kE},
    {"SanFranciscoRounded-Regular", kE},
    {"SanFranciscoRounded-Semibold", kE},
    {"SanFranciscoRounded-Thin", kE},
    {"SanFranciscoRounded-Ultralight", kE},
    {"SanFranciscoText-Bold", kE},
    {"SanFranciscoText-BoldG1", kE},
    {"SanFranciscoText-BoldG2", kE},
    {"SanFranciscoText-BoldG3", kE},
    {"SanFranciscoText-BoldItalic", kE},
    {"SanFranciscoText-BoldItalicG1", kE},
    {"SanFranciscoText-BoldItalicG2", kE},
    {"SanFranciscoText-BoldItalicG3", kE},
    {"SanFranciscoText-Heavy", kE},
    {"SanFranciscoText-HeavyItalic", kE},
    {"SanFranciscoText-Light", kE},
    {"SanFranciscoText-LightItalic", kE},
    {"SanFranciscoText-Medium", kE},
    {"SanFranciscoText-MediumItalic", kE},
    {"SanFranciscoText-Regular", kE},
    {"SanFranciscoText-RegularG1", kE},
    {"SanFranciscoText-RegularG2", kE},
    {"SanFranciscoText-RegularG3", kE},
    {"SanFranciscoText-RegularItalic", kE},
    {"SanFranciscoText-RegularItalicG1", kE},
    {"SanFranciscoText-RegularItalicG2", kE},
    {"SanFranciscoText-RegularItalicG3", kE},
    {"SanFranciscoText-Semibold", kE},
    {"SanFranciscoText-SemiboldItalic", kE},
    {"SanFranciscoText-Thin", kE},
    {"SanFranciscoText-ThinItalic", kE},
    {"SnellRoundhand", kE},
    {"ZapfDingbats", kE},
    // A
    {"ArialHBBold", kA},
    {"HiraginoKakuGothicProNW3", kA},
    {"HiraginoKakuGothicProNW6", kA},
    {"ThonburiBold", kA},
};

struct FontRow
{
    const char* file;
    int32_t face;
    const char* family;
    const char* style;
    int32_t styleFlags;
    int32_t faceFlags;
};

// The faces whose names and flags are known here; each is added in the classes that list its
// file. The other faces are what the font library reports for the system's own font files,
// which this platform does not have: their files are listed without faces.
const FontRow kFontRows[] = {
    {"AcademyEngraved", 0, "Academy Engraved LET", "Plain", 0, 2073},
    {"AlNile", 2, ".Al Nile PUA", "Regular", 0, 2073},
    {"AppleColorEmoji_1x", 0, "Apple Color Emoji", "Regular", 0, 2105},
    {"AppleGothic", 0, "AppleGothic", "Regular", 0, 537},
    {"AppleSDGothicNeo-Bold", 0, "Apple SD Gothic Neo", "Bold", 0, 57},
    {"Avenir", 11, "Avenir", "Roman", 0, 2137},
    {"Courier", 1, "Courier", "Bold", 2, 2073},
    {"Menlo", 0, "Menlo", "Regular", 0, 2077},
    {"Symbol", 0, "Symbol", "Regular", 0, 2075},
    {"_H_ZapfDingbats", 0, "Zapf Dingbats", "Regular", 0, 2073},
};

unsigned BitOf(SystemFontClass fontClass)
{
    return 1u << static_cast<unsigned>(fontClass);
}

unsigned ClassesOfFile(const char* name)
{
    for (const FontFile& file : kFontFiles)
        if (std::string_view(file.name) == name)
            return file.classes;
    return 0;
}

SystemFontNameTable* s_Table = nullptr;
} // namespace

SystemFontClass SystemFontClassFromVersionFlags(bool os70OrNewer, bool os80OrNewer, bool os81OrNewer,
                                                bool os82OrNewer)
{
    if (!os70OrNewer)
        return SystemFontClass::kA;
    if (!os80OrNewer)
        return SystemFontClass::kB;
    if (!os81OrNewer)
        return SystemFontClass::kC;
    if (!os82OrNewer)
        return SystemFontClass::kD;
    return SystemFontClass::kE;
}

SystemFontClass RunningSystemFontClass()
{
    // The shell's flags: true unless the system version orders before the literal.
    const char* version = QuerySystemVersion();
    if (version == nullptr)
        version = "";
    return SystemFontClassFromVersionFlags(
        Foundation::CompareNumeric(version, "7.0") >= 0, Foundation::CompareNumeric(version, "8.0") >= 0,
        Foundation::CompareNumeric(version, "8.1") >= 0, Foundation::CompareNumeric(version, "8.2") >= 0);
}

void AddSystemFontFace(SystemFontNameTable& table, const char* fileName, int32_t faceIndex, const char* family,
                       const char* style, int32_t styleFlags, int32_t faceFlags)
{
    SystemFontFace& face = table[fileName][faceIndex];
    face.family = family;
    face.style = style;
    face.styleFlags = styleFlags;
    face.faceFlags = faceFlags;
}

void FillSystemFontNameTable(SystemFontNameTable& table, SystemFontClass fontClass)
{
    if (!table.empty())
        return;
    const unsigned bit = BitOf(fontClass);
    for (const FontFile& file : kFontFiles)
        if ((file.classes & bit) != 0)
            table.try_emplace(file.name);
    for (const FontRow& row : kFontRows)
        if ((ClassesOfFile(row.file) & bit) != 0)
            AddSystemFontFace(table, row.file, row.face, row.family, row.style, row.styleFlags, row.faceFlags);
}

void CreateSystemFontNameTable()
{
    if (s_Table == nullptr)
        s_Table = new SystemFontNameTable;
}

void DestroySystemFontNameTable()
{
    delete s_Table;
    s_Table = nullptr;
}

SystemFontNameTable* GetSystemFontNameTable()
{
    return s_Table;
}

bool LookUpSystemFontFace(const char* fileName, int32_t faceIndex, const char** family, const char** style,
                          int32_t* styleFlags, int32_t* faceFlags, int32_t* largestFaceIndex, bool* found)
{
    if (s_Table == nullptr || fileName == nullptr)
        return false;
    FillSystemFontNameTable(*s_Table, RunningSystemFontClass());
    auto file = s_Table->find(fileName);
    if (file == s_Table->end() || file->second.empty())
        return false;
    if (largestFaceIndex != nullptr)
        *largestFaceIndex = file->second.rbegin()->first;
    auto face = file->second.find(faceIndex);
    if (found != nullptr)
        *found = face != file->second.end();
    if (face == file->second.end())
        return true;
    if (family != nullptr)
        *family = face->second.family;
    if (style != nullptr)
        *style = face->second.style;
    if (styleFlags != nullptr)
        *styleFlags = face->second.styleFlags;
    if (faceFlags != nullptr)
        *faceFlags = face->second.faceFlags;
    return true;
}
