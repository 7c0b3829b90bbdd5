/*
 * Maps keyword names to bit indexes through one process-wide registry built on demand, and
 * converts keyword sets to and from text. Create hands an unknown name the next free index, which
 * is its bit in a set; FromString goes through it and so can register names, while ToNames goes
 * back through GetName. Registering also sets the global state's word count, and a state's word
 * count bounds the words that ShaderKeywordScope merges.
 */
#include "Runtime/ShadersAndMaterials/ShaderKeywords.h"

#include "Runtime/PlatformServices/Log.h"
#include "Runtime/ShadersAndMaterials/GlobalShaderState.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <map>

namespace
{
// Compares text, not addresses, so a caller's own string finds the registry's copy.
struct KeywordNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Keys are the registry's own copies of the names.
using KeywordRegistry = std::map<const char*, int, KeywordNameLess>;
KeywordRegistry* s_Keywords = nullptr;

// The position here is the index: SPOT gets bit 0, SHADOWS_OFF bit 5 and LIGHTMAP_OFF bit 13. A
// new name may only go at the end, with the count raised.
constexpr const char* kBuiltinKeywordNames[kBuiltinShaderKeywordCount] = {
    "SPOT",
    "DIRECTIONAL",
    "DIRECTIONAL_COOKIE",
    "POINT",
    "POINT_COOKIE",
    "SHADOWS_OFF",
    "SHADOWS_DEPTH",
    "SHADOWS_SCREEN",
    "SHADOWS_CUBE",
    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE",
    "SHADOWS_SINGLE_CASCADE",
    "LIGHTMAP_OFF",
    "LIGHTMAP_ON",
    "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE",
    "DYNAMICLIGHTMAP_OFF",
    "DYNAMICLIGHTMAP_ON",
    "FOG_LINEAR",
    "FOG_EXP",
    "FOG_EXP2",
    "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON",
    "ORVEX_HDR_ON",
    "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
};

int RegisterKeyword(const char* name)
{
    // The size before the insert is the next free index; names are not removed singly, so indexes
    // stay dense.
    const int index = int(s_Keywords->size());
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    s_Keywords->emplace(copy, index);
    // Index 31 still fits one word; index 32 makes it two.
    GetGlobalShaderState().keywords.wordCount = index / 32 + 1;
    return index;
}
} // namespace

void ShaderKeyword::InitBuiltinKeywords()
{
    if (s_Keywords != nullptr)
        return;
    s_Keywords = new KeywordRegistry;
    for (const char* name : kBuiltinKeywordNames)
        RegisterKeyword(name);
}

void ShaderKeyword::Cleanup()
{
    if (s_Keywords == nullptr)
        return;
    for (const auto& entry : *s_Keywords)
        delete[] entry.first;
    // The keys already dangle here. Destroying the map compares none of them, but a lookup in
    // between would read freed text.
    delete s_Keywords;
    s_Keywords = nullptr;
}

int ShaderKeyword::GetRegisteredCount()
{
    return s_Keywords != nullptr ? int(s_Keywords->size()) : 0;
}

int ShaderKeyword::Create(const char* name)
{
    assert(name != nullptr);
    InitBuiltinKeywords();
    const auto found = s_Keywords->find(name);
    if (found != s_Keywords->end())
        return found->second;
    if (int(s_Keywords->size()) < kMaxShaderKeywords)
        return RegisterKeyword(name);

    // Built by appending: no name is too long for the text.
    std::string message = "Maximum number (";
    message.append(std::to_string(kMaxShaderKeywords)).append(") of shader keywords exceeded, keyword ").append(name);
    message.append(" will be ignored.\nYou will have to delete some shaders or make them use less keywords.\n"
                   "Keywords used in project now:");
    for (const auto& entry : *s_Keywords)
        message.append(" ").append(entry.first);
    LogStringOnce(message, kLogError, 0);
    // The registry stays as it is, and the name shares bit 127 with the 128th registered name.
    return kMaxShaderKeywords - 1;
}

const char* ShaderKeyword::GetName(int index)
{
    InitBuiltinKeywords();
    // The map is ordered by name, so finding an index takes a scan.
    for (const auto& entry : *s_Keywords)
    {
        if (entry.second == index)
            return entry.first;
    }
    return "";
}

void ShaderKeywordSet::FromString(const char* text, ShaderKeywordSet& out)
{
    out.Reset();
    // A scratch copy: the caller's text stays as it is.
    std::string scratch = text != nullptr ? text : "";
    size_t start = 0;
    while (start < scratch.size())
    {
        size_t end = scratch.find(' ', start);
        if (end == std::string::npos)
            end = scratch.size();
        // Two spaces in a row, or one at the start, give an empty piece, which must not become a
        // keyword.
        if (end > start)
            out.Enable(ShaderKeyword::Create(scratch.substr(start, end - start).c_str()));
        start = end + 1;
    }
}

void ShaderKeywordSet::ToNames(const ShaderKeywordSet& set, std::vector<std::string>& out)
{
    out.clear();
    int bits = 0;
    for (uint32_t word : set.words)
        bits += std::popcount(word);
    out.reserve(size_t(bits));
    for (int index = 0; index < kMaxShaderKeywords; ++index)
    {
        if (set.IsEnabled(index))
            out.push_back(ShaderKeyword::GetName(index));
    }
    std::sort(out.begin(), out.end());
}

void ShaderKeywordSet::ToString(const ShaderKeywordSet& set, std::string& out)
{
    std::vector<std::string> names;
    ToNames(set, names);
    JoinWithSpaces(names, out);
}

void JoinWithSpaces(const std::vector<std::string>& names, std::string& out)
{
    out.clear();
    for (const std::string& name : names)
    {
        if (!out.empty())
            out += ' ';
        out += name;
    }
}

void JoinSortedWithSpaces(const std::vector<std::string>& names, std::string& out)
{
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    JoinWithSpaces(sorted, out);
}

ShaderKeywordScope::ShaderKeywordScope(ShaderKeywordState& state, const ShaderKeywordSet& material)
    : m_State(state), m_Saved(state.keywords)
{
    // Words at or past wordCount keep the state's own bits.
    for (int i = 0; i < state.wordCount && i < kShaderKeywordWords; ++i)
        state.keywords.words[i] = m_Saved.words[i] | material.words[i];
}

ShaderKeywordScope::~ShaderKeywordScope()
{
    // The whole set is restored, so nested scopes on one state must end in reverse order.
    m_State.keywords = m_Saved;
}
