/*
 * Interns tag texts in one function-local map ordered without regard to case, the map's size
 * before an insert serving as the next id.
 */
#include "Runtime/ShadersAndMaterials/ShaderTagNames.h"

#include "Runtime/PlatformServices/StringUtility.h"

#include <map>
#include <string>

namespace
{
struct TagNameLess
{
    bool operator()(const std::string& a, const std::string& b) const { return StrICmp(a.c_str(), b.c_str()) < 0; }
};

using TagTable = std::map<std::string, int, TagNameLess>;

TagTable& Tags()
{
    static TagTable table;
    return table;
}

} // namespace

namespace ShaderLab
{
int InternTagName(const char* text)
{
    TagTable& tags = Tags();
    const int next = int(tags.size());
    // emplace leaves an existing entry alone: with two names stored, a repeat answers its old id
    // and 2 stays free. Null shares the empty string's id.
    return tags.emplace(text ? text : "", next).first->second;
}

const char* GetTagName(int id)
{
    // Names are asked for in messages only: a walk is enough.
    for (const auto& entry : Tags())
        if (entry.second == id)
            return entry.first.c_str();
    return "<unknown tag>";
}

void CleanupTagNames()
{
    Tags().clear();
}

} // namespace ShaderLab
