#pragma once
// Small named values kept across runs (whole numbers and texts). The engine reaches them through
// one installed store; until the platform's persistent store is installed, an in-memory one serves.
// Each key holds one kind of value: reading a text as a number, or a number as a text, gives the
// default.

#include <map>
#include <string>

class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;

    virtual bool SetInt(const std::string& key, int value) = 0;
    virtual bool SetString(const std::string& key, const std::string& value) = 0;
    virtual int GetInt(const std::string& key, int defaultValue) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    virtual bool HasKey(const std::string& key) = 0;
    // A missing key is no error.
    virtual void DeleteKey(const std::string& key) = 0;
    // Writes pending changes where the store has somewhere to write them.
    virtual void Sync() = 0;
};

// The default store: values live for the process only.
class MemoryPreferencesStore : public PreferencesStore
{
public:
    bool SetInt(const std::string& key, int value) override;
    bool SetString(const std::string& key, const std::string& value) override;
    int GetInt(const std::string& key, int defaultValue) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    bool HasKey(const std::string& key) override;
    void DeleteKey(const std::string& key) override;
    void Sync() override {}

private:
    struct Value
    {
        bool isInt;
        int number;
        std::string text;
    };
    std::map<std::string, Value> m_Values;
};

// Installs the store the engine uses (not owned); null goes back to the in-memory default.
void SetPreferencesStore(PreferencesStore* store);
PreferencesStore& GetPreferencesStore();

// Text preference; empty when absent.
std::string GetPrefString(const std::string& key);
void SetPrefString(const std::string& key, const std::string& value);
// True for exactly "yes", false for exactly "no", the default for anything else or nothing.
bool GetPrefBool(const std::string& key, bool defaultValue);
// Stores "yes" or "no".
void SetPrefBool(const std::string& key, bool value);
