#pragma once
// The native form of a piece of GUI content: its text as UTF-16 code units and an image. Styles
// draw and measure it; the GUI natives get it from the script's GUIContent through
// GUIContent::TempFromManaged.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"

#include <cstdint>

// UTF-16 text that either owns its buffer (string memory label) or views characters it does not
// own (a script string's). Copies always own their buffer.
class UTF16String
{
public:
    UTF16String() = default;
    // Converts UTF-8 (null or empty: no buffer); a malformed sequence becomes U+FFFD.
    explicit UTF16String(const char* utf8);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    // A view of `length` code units owned by someone else (a script string), released first.
    void BorrowString(const uint16_t* text, int32_t length);
    // Copies the code units into a buffer of its own.
    void CopyString(const uint16_t* text, int32_t length);
    // Frees an owned buffer; empty afterwards.
    void Clear();

    const uint16_t* text = nullptr;
    int32_t length = 0;
    bool owns = false;
};

class GUIContent
{
public:
    UTF16String m_Text;
    int32_t m_Image = 0; // instance ID of a Texture; 0 for none

    // The one shared content, filled from a script GUIContent (or null: a warning "GUIContent is
    // null. Use GUIContent.none." and empty content). Its text views the script string, so it is
    // valid until the next conversion and must not be held across one.
    static GUIContent& TempFromManaged(ScriptingObjectPtr content);
};
