#pragma once
// The network state packer: the scripting bridge's reader and writer of synchronised state over a
// networking-kit bit stream. With a base (the previous state's bytes) every value costs one flag
// bit when it did not change and is followed by its full form when it did; the new-state buffer
// receives, value by value, what the receiver holds afterwards, so both ends keep the same base.
// It is written at `writePosition`: a caller may size it ahead (saving a resize for each value) and
// then trims it to `writePosition`; an empty buffer grows to exactly what was written.
// Floats are unchanged within their maximum delta. Base slots: 4 bytes for a float or int32, 1 for
// an 8-bit value or bool, 12 for a view ID; a slot beyond the base's end reads as zero.

#include "Runtime/Mono/NetworkViewID.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace NetKit
{
class BitStream;
}
struct Quaternionf;
struct Vector3f;

struct NetworkStatePacker
{
    NetKit::BitStream* stream = nullptr;
    int32_t readPosition = 0;
    const uint8_t* base = nullptr;
    int32_t baseSize = 0;
    std::vector<uint8_t>* newState = nullptr;
    int32_t writePosition = 0;
    bool changed = false;
    bool reading = false;
    bool noError = true;

    bool IsReading() const { return reading; }
    bool HasChanged() const { return changed; }
    bool Succeeded() const { return noError; }
};

// A plain stream: no base, no new-state buffer.
void NetworkStatePackerInitRead(NetworkStatePacker& packer, NetKit::BitStream& stream, bool reading);
// A state message: with a base (null for none) and a new-state buffer (null without delta
// compression); changed false, no error.
void NetworkViewMessageInit(NetworkStatePacker& packer, NetKit::BitStream& stream, std::vector<uint8_t>* newState,
                            const uint8_t* base, int32_t baseSize, bool reading);

void NetworkSerializeFloat(NetworkStatePacker& packer, float& value, float maxDelta);
void NetworkSerializeInt(NetworkStatePacker& packer, int32_t& value);
void NetworkSerializeChar(NetworkStatePacker& packer, uint8_t& value);
void NetworkSerializeBool(NetworkStatePacker& packer, bool& value);
// False when writing an ID that has no compact form: the packer's no-error flag is cleared.
void NetworkSerializeViewID(NetworkStatePacker& packer, NetworkViewID& value);
void NetworkSerializeVector3(NetworkStatePacker& packer, Vector3f& value, float maxDelta);
void NetworkSerializeQuaternion(NetworkStatePacker& packer, Quaternionf& value, float maxDelta);

// The scripting layer calls the hook with each remote-callable method name it finds.
using RpcRegistrationHook = void (*)(const char* name);
void SetRpcRegistrationHook(RpcRegistrationHook hook);
RpcRegistrationHook GetRpcRegistrationHook();
// Hands a name to the hook, when one is installed.
void RegisterRpcName(const char* name);
