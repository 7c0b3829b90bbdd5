#pragma once
// A 128-bit unique identifier: four 32-bit words. Its text form (the download cache names its
// temporary folders with it) gives, for every byte in memory order, the low nibble and then the
// high nibble.

#include <cstdint>
#include <string>

struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    GUID() = default;
    GUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }
    bool operator<(const GUID& other) const
    {
        for (int i = 0; i < 4; ++i)
            if (data[i] != other.data[i])
                return data[i] < other.data[i];
        return false;
    }
};

static_assert(sizeof(GUID) == 16);

// A fresh random (version 4) UUID, its 16 bytes copied into the GUID as they come.
void GenerateGUID(GUID& guid);

// 32 characters from "0123456789abcdef".
std::string GUIDToString(const GUID& guid);
