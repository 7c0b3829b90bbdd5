#pragma once
// NetworkViewID: how every peer names a network view. A scene ID (type 1) is fixed when the scene
// was made and stamped with the level prefix it loaded with; an allocated ID (type 0) comes from a
// batch the server handed out. All zeros is unassigned. Its compact form takes 16 or 32 bits.
// Here, below the legacy networking, because the state packer serializes IDs too.

#include <cstdint>
#include <string>

namespace NetKit
{
class BitStream;
}

struct NetworkViewID
{
    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    uint32_t type = 0;

    static NetworkViewID Scene(uint32_t number, uint32_t prefix) { return NetworkViewID{prefix, number, 1}; }
    static NetworkViewID Allocated(uint32_t number) { return NetworkViewID{0, number, 0}; }

    bool IsUnassigned() const { return levelPrefix == 0 && id == 0 && type == 0; }
    bool IsSceneID() const { return type == 1; }
    bool operator==(const NetworkViewID& other) const
    {
        return levelPrefix == other.levelPrefix && id == other.id && type == other.type;
    }
    bool operator!=(const NetworkViewID& other) const { return !(*this == other); }

    // "SceneID: %u Level Prefix: %u" or "AllocatedID: %u".
    std::string ToString() const;
    // False, writing nothing, for an ID outside the four compact forms.
    bool WriteCompact(NetKit::BitStream& stream) const;
    // Zeroes the ID first; false when too few bits are left.
    bool ReadCompact(NetKit::BitStream& stream);
};

static_assert(sizeof(NetworkViewID) == 12, "the state buffer keeps 12 bytes per view ID");
