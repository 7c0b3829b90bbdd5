/*
 * Turns view IDs into text and into a compact bit form that is read back without a separate
 * length. WriteCompact takes the shortest form that fits, and its leading bits tell ReadCompact
 * which one follows: a first bit of 0 means 16 bits in all. The two methods must be changed
 * together, since peers depend on the same layout.
 */
#include "Runtime/Mono/NetworkViewID.h"

#include "Platform/NetworkingKit/BitStream.h"

#include <cstdio>

std::string NetworkViewID::ToString() const
{
    // The longest text, with two ten-digit numbers, is 44 characters.
    char text[128];
    if (IsSceneID())
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", id, levelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", id);
    return text;
}

bool NetworkViewID::WriteCompact(NetKit::BitStream& stream) const
{
    if (IsSceneID())
    {
        // 2 + 4 + 10 = 16 bits. Prefix 15 with ID 1023 still fits; prefix 16 or ID 1024 moves on
        // to the wide form.
        if (levelPrefix <= 15 && id < 1024)
        {
            stream.WriteBits(0b00, 2);
            stream.WriteBits(levelPrefix, 4);
            stream.WriteBits(id, 10);
            return true;
        }
        // 3 + 15 + 14 = 32 bits.
        if (levelPrefix <= 32767 && id <= 16383)
        {
            // 1, 0, 0 in stream order.
            stream.WriteBit(true);
            stream.WriteBit(false);
            stream.WriteBit(false);
            stream.WriteBits(levelPrefix, 15);
            stream.WriteBits(id, 14);
            return true;
        }
        // Scene ID 20000 ends here whatever its prefix, as 14 bits stop at 16383.
        return false;
    }
    // Allocated IDs need no prefix, which leaves 14 bits here and 29 in the wide form. A prefix
    // set on one is not sent and reads back as zero.
    if (id <= 16383)
    {
        stream.WriteBit(false);
        stream.WriteBit(true);
        stream.WriteBits(id, 14);
        return true;
    }
    if (id <= 536870911u)
    {
        stream.WriteBit(true);
        stream.WriteBit(false);
        stream.WriteBit(true);
        stream.WriteBits(id, 29);
        return true;
    }
    return false;
}

bool NetworkViewID::ReadCompact(NetKit::BitStream& stream)
{
    *this = NetworkViewID{};
    // No form is shorter than 16 bits, so the reads of the short form need no checks of their own.
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    bool wide = false;
    stream.ReadBit(wide);
    if (!wide)
    {
        bool allocated = false;
        stream.ReadBit(allocated);
        uint64_t prefix = 0, number = 0;
        if (allocated)
            stream.ReadBits(number, 14);
        else
        {
            stream.ReadBits(prefix, 4);
            stream.ReadBits(number, 10);
        }
        *this = NetworkViewID{uint32_t(prefix), uint32_t(number), allocated ? 0u : 1u};
        return true;
    }
    bool sixtyFour = false;
    stream.ReadBit(sixtyFour);
    // The bits left after the two already read, for forms of 64 and 32 bits in all. WriteCompact
    // never produces the 64-bit one.
    const size_t rest = sixtyFour ? 62 : 30;
    if (stream.GetNumberOfUnreadBits() < rest)
        return false;
    bool allocated = false;
    stream.ReadBit(allocated);
    uint64_t prefix = 0, number = 0;
    // The allocated bit is already taken, so 61 remain to skip. The stream ends up behind the ID,
    // whose number and prefix stay zero.
    if (sixtyFour)
        stream.IgnoreBits(rest - 1);
    else if (allocated)
        stream.ReadBits(number, 29);
    else
    {
        stream.ReadBits(prefix, 15);
        stream.ReadBits(number, 14);
    }
    *this = NetworkViewID{uint32_t(prefix), uint32_t(number), allocated ? 0u : 1u};
    return true;
}
