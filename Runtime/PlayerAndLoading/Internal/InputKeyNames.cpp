/*
 * Builds and serves two lookup tables, from key code to name and from name to key code. Create
 * fills the first from fixed lists and numbered runs, then derives the second from it, so both
 * hold the same pairs. The lookups build the tables on demand, and Destroy returns to the unbuilt
 * state, after which the next lookup builds them again. There is no lock, so calls must not
 * overlap across threads.
 */
#include "Runtime/PlayerAndLoading/Internal/InputKeyNames.h"

#include "Runtime/PlayerAndLoading/InputManager.h"

#include <cstdio>
#include <map>

namespace
{
// Both pointers are set and cleared together; the null test on this one stands for both tables.
std::map<int32_t, std::string>* s_KeyToName = nullptr;
std::map<std::string, int32_t>* s_NameToKey = nullptr;

void Insert(int32_t code, const char* name)
{
    // emplace keeps the first name of a code, as a repeated insert must
    s_KeyToName->emplace(code, name);
}

// Names get consecutive codes, so inserting or removing an entry in a list shifts the codes of all
// that follow it. The count must match the array's length.
void InsertRun(int32_t firstCode, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        Insert(firstCode + i, names[i]);
}

void FillFixedNames()
{
    static const struct
    {
        int32_t code;
        const char* name;
    } kControlKeys[] = {{8, "backspace"}, {9, "tab"},     {12, "clear"}, {13, "return"},
                        {19, "pause"},    {27, "escape"}, {32, "space"}};
    for (const auto& key : kControlKeys)
        Insert(key.code, key.name);

    // 33..64: the character itself, but '%' (37) has no name
    for (int32_t code = 33; code <= 64; ++code)
    {
        // The gap means that "%" is not found by StringToKey and code 37 gives an empty name.
        if (code == 37)
            continue;
        const char text[2] = {char(code), '\0'};
        Insert(code, text);
    }
    for (int32_t code = 91; code <= 96; ++code)
    {
        const char text[2] = {char(code), '\0'};
        Insert(code, text);
    }
    // Codes 65..90 get no names, so letters are found in lower case only: "a" is 97 and "A" gives
    // 0.
    for (int32_t code = 'a'; code <= 'z'; ++code)
    {
        const char text[2] = {char(code), '\0'};
        Insert(code, text);
    }
    Insert(127, "delete");

    char buffer[100];
    for (int n = 0; n < 96; ++n)
    {
        std::snprintf(buffer, sizeof(buffer), "world %d", n);
        // The map stores its own copy of the text, so the one buffer can be reused on each pass.
        Insert(160 + n, buffer);
    }
    for (int n = 0; n < 10; ++n)
    {
        std::snprintf(buffer, sizeof(buffer), "[%d]", n);
        Insert(256 + n, buffer);
    }
    static const char* const kKeypad[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"};
    // Continues after the keypad digits 256..265 and covers 266..272.
    InsertRun(266, kKeypad, 7);
    static const char* const kArrows[] = {"up",   "down", "right",   "left",     "insert",
                                          "home", "end",  "page up", "page down"};
    // Covers 273..281, from "up" to "page down"; the function keys follow directly, with "f1" at
    // 282 and "f15" at 296.
    InsertRun(273, kArrows, 9);
    Insert(274, "down"); // the second insert of "down" changes nothing
    for (int n = 1; n <= 15; ++n)
    {
        std::snprintf(buffer, sizeof(buffer), "f%d", n);
        Insert(281 + n, buffer);
    }
    static const char* const kModifiers[] = {
        "numlock",     "caps lock", "scroll lock", "right shift", "left shift",   "right ctrl",
        "left ctrl",   "right alt", "left alt",    "right cmd",   "left cmd",     "left super",
        "right super", "alt gr",    "compose",     "help",        "print screen", "sys req",
        "break",       "menu",      "power",       "euro",        "undo"};
    // Covers 300..322, so "left ctrl" is 306 and the mouse buttons follow at 323.
    InsertRun(300, kModifiers, 23);
    for (int n = 0; n < kMouseButtonCount; ++n)
    {
        std::snprintf(buffer, sizeof(buffer), "mouse %d", n);
        Insert(kFirstMouseButtonKeyCode + n, buffer);
    }
}

void FillJoystickNames()
{
    char buffer[100];
    for (int row = 0; row < kJoystickRowCount; ++row)
    {
        for (int button = 0; button < kJoystickButtonCount; ++button)
        {
            if (row == 0)
                std::snprintf(buffer, sizeof(buffer), "joystick button %d", button);
            else
                std::snprintf(buffer, sizeof(buffer), "joystick %d button %d", row, button);
            // Row 2, button 5 is 330 + 40 + 5 = 375, named "joystick 2 button 5". The last code is
            // 330 + 220 + 19 = 569, the top of the key code range.
            Insert(kFirstJoystickButtonKeyCode + kJoystickButtonCount * row + button, buffer);
        }
    }
}

void EnsureTables()
{
    if (s_KeyToName == nullptr)
        InputKeyNames::Create();
}
} // namespace

namespace InputKeyNames
{
void Create()
{
    // Makes a second call harmless, for instance when a lookup has already built the tables before
    // the class is initialised.
    if (s_KeyToName != nullptr)
        return;
    s_KeyToName = new std::map<int32_t, std::string>();
    s_NameToKey = new std::map<std::string, int32_t>();
    FillFixedNames();
    FillJoystickNames();
    // ascending code order: a name used twice would keep its higher code
    for (const auto& [code, name] : *s_KeyToName)
        (*s_NameToKey)[name] = code;
}

// Resetting the pointers matters as much as deleting: EnsureTables and Create take a non-null
// pointer as a sign that the tables exist.
void Destroy()
{
    delete s_KeyToName;
    delete s_NameToKey;
    s_KeyToName = nullptr;
    s_NameToKey = nullptr;
}
} // namespace InputKeyNames

std::string KeyToString(int32_t keyCode)
{
    EnsureTables();
    auto it = s_KeyToName->find(keyCode);
    return it != s_KeyToName->end() ? it->second : std::string();
}

// The result 0 doubles as "no key", so an unknown name in stored settings ends as an unbound key.
int32_t StringToKey(const std::string& name)
{
    EnsureTables();
    auto it = s_NameToKey->find(name);
    return it != s_NameToKey->end() ? it->second : 0;
}

int KeyNameCount()
{
    EnsureTables();
    return int(s_KeyToName->size());
}
