/*
 * Moves one value at a time between a bit stream and memory, with the same calls for reading and
 * writing, so both ends must make the same calls in the same order. After an init call, each value
 * takes its previous bytes from the base at `readPosition`, passes through the stream, and is
 * stored in the new state at `writePosition`. The new state of one message can be the base of the
 * next, so slot sizes and order must match. A failure does not stop the sequence: it clears
 * `noError`, and the caller checks that at the end.
 */
#include "Runtime/Mono/NetworkStatePacker.h"

#include "Platform/NetworkingKit/BitStream.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
// One hook for the whole process, kept without a lock; while it is null, registered names are
// dropped.
RpcRegistrationHook s_RpcRegistrationHook = nullptr;

// The previous value of the next slot (zeros past the base's end); the read position advances.
template <class T> T TakeBase(NetworkStatePacker& packer)
{
    // Stays zero when there is no base or the slot does not fit whole.
    T value{};
    const int32_t size = int32_t(sizeof(T));
    // Slots are packed without padding, so a 4-byte value may sit at an odd offset after a 1-byte
    // one; memcpy copes with that where a pointer cast would not.
    if (packer.base != nullptr && packer.readPosition + size <= packer.baseSize)
        std::memcpy(&value, packer.base + packer.readPosition, sizeof(T));
    // Advances even on a miss, so once a slot falls past the end, the later ones do too: with 12
    // bytes and position 10, a 4-byte slot reads zero and moves to 14.
    packer.readPosition += size;
    return value;
}

// Out of line: the append itself stays small enough to inline.
[[gnu::noinline]] void GrowNewState(std::vector<uint8_t>& state, size_t size)
{
    state.resize(size);
}

template <class T> [[gnu::always_inline]] inline void AppendNewState(NetworkStatePacker& packer, const T& value)
{
    if (packer.newState == nullptr)
        return;
    // At the write position: a caller may size the buffer ahead (then trims it to the position).
    std::vector<uint8_t>& state = *packer.newState;
    // `writePosition`, not the vector's size, is the end of the data.
    const size_t at = size_t(packer.writePosition);
    // At position 8 a 4-byte value needs 12 bytes: a 10-byte buffer grows to 12, one sized to 64
    // is left alone.
    if (at + sizeof(T) > state.size())
        GrowNewState(state, at + sizeof(T));
    std::memcpy(state.data() + at, &value, sizeof(T));
    packer.writePosition += int32_t(sizeof(T));
}

template <class T> bool ReadFull(NetworkStatePacker& packer, T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return packer.stream->ReadBit(value);
    else
        return packer.stream->Read(value);
}

template <class T> void WriteFull(NetworkStatePacker& packer, const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        packer.stream->WriteBit(value);
    else
        packer.stream->Write(value);
}

// The shared scheme of every plain value; `same` says whether a value equals its base.
template <class T, class Same> void Serialize(NetworkStatePacker& packer, T& value, Same same)
{
    // Either pointer turns on the flag bits. A new-state buffer without a base is a first message:
    // previous values are zero, so a zero value costs one bit. Reader and writer must agree on
    // this mode, as a plain stream has no flags.
    const bool hasBase = packer.base != nullptr || packer.newState != nullptr;
    if (!hasBase)
    {
        if (packer.reading)
        {
            if (!ReadFull(packer, value))
                packer.noError = false;
        }
        else
        {
            WriteFull(packer, value);
            packer.changed = true;
        }
        return;
    }
    // Taken before the direction is looked at, so the read position moves alike on both ends.
    const T previous = TakeBase<T>(packer);
    if (packer.reading)
    {
        bool flag = false;
        if (!packer.stream->ReadBit(flag))
        {
            packer.noError = false;
            // A failed read falls back to the previous value, so the caller gets something
            // defined.
            value = previous;
        }
        else if (flag)
        {
            if (!ReadFull(packer, value))
            {
                packer.noError = false;
                value = previous;
            }
        }
        else
            value = previous;
        // Runs after a failed read too; skipping it would shift every later slot of the new state.
        AppendNewState(packer, value);
        return;
    }
    if (same(value, previous))
    {
        packer.stream->WriteBit(false);
        // Stores the previous value, not the current one, because that is what the receiver keeps.
        // Small float drifts therefore add up until they are sent: with a delta of 0.1 and a base
        // of 1.0, 1.06 is skipped and the base stays 1.0, so a later 1.12 is sent.
        AppendNewState(packer, previous);
        return;
    }
    if constexpr (!std::is_same_v<T, bool> && sizeof(T) <= 4)
    {
        // The changed flag and the value in one field: the flag bit comes first either way.
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(T));
        // An 8-bit 5 becomes 1 | (5 << 1) = 11 in 9 bits; a 4-byte value takes 33, hence the
        // 64-bit field. The reader still takes the flag and the value in two reads.
        packer.stream->WriteBits(1u | (bits << 1), uint32_t(sizeof(T) * 8 + 1));
    }
    else
    {
        packer.stream->WriteBit(true);
        WriteFull(packer, value);
    }
    AppendNewState(packer, value);
    packer.changed = true;
}
} // namespace

void NetworkStatePackerInitRead(NetworkStatePacker& packer, NetKit::BitStream& stream, bool reading)
{
    NetworkViewMessageInit(packer, stream, nullptr, nullptr, 0, reading);
}

void NetworkViewMessageInit(NetworkStatePacker& packer, NetKit::BitStream& stream, std::vector<uint8_t>* newState,
                            const uint8_t* base, int32_t baseSize, bool reading)
{
    // Clears positions and flags as well, so a packer can be reused for another message. The
    // stream, base and buffer are only pointed to and must outlive its use.
    packer = NetworkStatePacker{};
    packer.stream = &stream;
    packer.base = base;
    packer.baseSize = base != nullptr ? baseSize : 0;
    packer.newState = newState;
    packer.reading = reading;
}

void NetworkSerializeFloat(NetworkStatePacker& packer, float& value, float maxDelta)
{
    // The delta matters only when writing. A NaN fails the comparison and is therefore always sent
    // in full.
    Serialize(packer, value, [maxDelta](float now, float before) { return std::fabs(now - before) <= maxDelta; });
}

void NetworkSerializeInt(NetworkStatePacker& packer, int32_t& value)
{
    Serialize(packer, value, [](int32_t now, int32_t before) { return now == before; });
}

void NetworkSerializeChar(NetworkStatePacker& packer, uint8_t& value)
{
    Serialize(packer, value, [](uint8_t now, uint8_t before) { return now == before; });
}

void NetworkSerializeBool(NetworkStatePacker& packer, bool& value)
{
    // One bit holding the value, base or not.
    const bool hasBase = packer.base != nullptr || packer.newState != nullptr;
    // The base holds a bool as a whole byte, though the stream carries one bit. A changed flag
    // would cost as much as the value, so none is sent.
    const bool previous = hasBase ? TakeBase<uint8_t>(packer) != 0 : false;
    if (packer.reading)
    {
        if (!packer.stream->ReadBit(value))
        {
            packer.noError = false;
            value = previous;
        }
    }
    else
    {
        packer.stream->WriteBit(value);
        // Without a base there is nothing to compare with, so each write counts as a change.
        if (!hasBase || value != previous)
            packer.changed = true;
    }
    if (hasBase)
        AppendNewState(packer, uint8_t(value ? 1 : 0));
}

void NetworkSerializeViewID(NetworkStatePacker& packer, NetworkViewID& value)
{
    const bool hasBase = packer.base != nullptr || packer.newState != nullptr;
    const NetworkViewID previous = hasBase ? TakeBase<NetworkViewID>(packer) : NetworkViewID{};
    if (packer.reading)
    {
        // Starts true so that a plain stream, which has no flag bit, goes straight to the compact
        // form.
        bool flag = true;
        if (hasBase && !packer.stream->ReadBit(flag))
        {
            packer.noError = false;
            flag = false;
        }
        if (!flag)
            value = previous;
        else if (!value.ReadCompact(*packer.stream))
        {
            packer.noError = false;
            // ReadCompact has already zeroed the ID when it fails, so the previous one must be put
            // back.
            value = hasBase ? previous : NetworkViewID{};
        }
    }
    else
    {
        const bool same = hasBase && value == previous;
        if (hasBase)
            packer.stream->WriteBit(!same);
        if (!same)
        {
            if (!value.WriteCompact(*packer.stream))
                packer.noError = false;
            packer.changed = true;
        }
    }
    if (hasBase)
        AppendNewState(packer, value);
}

void NetworkSerializeVector3(NetworkStatePacker& packer, Vector3f& value, float maxDelta)
{
    // Each component is a slot of its own: an unmoved vector costs 3 bits, one moved along a
    // single axis 3 + 32 = 35.
    NetworkSerializeFloat(packer, value.x, maxDelta);
    NetworkSerializeFloat(packer, value.y, maxDelta);
    NetworkSerializeFloat(packer, value.z, maxDelta);
}

void NetworkSerializeQuaternion(NetworkStatePacker& packer, Quaternionf& value, float maxDelta)
{
    // Components are compared as plain numbers, so a quaternion and its negation count as
    // different although they are the same rotation.
    NetworkSerializeFloat(packer, value.x, maxDelta);
    NetworkSerializeFloat(packer, value.y, maxDelta);
    NetworkSerializeFloat(packer, value.z, maxDelta);
    NetworkSerializeFloat(packer, value.w, maxDelta);
}

void SetRpcRegistrationHook(RpcRegistrationHook hook)
{
    s_RpcRegistrationHook = hook;
}

RpcRegistrationHook GetRpcRegistrationHook()
{
    return s_RpcRegistrationHook;
}

void RegisterRpcName(const char* name)
{
    // A null name never reaches the hook.
    if (s_RpcRegistrationHook != nullptr && name != nullptr)
        s_RpcRegistrationHook(name);
}
