#pragma once
// The user defaults: one persistent, typed key-value store per file, safe from any thread.
//
// Values keep their kind: a number with its type code (integers "cCiIsSlLqQ", floating "f" and
// "d"), a string (valid UTF-8) or data (any bytes). Changes are kept in memory and written by the
// store itself a few seconds after the first pending change (the platform writes at its own
// pace); Synchronize writes at once. Every write replaces the file atomically (a temporary file,
// flushed, then renamed over it), so a crash in the middle leaves the previous file whole.
// A file that cannot be read back (damaged) is logged and set aside under a name of its own, never
// overwritten; the store then starts empty. A failed write is logged and the changes stay pending.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Foundation
{
// One stored value.
class DefaultsValue
{
public:
    enum class Kind
    {
        kNumber,
        kString,
        kData,
    };

    // typeCode one of "cCiIsSlLqQ"; unsigned codes keep the value's bits.
    static DefaultsValue Integer(char typeCode, int64_t value);
    // typeCode 'f' or 'd'.
    static DefaultsValue Floating(char typeCode, double value);
    static DefaultsValue String(std::string text);
    static DefaultsValue Data(std::string bytes);

    Kind GetKind() const { return m_Kind; }
    bool IsNumber() const { return m_Kind == Kind::kNumber; }
    bool IsString() const { return m_Kind == Kind::kString; }
    bool IsData() const { return m_Kind == Kind::kData; }
    // The number's type code ('\0' for strings and data).
    char TypeCode() const { return m_TypeCode; }
    bool IsFloatingNumber() const { return m_TypeCode == 'f' || m_TypeCode == 'd'; }
    // The platform's intValue: a wider integer cut to its low 32 bits, a floating number truncated
    // toward zero (0 when out of range). 0 for strings and data.
    int32_t IntValue() const;
    int64_t LongLongValue() const;
    double DoubleValue() const;
    // The string's UTF-8 text or the data's bytes (empty for numbers).
    const std::string& Bytes() const { return m_Bytes; }

    bool operator==(const DefaultsValue& other) const;

private:
    Kind m_Kind = Kind::kNumber;
    char m_TypeCode = 'q';
    int64_t m_Integer = 0;
    double m_Floating = 0.0;
    std::string m_Bytes;
};

class UserDefaults
{
public:
    // The store kept in the file at `path`, loaded now: a missing file gives an empty store.
    explicit UserDefaults(std::string path);
    // Writes what is pending, then stops the store's writer.
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The standard domain: "<Library>/Preferences/standard.defaults" under the user folders, or the
    // path set before its first use. Made on first use and kept for the life of the process.
    static UserDefaults& Standard();
    static void SetStandardPath(const std::string& path);
    // Tests: answers `defaults` as the standard domain (not owned); null goes back to the usual one.
    static void SetStandardForTesting(UserDefaults* defaults);

    // valueForKey:. Empty when nothing is stored under the key.
    std::optional<DefaultsValue> ObjectForKey(const std::string& key) const;
    // setObject:forKey:. A string value must be valid UTF-8 (broken contract otherwise).
    void SetObject(const DefaultsValue& value, const std::string& key);
    // setInteger:forKey: (the platform's long integer, type code 'q').
    void SetInteger(int64_t value, const std::string& key);
    void SetString(const std::string& text, const std::string& key);
    // removeObjectForKey:; a missing key is no error.
    void RemoveObjectForKey(const std::string& key);
    // Writes pending changes now; true when nothing was pending or the write succeeded.
    bool Synchronize();

    std::vector<std::string> Keys() const;
    bool HasPendingChanges() const;
    const std::string& Path() const { return m_Path; }
    // Seconds from the first pending change to the store's own write (default 2).
    void SetAutomaticWriteDelay(double seconds);
    // True when the file was damaged at load and has been set aside (the store started empty).
    bool LoadedFromDamagedFile() const { return m_SetAsideDamagedFile; }

    // Tests: called after each piece of the temporary file is written (bytes so far, total); a
    // crash test ends the process there.
    using WriteProbe = void (*)(size_t written, size_t total);
    static void SetWriteProbeForTesting(WriteProbe probe);

    // The file's text for a set of entries, and back (false when the text is damaged; why in error).
    struct Entry
    {
        std::string key;
        DefaultsValue value;
    };
    static std::string Encode(const std::vector<Entry>& entries);
    static bool Decode(const std::string& text, std::vector<Entry>& entries, std::string* error);

private:
    struct State;
    void Load();
    void MarkChangedLocked();
    bool WritePending();
    void WriterLoop();

    std::string m_Path;
    State* m_State;
    bool m_SetAsideDamagedFile = false;
};
} // namespace Foundation
