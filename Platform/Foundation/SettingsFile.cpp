/*
 * Turns "key = value" text into an ordered list of unique entries and answers typed lookups over
 * it. Load reads a file whole and hands it to Parse, which builds a new list and swaps it in only
 * when all lines are good. The typed getters go through Find, a linear search, and convert the
 * stored text at each call, so a value that does not convert costs only the caller's fallback.
 */
#include "Platform/Foundation/SettingsFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace Foundation
{
namespace
{
// The '\r' among the blanks matters because Load opens files in binary mode: a line ending in
// "\r\n" still carries it after getline.
std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}
} // namespace

bool SettingsFile::Parse(const std::string& text, std::string* error)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const std::string trimmed = Trim(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        // Only the first '=' splits, so "a = b=c" gives key "a" and value "b=c". A line without
        // '=' or with nothing before it leaves the key empty and fails the parse; an empty value
        // is accepted.
        const size_t equals = trimmed.find('=');
        const std::string key = equals == std::string::npos ? std::string() : Trim(trimmed.substr(0, equals));
        if (key.empty())
        {
            if (error != nullptr)
                *error = "line " + std::to_string(number) + ": expected \"key = value\"";
            return false;
        }
        const std::string value = Trim(trimmed.substr(equals + 1));
        bool replaced = false;
        for (auto& entry : entries)
        {
            if (entry.first == key)
            {
                // A later line wins, as when the file is edited by appending.
                entry.second = value;
                replaced = true;
            }
        }
        if (!replaced)
            entries.emplace_back(key, value);
    }
    // Reached only without errors, so a failed Parse leaves the earlier entries untouched.
    m_Entries.swap(entries);
    return true;
}

bool SettingsFile::Load(const char* path, std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        if (error != nullptr)
            *error = std::string("cannot read ") + path;
        return false;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    std::string parseError;
    if (!Parse(contents.str(), &parseError))
    {
        if (error != nullptr)
            *error = std::string(path) + " " + parseError;
        return false;
    }
    return true;
}

void SettingsFile::Clear()
{
    m_Entries.clear();
}

void SettingsFile::Set(const std::string& key, const std::string& value)
{
    for (auto& entry : m_Entries)
    {
        if (entry.first == key)
        {
            entry.second = value;
            return;
        }
    }
    m_Entries.emplace_back(key, value);
}

bool SettingsFile::Has(const char* key) const
{
    return Find(key) != nullptr;
}

// The pointer leads into m_Entries; adding a key, Clear or a successful Parse can leave it
// dangling.
const std::string* SettingsFile::Find(const char* key) const
{
    for (const auto& entry : m_Entries)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}

// The fallback serves absent keys only; a key present with an empty value gives the empty string.
std::string SettingsFile::GetString(const char* key, const char* fallback) const
{
    const std::string* value = Find(key);
    return value != nullptr ? *value : std::string(fallback);
}

bool SettingsFile::GetBool(const char* key, bool fallback) const
{
    const std::string* value = Find(key);
    if (value == nullptr)
        return fallback;
    const char* v = value->c_str();
    if (strcasecmp(v, "YES") == 0 || strcasecmp(v, "true") == 0 || strcmp(v, "1") == 0)
        return true;
    if (strcasecmp(v, "NO") == 0 || strcasecmp(v, "false") == 0 || strcmp(v, "0") == 0)
        return false;
    return fallback;
}

long SettingsFile::GetInt(const char* key, long fallback) const
{
    const std::string* value = Find(key);
    if (value == nullptr || value->empty())
        return fallback;
    // strtol sets errno on overflow but never clears it, so an old error would otherwise reject a
    // good number. "12x" stops at 'x' and gives the fallback too.
    errno = 0;
    char* end = nullptr;
    const long result = strtol(value->c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return fallback;
    return result;
}

double SettingsFile::GetDouble(const char* key, double fallback) const
{
    const std::string* value = Find(key);
    if (value == nullptr || value->empty())
        return fallback;
    // Settings are written with '.' whatever the process's locale says.
    std::istringstream in(*value);
    in.imbue(std::locale::classic());
    double result = 0.0;
    in >> result;
    // Reading must also have reached the end of the text: "1.5" does, "1.5x" does not and gives
    // the fallback.
    if (in.fail() || !in.eof())
        return fallback;
    return result;
}

// For "a, ,b," the items are "a" and "b": the blank one is dropped, and after the last comma start
// equals the length, which substr accepts and answers with an empty item.
std::vector<std::string> SettingsFile::GetList(const char* key) const
{
    std::vector<std::string> items;
    const std::string* value = Find(key);
    if (value == nullptr)
        return items;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = value->find(',', start);
        const std::string item = Trim(value->substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!item.empty())
            items.push_back(item);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return items;
}
} // namespace Foundation
