// OrvexEngine.BitStream: the stream's packer is the network view's, lent for one
// OnSerializeNetworkView call.

#include "ScriptApi/BitStreamInternalCalls.h"

#include "Runtime/Mono/NetworkStatePacker.h"
#include "Runtime/Mono/NetworkViewID.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "ScriptApi/NetworkClasses.h"

#include <cstring>

namespace
{
// A null stream and a stream whose m_Ptr is null end in the same exception. The reference is
// borrowed, so the natives below fetch it anew on each call and must not store it.
NetworkStatePacker& PackerOf(ScriptingObjectPtr self)
{
    void* packer = self != nullptr ? static_cast<OrvexEngine::BitStream*>(self)->m_Ptr : nullptr;
    if (packer == nullptr)
        RaiseNullReferenceExceptionFormat("The BitStream is only valid inside OnSerializeNetworkView");
    return *static_cast<NetworkStatePacker*>(packer);
}
} // namespace

bool BitStream_get_isReading(ScriptingObjectPtr self)
{
    return PackerOf(self).IsReading();
}

bool BitStream_get_isWriting(ScriptingObjectPtr self)
{
    // The packer has a single direction, so exactly one of the two queries is true for a valid
    // stream.
    return !PackerOf(self).IsReading();
}

void BitStream_Serializeb(ScriptingObjectPtr self, bool& value)
{
    // The value is passed by reference because one call serves both directions: it is the source
    // when writing and the destination when reading.
    NetworkSerializeBool(PackerOf(self), value);
}

void BitStream_Serializec(ScriptingObjectPtr self, char16_t& value)
{
    // Only the low 8 bits of the UTF-16 unit travel: 0x0041 stays 0x0041, but 0x20AC becomes
    // 0x00AC.
    uint8_t byte = uint8_t(value & 0xFF);
    NetworkSerializeChar(PackerOf(self), byte);
    // Done in both directions, so a writer's own variable is narrowed too and ends up equal to
    // what was sent.
    value = char16_t(byte);
}

void BitStream_Serializei(ScriptingObjectPtr self, int32_t& value)
{
    NetworkSerializeInt(PackerOf(self), value);
}

void BitStream_Serializef(ScriptingObjectPtr self, float& value, float maxDelta)
{
    NetworkSerializeFloat(PackerOf(self), value, maxDelta);
}

void BitStream_Serializev(ScriptingObjectPtr self, float* value, float maxDelta)
{
    NetworkStatePacker& packer = PackerOf(self);
    // The caller must supply three floats in x, y, z order. They are copied into a vector for the
    // serializer, and the write-back below is what makes a read visible to the script.
    Vector3f vector(value[0], value[1], value[2]);
    NetworkSerializeVector3(packer, vector, maxDelta);
    value[0] = vector.x;
    value[1] = vector.y;
    value[2] = vector.z;
}

void BitStream_Serializeq(ScriptingObjectPtr self, float* value, float maxDelta)
{
    NetworkStatePacker& packer = PackerOf(self);
    // Needs four floats with w last; the write-back keeps the same order.
    Quaternionf rotation(value[0], value[1], value[2], value[3]);
    NetworkSerializeQuaternion(packer, rotation, maxDelta);
    value[0] = rotation.x;
    value[1] = rotation.y;
    value[2] = rotation.z;
    value[3] = rotation.w;
}

void BitStream_Serializen(ScriptingObjectPtr self, uint32_t* value)
{
    NetworkStatePacker& packer = PackerOf(self);
    // The braces fill the members in declaration order, while the write-back goes by name.
    // Reordering the members of NetworkViewID would therefore mix up the words going in but not
    // those coming out.
    NetworkViewID id{value[0], value[1], value[2]};
    NetworkSerializeViewID(packer, id);
    value[0] = id.levelPrefix;
    value[1] = id.id;
    value[2] = id.type;
}

// The keys carry no parameter lists, so the overloads are told apart by the last letter of the
// name, and each letter has to stay paired with the native for its value type.
void RegisterBitStreamInternalCalls()
{
    AddInternalCall("OrvexEngine.BitStream::get_isReading", &BitStream_get_isReading);
    AddInternalCall("OrvexEngine.BitStream::get_isWriting", &BitStream_get_isWriting);
    AddInternalCall("OrvexEngine.BitStream::Serializeb", &BitStream_Serializeb);
    AddInternalCall("OrvexEngine.BitStream::Serializec", &BitStream_Serializec);
    AddInternalCall("OrvexEngine.BitStream::Serializei", &BitStream_Serializei);
    AddInternalCall("OrvexEngine.BitStream::Serializef", &BitStream_Serializef);
    AddInternalCall("OrvexEngine.BitStream::Serializev", &BitStream_Serializev);
    AddInternalCall("OrvexEngine.BitStream::Serializeq", &BitStream_Serializeq);
    AddInternalCall("OrvexEngine.BitStream::Serializen", &BitStream_Serializen);
}
