#pragma once
// The system font name table: for the font files installed with the operating system, the family
// name, style name and flags of each face, so that the font code can describe a system font file
// without opening it. The content depends on the running system's version class. One table per
// process, made empty by the font code's start-up and freed by its shut-down; it is filled on the
// first lookup. Main thread.

#include <cstdint>
#include <map>
#include <string>

struct SystemFontFace
{
    const char* family = nullptr;
    const char* style = nullptr;
    int32_t styleFlags = 0; // 1 italic, 2 bold
    int32_t faceFlags = 0;  // the font library's face flags (scalable, SFNT, horizontal, ...)
};

// File base name (byte-wise order) -> face index -> face.
using SystemFontFaces = std::map<int32_t, SystemFontFace>;
using SystemFontNameTable = std::map<std::string, SystemFontFaces>;

// The system-version classes: A before 7.0, B 7.0 to 8.0, C 8.0 to 8.1, D 8.1 to 8.2, E 8.2 on.
enum class SystemFontClass
{
    kA,
    kB,
    kC,
    kD,
    kE,
};

// The class from the shell's version flags, in their nesting order.
SystemFontClass SystemFontClassFromVersionFlags(bool os70OrNewer, bool os80OrNewer, bool os81OrNewer,
                                                bool os82OrNewer);
// The running system's class (the flags as the shell sets them from the system version).
SystemFontClass RunningSystemFontClass();

// Finds or makes the file's entry and the face's record and overwrites its four fields.
void AddSystemFontFace(SystemFontNameTable& table, const char* fileName, int32_t faceIndex, const char* family,
                       const char* style, int32_t styleFlags, int32_t faceFlags);
// When the table is empty, adds every file and face of the class; otherwise does nothing.
void FillSystemFontNameTable(SystemFontNameTable& table, SystemFontClass fontClass);

// The font code's table.
void CreateSystemFontNameTable();
void DestroySystemFontNameTable();
// Null before creation and after destruction.
SystemFontNameTable* GetSystemFontNameTable();

// Fills the table for the running system on first use, then answers from it: false when the file
// has no entry or no face (or there is no table); otherwise true with the largest face index of
// the file and `found` telling whether faceIndex exists, in which case the four fields are written.
// Any output may be null.
bool LookUpSystemFontFace(const char* fileName, int32_t faceIndex, const char** family, const char** style,
                          int32_t* styleFlags, int32_t* faceFlags, int32_t* largestFaceIndex, bool* found);
