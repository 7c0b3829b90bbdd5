/*
 * Turns shader property names into 32-bit ids and back. Init looks a name up in one lazily created
 * registry and, on first sight, copies it and assigns either a tagged built-in id or the next
 * sequential one. GetName reverses this by checking the tag bits first, then indexing the built-in
 * tables or the registry's array. Cleanup frees the registry, after which ordinary ids already
 * handed out no longer resolve.
 */
#include "Runtime/GraphicsDevice/FastPropertyName.h"

#include "Runtime/GraphicsDevice/BuiltinShaderParams.h"
#include "Runtime/PlatformServices/Crc32.h"

#include <cassert>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
// The map's keys are pointers, so without this the order would follow addresses and not the text.
struct PropertyNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

struct PropertyNameRegistry
{
    // Keys are the registry's own copies; the id-to-name array and the hashed index point at the
    // same copies. Interning asks the hashed index; the search by hash walks in strcmp order.
    std::map<const char*, int32_t, PropertyNameLess> ids;
    std::unordered_map<std::string_view, int32_t> lookup;
    // Holds ordinary names only, indexed by id, so its size stays equal to nextID.
    std::vector<const char*> names;
    int32_t nextID = 0;
};

PropertyNameRegistry* s_PropertyNames = nullptr;

PropertyNameRegistry& PropertyNames()
{
    if (s_PropertyNames == nullptr)
    {
        // Init queries the built-in tables for each new name, and those lookups must exist first.
        BuiltinParamLookups::Create();
        s_PropertyNames = new PropertyNameRegistry;
        s_PropertyNames->names.reserve(1);
    }
    return *s_PropertyNames;
}

constexpr const char* kNoninitName = "<noninit>";
} // namespace

void FastPropertyName::InitializeRegistry()
{
    PropertyNames();
}

void FastPropertyName::Init(const char* name)
{
    assert(name != nullptr);
    PropertyNameRegistry& registry = PropertyNames();
    const auto found = registry.lookup.find(std::string_view(name));
    if (found != registry.lookup.end())
    {
        index = found->second;
        return;
    }
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    int builtin = 0;
    // The first table that knows the name wins. Vector index 68 becomes 0x40000044; matrix and
    // texture ids have the top bit set and are negative as int32_t.
    if (FindBuiltinVectorParam(copy, &builtin))
        index = int32_t(kFastPropertyBuiltinVectorTag | uint32_t(builtin));
    else if (FindBuiltinMatrixParam(copy, &builtin))
        index = int32_t(kFastPropertyBuiltinMatrixTag | uint32_t(builtin));
    else if (FindBuiltinTexParam(copy, &builtin))
        index = int32_t(kFastPropertyBuiltinTextureTag | uint32_t(builtin));
    else
    {
        index = registry.nextID++;
        registry.names.push_back(copy);
    }
    // Built-in names and aliases are recorded too, so several names may share one id. Cleanup
    // frees the copies through this map, so each copy has to be entered here.
    registry.ids.emplace(copy, index);
    registry.lookup.emplace(std::string_view(copy, length), index);
}

const char* FastPropertyName::GetName(int32_t id)
{
    // Tested before decoding, since -1 also carries the texture tag bits.
    if (id == -1)
        return kNoninitName;
    const uint32_t tag = uint32_t(id) & kFastPropertyTagMask;
    const int builtin = int(uint32_t(id) & kFastPropertyIndexMask);
    // An index past its table is an id never handed out, not a slot to read.
    switch (tag)
    {
    case kFastPropertyBuiltinMatrixTag:
        return builtin < kShaderMatCount ? BuiltinShaderMatrixParamName(builtin) : kNoninitName;
    case kFastPropertyBuiltinTextureTag:
        return builtin < kShaderTexEnvCount ? BuiltinShaderTexParamName(builtin) : kNoninitName;
    case kFastPropertyBuiltinVectorTag:
        return builtin < kShaderVecCount ? BuiltinShaderParamName(builtin) : kNoninitName;
    default:
        break;
    }
    if (s_PropertyNames == nullptr || size_t(id) >= s_PropertyNames->names.size())
        return kNoninitName;
    return s_PropertyNames->names[size_t(id)];
}

uint32_t FastPropertyName::NameHash(const char* name)
{
    return Crc32Compute(name, std::strlen(name)) & 0x0fffffffu;
}

int32_t FastPropertyName::FindByNameHash(uint32_t hash)
{
    int32_t result = -1;
    if (s_PropertyNames == nullptr)
        return result;
    // Walks and rehashes each interned name, so the cost grows with the registry. There is no
    // early exit: a later match replaces an earlier one. A built-in name that was never interned
    // is not found.
    for (const auto& [name, id] : s_PropertyNames->ids)
    {
        if (NameHash(name) == hash)
            result = id;
    }
    return result;
}

void FastPropertyName::Cleanup()
{
    if (s_PropertyNames != nullptr)
    {
        // The keys dangle after this loop, so nothing may search the containers before they are
        // deleted.
        for (const auto& entry : s_PropertyNames->ids)
            delete[] entry.first;
        delete s_PropertyNames;
        s_PropertyNames = nullptr;
    }
    BuiltinParamLookups::Destroy();
}
