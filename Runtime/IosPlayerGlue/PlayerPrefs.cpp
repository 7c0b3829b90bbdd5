/*
 * Keeps the player's preferences in the platform's standard user defaults. The script entry points
 * convert scripting strings and call the PlayerPrefs functions; PlayerPrefsStore forwards the
 * engine's PreferencesStore interface to the same functions, so both routes see the same values.
 * Each key is mapped by PlayerPrefsKey and made into a platform string first, and a nil result
 * never reaches the defaults: writes answer false, reads give the caller's default. The engine
 * gets the store through InstallPlayerPrefsStore.
 */
#include "Runtime/IosPlayerGlue/PlayerPrefs.h"

#include "Platform/Foundation/PlatformString.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/PreferencesStore.h"

#include <cstring>
#include <optional>

namespace
{
// Objective-C type encodings of the integer types. Floating-point codes such as 'f' and 'd' are
// left out, so GetInt treats such a number as if it were absent.
constexpr const char* kIntegerTypeCodes = "cCiIsSlLqQ";

// The platform string of the mapped key; nil for a key that is not UTF-8, which the user
// defaults cannot hold (the platform would throw on a nil key).
Foundation::PlatformString MappedKey(const std::string& key)
{
    const std::string mapped = PlayerPrefsKey(key);
    return Foundation::PlatformString::WithUTF8Bytes(mapped.data(), mapped.size());
}

// An unusable key gives the same empty result as a missing entry, so the readers need a single
// test.
std::optional<Foundation::DefaultsValue> Lookup(const std::string& key)
{
    const Foundation::PlatformString mapped = MappedKey(key);
    if (mapped.IsNil())
        return std::nullopt;
    return Foundation::UserDefaults::Standard().ObjectForKey(mapped.UTF8String());
}

class PlayerPrefsStore final : public PreferencesStore
{
public:
    bool SetInt(const std::string& key, int value) override { return PlayerPrefs::SetInt(key, value); }
    bool SetString(const std::string& key, const std::string& value) override
    {
        return PlayerPrefs::SetString(key, value);
    }
    int GetInt(const std::string& key, int defaultValue) override { return PlayerPrefs::GetInt(key, defaultValue); }
    std::string GetString(const std::string& key, const std::string& defaultValue) override
    {
        return PlayerPrefs::GetString(key, defaultValue);
    }
    bool HasKey(const std::string& key) override { return PlayerPrefs::HasKey(key); }
    void DeleteKey(const std::string& key) override { PlayerPrefs::DeleteKey(key); }
    void Sync() override { PlayerPrefs::Sync(); }
};
} // namespace

// Different keys can meet after the mapping: "a@b" and "a_b" name one entry, and writing or
// deleting either affects both.
std::string PlayerPrefsKey(const std::string& key)
{
    std::string mapped = key;
    for (char& c : mapped)
        if (c == '@')
            c = '_';
    return mapped;
}

namespace PlayerPrefs
{
bool SetInt(const std::string& key, int value)
{
    const Foundation::PlatformString mapped = MappedKey(key);
    if (mapped.IsNil())
        return false;
    Foundation::UserDefaults::Standard().SetInteger(value, mapped.UTF8String());
    return true;
}

bool SetString(const std::string& key, const std::string& value)
{
    const Foundation::PlatformString mapped = MappedKey(key);
    // The text ends at its first NUL, as a C string made into a platform string does.
    const Foundation::PlatformString text = Foundation::PlatformString::WithUTF8String(value.c_str());
    // Both strings are checked before the write, so a refused call leaves the earlier value in
    // place.
    if (mapped.IsNil() || text.IsNil())
        return false;
    Foundation::UserDefaults::Standard().SetString(text.UTF8String(), mapped.UTF8String());
    return true;
}

int GetInt(const std::string& key, int defaultValue)
{
    const std::optional<Foundation::DefaultsValue> value = Lookup(key);
    if (!value || !value->IsNumber())
        return defaultValue;
    const char code = value->TypeCode();
    // strchr also finds the terminating NUL of the list, so an empty type code has to be ruled out
    // first or it would pass as an integer.
    if (code == '\0' || std::strchr(kIntegerTypeCodes, code) == nullptr)
        return defaultValue;
    return value->IntValue();
}

std::string GetString(const std::string& key, const std::string& defaultValue)
{
    std::string out;
    GetString(out, key, defaultValue);
    return out;
}

// No conversion between types: after SetInt("n", 5), reading "n" here with default "x" gives "x",
// although HasKey answers true.
void GetString(std::string& out, const std::string& key, const std::string& defaultValue)
{
    const std::optional<Foundation::DefaultsValue> value = Lookup(key);
    out = (value && value->IsString()) ? value->Bytes() : defaultValue;
}

bool HasKey(const std::string& key)
{
    return Lookup(key).has_value();
}

void DeleteKey(const std::string& key)
{
    const Foundation::PlatformString mapped = MappedKey(key);
    // Nothing can have been stored under a nil key, so there is nothing to remove.
    if (!mapped.IsNil())
        Foundation::UserDefaults::Standard().RemoveObjectForKey(mapped.UTF8String());
}

void Sync()
{
    Foundation::UserDefaults::Standard().Synchronize();
}
} // namespace PlayerPrefs

PreferencesStore& GetPlayerPrefsStore()
{
    // Built on first use and kept for the rest of the process, so the pointer
    // InstallPlayerPrefsStore hands over does not dangle while the engine runs.
    static PlayerPrefsStore s_Store;
    return s_Store;
}

void InstallPlayerPrefsStore()
{
    SetPreferencesStore(&GetPlayerPrefsStore());
}

bool PlayerPrefs_TrySetInt(ScriptingStringPtr key, int value)
{
    return PlayerPrefs::SetInt(ScriptingStringToCpp(key), value);
}

bool PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return PlayerPrefs::SetString(ScriptingStringToCpp(key), ScriptingStringToCpp(value));
}

int PlayerPrefs_GetInt(ScriptingStringPtr key, int defaultValue)
{
    return PlayerPrefs::GetInt(ScriptingStringToCpp(key), defaultValue);
}

ScriptingStringPtr PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    std::string text;
    PlayerPrefs::GetString(text, ScriptingStringToCpp(key), ScriptingStringToCpp(defaultValue));
    // The length is passed along, so a NUL inside the text does not end it at this step.
    return ScriptingStringNewLength(text.data(), static_cast<int>(text.size()));
}

bool PlayerPrefs_HasKey(ScriptingStringPtr key)
{
    return PlayerPrefs::HasKey(ScriptingStringToCpp(key));
}

void PlayerPrefs_DeleteKey(ScriptingStringPtr key)
{
    PlayerPrefs::DeleteKey(ScriptingStringToCpp(key));
}
