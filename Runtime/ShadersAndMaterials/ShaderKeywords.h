#pragma once
// Shader keywords: names that select program variants, turned into indices 0..127 by one
// process-wide registry so that a keyword set is a plain 128-bit mask. The 28 built-in keywords
// are registered first, so the bits of light kinds (0-4), shadow modes (5-12) and lightmap modes
// (13-19) are fixed.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

constexpr int kMaxShaderKeywords = 128;
constexpr int kShaderKeywordWords = kMaxShaderKeywords / 32;
constexpr int kBuiltinShaderKeywordCount = 28;

struct ShaderKeywordSet
{
    uint32_t words[kShaderKeywordWords] = {};

    void Enable(int index) { words[index / 32] |= 1u << (index % 32); }
    void Disable(int index) { words[index / 32] &= ~(1u << (index % 32)); }
    bool IsEnabled(int index) const { return (words[index / 32] >> (index % 32)) & 1u; }
    void Reset() { std::memset(words, 0, sizeof(words)); }
    bool operator==(const ShaderKeywordSet& o) const { return std::memcmp(words, o.words, sizeof(words)) == 0; }
    bool operator!=(const ShaderKeywordSet& o) const { return !(*this == o); }

    // Clears the set, then enables each name between spaces (only the byte 0x20 separates).
    static void FromString(const char* text, ShaderKeywordSet& out);
    // The names of the set's keywords, sorted byte-wise.
    static void ToNames(const ShaderKeywordSet& set, std::vector<std::string>& out);
    // The sorted names joined by single spaces.
    static void ToString(const ShaderKeywordSet& set, std::string& out);
};

// The keywords in force while a pass chooses its programs: the number of leading words that can
// hold registered keywords, and the bits.
struct ShaderKeywordState
{
    int32_t wordCount = 1;
    ShaderKeywordSet keywords;
};

struct ShaderKeyword
{
    // The index of a name, registering it when new; past the 128th name it logs once per text and
    // answers 127.
    static int Create(const char* name);
    // The name of an index, or "" when none has it.
    static const char* GetName(int index);
    // Creates the registry with the built-in names (the first Create or GetName does it).
    static void InitBuiltinKeywords();
    // Frees the registry; a later use builds it again.
    static void Cleanup();
    // How many names are registered (0 while the registry is absent).
    static int GetRegisteredCount();
};

void JoinWithSpaces(const std::vector<std::string>& names, std::string& out);
// Sorts a copy of the names and joins it.
void JoinSortedWithSpaces(const std::vector<std::string>& names, std::string& out);

// Adds a material's keywords to the state for one pass; the destructor puts the saved words back.
class ShaderKeywordScope
{
public:
    ShaderKeywordScope(ShaderKeywordState& state, const ShaderKeywordSet& material);
    ~ShaderKeywordScope();
    ShaderKeywordScope(const ShaderKeywordScope&) = delete;
    ShaderKeywordScope& operator=(const ShaderKeywordScope&) = delete;

private:
    ShaderKeywordState& m_State;
    ShaderKeywordSet m_Saved;
};
