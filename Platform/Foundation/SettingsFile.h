#pragma once
// A settings file: one "key = value" per line (see the folder README). The bundle's Info
// settings and the device facts are read from such files.

#include <string>
#include <utility>
#include <vector>

namespace Foundation
{
class SettingsFile
{
public:
    // Replaces the contents with the parsed text. On a malformed line nothing is kept, false is
    // answered and error names the line.
    bool Parse(const std::string& text, std::string* error = nullptr);
    // Parse of a file's contents; a missing or unreadable file is an error too.
    bool Load(const char* path, std::string* error = nullptr);
    void Clear();
    // Sets or replaces one entry (tests and defaults).
    void Set(const std::string& key, const std::string& value);

    bool Has(const char* key) const;
    // The value as written; null when the key is absent.
    const std::string* Find(const char* key) const;
    std::string GetString(const char* key, const char* fallback = "") const;
    // YES/NO, true/false, 1/0 (any case); anything else, or an absent key, gives the fallback.
    bool GetBool(const char* key, bool fallback) const;
    // A whole decimal integer; anything else gives the fallback.
    long GetInt(const char* key, long fallback) const;
    double GetDouble(const char* key, double fallback) const;
    // The value split at commas, each item trimmed, empty items dropped; empty when absent.
    std::vector<std::string> GetList(const char* key) const;

    const std::vector<std::pair<std::string, std::string>>& Entries() const { return m_Entries; }

private:
    std::vector<std::pair<std::string, std::string>> m_Entries; // in file order, keys unique
};
} // namespace Foundation
