#include "Runtime/IMGUI/GUIContent.h"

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
            code -= 0x10000;
            out.push_back(uint16_t(0xD800 + (code >> 10)));
            out.push_back(uint16_t(0xDC00 + (code & 0x3FF)));
        }
        else
            out.push_back(uint16_t(code));
    }
}

// The field offsets of the last class converted (-1: the class has no such field).
struct GUIContentFieldOffsets
{
    ScriptingClassPtr klass = nullptr;
    int text = -1;
    int image = -1;
};
GUIContentFieldOffsets s_GUIContentOffsets;

int GUIContentFieldOffset(ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetFieldByName(klass, name);
    return field != nullptr ? ScriptingFieldGetOffset(field) : -1;
}

// Kept out of the conversion's path: it runs once per class.
[[gnu::noinline, gnu::cold]] void LookUpGUIContentOffsets(ScriptingClassPtr klass)
{
    s_GUIContentOffsets.klass = klass;
    s_GUIContentOffsets.text = GUIContentFieldOffset(klass, "m_Text");
    s_GUIContentOffsets.image = GUIContentFieldOffset(klass, "m_Image");
}

GUIContent* s_TempContent = nullptr;

// The shared content exists from static initialisation to exit.
struct GUIContentTempLifetime
{
    GUIContentTempLifetime() { s_TempContent = new GUIContent(); }
    ~GUIContentTempLifetime()
    {
        delete s_TempContent;
        s_TempContent = nullptr;
    }
} s_TempContentLifetime;

[[gnu::noinline, gnu::cold]] GUIContent& GUIContentTempFromNull(GUIContent& temp)
{
    temp.m_Text.Clear();
    temp.m_Image = 0;
    WarningString("GUIContent is null. Use GUIContent.none.");
    return temp;
}
} // namespace

UTF16String::UTF16String(const char* utf8)
{
    if (utf8 == nullptr || *utf8 == 0)
        return;
    std::vector<uint16_t> units;
    DecodeGUIContentUTF8(utf8, units);
    CopyString(units.data(), int32_t(units.size()));
}

UTF16String::UTF16String(const UTF16String& other)
{
    CopyString(other.text, other.length);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
        CopyString(other.text, other.length);
    return *this;
}

UTF16String::~UTF16String()
{
    Clear();
}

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
    if (owns)
        ORVEX_FREE(kMemString, const_cast<uint16_t*>(text));
    text = nullptr;
    length = 0;
    owns = false;
}

GUIContent& GUIContent::TempFromManaged(ScriptingObjectPtr content)
{
    // Controls convert their content on every call, so this path is kept to a few loads and
    // stores: the field offsets are looked up once per class, the text is a view of the script
    // string, and the object headers are read in place.
    GUIContent& temp = *s_TempContent;
    if (temp.m_Text.owns)
        temp.m_Text.Clear();
    if (content == nullptr)
        return GUIContentTempFromNull(temp);
    ScriptingClassPtr klass = Managed::ObjectGetClass(content);
    if (klass != s_GUIContentOffsets.klass)
        LookUpGUIContentOffsets(klass);
    const char* base = reinterpret_cast<const char*>(content);
    ScriptingStringPtr text = nullptr;
    if (s_GUIContentOffsets.text >= 0)
        text = *reinterpret_cast<const ScriptingStringPtr*>(base + s_GUIContentOffsets.text);
    temp.m_Text.text = text != nullptr ? reinterpret_cast<const uint16_t*>(text->Chars()) : nullptr;
    temp.m_Text.length = text != nullptr ? text->m_Length : 0;
    int32_t id = 0;
    if (s_GUIContentOffsets.image >= 0)
    {
        ScriptingObjectPtr image = *reinterpret_cast<const ScriptingObjectPtr*>(base + s_GUIContentOffsets.image);
        if (image != nullptr)
            id = static_cast<const Managed::WrapperObject*>(image)->m_InstanceID;
        // A wrapper whose object is gone gives no image.
        if (id != 0 && PPtrDereference(id) == nullptr)
            id = 0;
    }
    temp.m_Image = id;
    return temp;
}
