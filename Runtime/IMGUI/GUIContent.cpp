/*
 * Holds UTF-16 text that is either an owned copy or a view, and the slow paths behind converting a
 * script GUIContent. UTF-8 input is decoded into a vector and then copied into an owned buffer.
 * Conversions share one global object, which is emptied for null content and refilled otherwise,
 * with field offsets cached for the last class seen.
 */
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIContentConversion.h"

#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstring>
#include <vector>

namespace
{
uint16_t* AllocateGUIContentUnits(int32_t length)
{
    return static_cast<uint16_t*>(ORVEX_MALLOC(kMemString, size_t(length) * sizeof(uint16_t)));
}

// UTF-8 to UTF-16; a malformed or truncated sequence becomes one U+FFFD.
void DecodeGUIContentUTF8(const char* utf8, std::vector<uint16_t>& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0)
    {
        const unsigned lead = *p;
        // The number of continuation bytes, or -1 for a byte that cannot lead. For E2 82 AC it is
        // 2, and the code grows from 2 to 82 to 20AC hex.
        int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        uint32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1F : extra == 2 ? lead & 0x0F : lead & 0x07;
        ++p;
        bool bad = extra < 0;
        // A byte that does not continue the sequence (the terminator among them) starts the next.
        for (int i = 0; i < extra && !bad; ++i)
        {
            if ((*p & 0xC0) != 0x80)
                bad = true;
            else
                code = (code << 6) | (*p++ & 0x3F);
        }
        if (bad || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            code = 0xFFFD;
        if (code >= 0x10000)
        {
            // U+1F600 leaves F600 hex here and becomes the surrogate pair D83D, DE00.
            code -= 0x10000;
            out.push_back(uint16_t(0xD800 + (code >> 10)));
            out.push_back(uint16_t(0xDC00 + (code & 0x3FF)));
        }
        else
            out.push_back(uint16_t(code));
    }
}

int GUIContentFieldOffset(ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetFieldByName(klass, name);
    return field != nullptr ? ScriptingFieldGetOffset(field) : -1;
}

// The shared content exists from static initialisation to exit.
struct GUIContentTempLifetime
{
    GUIContentTempLifetime() { GUIContentConversion::g_Temp = new GUIContent(); }
    ~GUIContentTempLifetime()
    {
        delete GUIContentConversion::g_Temp;
        GUIContentConversion::g_Temp = nullptr;
    }
};
} // namespace

namespace GUIContentConversion
{
FieldOffsets g_Offsets;
GUIContent* g_Temp = nullptr;

// The class is stored even when a field is missing, so the -1 is remembered and the lookup is not
// repeated until another class comes.
void LookUpOffsets(ScriptingClassPtr klass)
{
    g_Offsets.klass = klass;
    g_Offsets.text = GUIContentFieldOffset(klass, "m_Text");
    g_Offsets.image = GUIContentFieldOffset(klass, "m_Image");
}

GUIContent& TempFromNull(GUIContent& temp)
{
    temp.m_Text.Clear();
    temp.m_Image = 0;
    WarningString("GUIContent is null. Use GUIContent.none.");
    return temp;
}
} // namespace GUIContentConversion

namespace
{
// After g_Temp's own initialisation, which is constant.
GUIContentTempLifetime s_TempContentLifetime;
} // namespace

UTF16String::UTF16String(const char* utf8)
{
    if (utf8 == nullptr || *utf8 == 0)
        return;
    std::vector<uint16_t> units;
    DecodeGUIContentUTF8(utf8, units);
    // The stored text has no terminator; length alone marks its end.
    CopyString(units.data(), int32_t(units.size()));
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyString(other.text, other.length);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    // A self-assigned view stays a view; CopyString would turn it into an owned copy.
    if (this != &other)
        CopyString(other.text, other.length);
    return *this;
}

UTF16String::~UTF16String()
{
    Clear();
}

// After Clear, owns is false, so the borrowed units are not freed here. Their owner must keep them
// alive while the view is in use.
void UTF16String::BorrowString(const uint16_t* units, int32_t count)
{
    Clear();
    text = units;
    length = units != nullptr ? count : 0;
}

void UTF16String::CopyString(const uint16_t* units, int32_t count)
{
    // The source may be this string's own buffer.
    uint16_t* copy = nullptr;
    // Null, or a count of zero or less, gives an empty string without a buffer.
    if (units != nullptr && count > 0)
    {
        copy = AllocateGUIContentUnits(count);
        std::memcpy(copy, units, size_t(count) * sizeof(uint16_t));
    }
    Clear();
    text = copy;
    length = copy != nullptr ? count : 0;
    owns = copy != nullptr;
}

void UTF16String::Clear()
{
    // An owned buffer came from AllocateGUIContentUnits, so the memory label must match the one
    // there.
    if (owns)
        ORVEX_FREE(kMemString, const_cast<uint16_t*>(text));
    text = nullptr;
    length = 0;
    owns = false;
}

GUIContent& GUIContent::TempFromManaged(ScriptingObjectPtr content)
{
    return GUIContentConversion::TempFromManaged(content);
}
