#pragma once
// The device's font files and the default families. The folders and the table of known font files
// come from the player glue through a source it installs (the shell's lists); the scan runs once,
// on the first face lookup that misses every font's own faces, and its map lives until the Font
// class clean-up. Main thread only.

#include "Runtime/TextAndCanvas/Font.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct SystemFontSource
{
    // Null-terminated list of folders.
    const char* const* (*folders)() = nullptr;
    void (*createTable)() = nullptr;
    void (*destroyTable)() = nullptr;
    // The known-file table: false when the file is not listed; else its largest face index and
    // whether the face is listed (then with its four fields).
    bool (*lookUpFace)(const char* fileName, int32_t faceIndex, const char** family, const char** style,
                       int32_t* styleFlags, int32_t* faceFlags, int32_t* largestFaceIndex, bool* found) = nullptr;
};
// Installed by the player glue at start; without one there are no folders and no known files.
void SetSystemFontSource(const SystemFontSource& source);
// Tests: scan these folders in place of the source's (null gives the source's back).
void SetSystemFontFoldersForTests(const std::vector<std::string>* folders);

struct SystemFaceLocation
{
    std::string path;
    int faceIndex = 0;
};
using SystemFaceMap = std::map<FontFaceKey, SystemFaceLocation>;

// The module globals: the known-file table (through the source) and the lists below.
void AllocateFontGlobals();
void FreeFontGlobals();

// The map, built on first use.
const SystemFaceMap& GetSystemFaceMap();
void BuildSystemFaceMap();
void DestroySystemFaceMap();
// Font files ("ttf", "ttc", "otf", "dfont", any case) of the folders, each folder sorted.
void ScanSystemFontFiles(std::vector<std::string>& out);
// The folders the last scan searched.
const std::vector<std::string>& GetFontDirectories();
bool GetFontFileFaceInfo(const std::string& path, int faceIndex, std::string& family, std::string& styleName,
                         int& styleFlags, int& faceFlags, int& faceCount);

// The 11 families searched when none of a font's names has a character; filled on first use.
const std::vector<std::string>& GetDefaultFontFamilies();
