/*
 * Gives scripts the network value types and the BitStream class that sends or receives values
 * through one set of Serialize overloads. Each overload passes the stream object and a reference
 * or address of the value to an internal call, so the same script line can serve both directions,
 * with get_isReading and get_isWriting telling which is in force. The structs must keep the layout
 * of the engine's own records, which the assertions check in part at compile time. The
 * RegisterManagedClass functions then describe fields and methods to the managed runtime.
 */
#include "ScriptApi/NetworkClasses.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/LegacyNetworking/NetworkView.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cstddef>

// The network view passes its own records to scripts as they are.
static_assert(sizeof(OrvexEngine::NetworkViewID) == sizeof(::NetworkViewID));
// Equal size alone would not reveal two fields that had changed places, so the offsets of the
// sender and the view ID are compared as well. A new field has to be added to both records at the
// same position.
static_assert(sizeof(OrvexEngine::NetworkMessageInfo) == sizeof(::NetworkMessageInfo));
static_assert(offsetof(OrvexEngine::NetworkMessageInfo, m_Sender) == offsetof(::NetworkMessageInfo, sender));
static_assert(offsetof(OrvexEngine::NetworkMessageInfo, m_ViewID) == offsetof(::NetworkMessageInfo, viewID));

namespace OrvexEngine
{
namespace
{
// Used by the float, Vector3 and Quaternion overloads that take no maxDelta, so all three share
// one default.
constexpr float kDefaultMaxDelta = 0.00001f;

InternalCallSlot<bool(ScriptingObjectPtr)> s_IsReading{"OrvexEngine.BitStream::get_isReading()"};
InternalCallSlot<bool(ScriptingObjectPtr)> s_IsWriting{"OrvexEngine.BitStream::get_isWriting()"};
// The letter after Serialize separates the value types, as each has its own internal call: b for
// bool, c for char, i for int, f for float, v for Vector3, q for Quaternion and n for
// NetworkViewID.
InternalCallSlot<void(ScriptingObjectPtr, bool&)> s_Serializeb{"OrvexEngine.BitStream::Serializeb(System.Boolean&)"};
InternalCallSlot<void(ScriptingObjectPtr, char16_t&)> s_Serializec{"OrvexEngine.BitStream::Serializec(System.Char&)"};
InternalCallSlot<void(ScriptingObjectPtr, int32_t&)> s_Serializei{"OrvexEngine.BitStream::Serializei(System.Int32&)"};
InternalCallSlot<void(ScriptingObjectPtr, float&, float)> s_Serializef{
    "OrvexEngine.BitStream::Serializef(System.Single&,System.Single)"};
// The managed signature names a Vector3 reference, but the C++ side passes the address of the
// first float. The Quaternion and NetworkViewID slots below likewise pass an address of plain
// numbers for a whole struct.
InternalCallSlot<void(ScriptingObjectPtr, float*, float)> s_Serializev{
    "OrvexEngine.BitStream::Serializev(OrvexEngine.Vector3&,System.Single)"};
InternalCallSlot<void(ScriptingObjectPtr, float*, float)> s_Serializeq{
    "OrvexEngine.BitStream::Serializeq(OrvexEngine.Quaternion&,System.Single)"};
InternalCallSlot<void(ScriptingObjectPtr, uint32_t*)> s_Serializen{
    "OrvexEngine.BitStream::Serializen(OrvexEngine.NetworkViewID&)"};
} // namespace

void NetworkViewID::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<NetworkViewID>(kEngineAssemblyFileName, kEngine, "NetworkViewID", nullptr, kSealed)
        .Field("m_LevelPrefix", &NetworkViewID::m_LevelPrefix, kFieldPrivate)
        .Field("m_ID", &NetworkViewID::m_ID, kFieldPrivate)
        .Field("m_Type", &NetworkViewID::m_Type, kFieldPrivate)
        .Done();
}

void NetworkPlayer::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<NetworkPlayer>(kEngineAssemblyFileName, kEngine, "NetworkPlayer", nullptr, kSealed)
        .Field("index", &NetworkPlayer::index, kFieldPrivate)
        .Done();
}

void NetworkMessageInfo::RegisterManagedClass()
{
    using namespace Managed;
    using N = NetworkMessageInfo;
    // The fields are registered as private, and scripts read them through the three getters.
    ClassBuilder<N>(kEngineAssemblyFileName, kEngine, "NetworkMessageInfo", nullptr, kSealed)
        .Field("m_TimeStamp", &N::m_TimeStamp, kFieldPrivate)
        .Field("m_Sender", &N::m_Sender, kFieldPrivate)
        .Field("m_ViewID", &N::m_ViewID, kFieldPrivate)
        .Method<&N::get_timestamp>("get_timestamp")
        .Method<&N::get_sender>("get_sender")
        .Method<&N::get_viewID>("get_viewID")
        .Done();
}

bool BitStream::get_isReading() { return s_IsReading(this); }
bool BitStream::get_isWriting() { return s_IsWriting(this); }
void BitStream::Serialize(bool& value) { s_Serializeb(this, value); }
void BitStream::Serialize(char16_t& value) { s_Serializec(this, value); }

void BitStream::Serialize(int16_t& value)
{
    // There is no 16-bit internal call, so the value takes a detour through a 32-bit copy. The
    // copy back always runs, because on a reading stream the new value arrives in wide. Only the
    // low 16 bits are kept: -5 comes back as -5, while 70000 would become 4464.
    int32_t wide = value;
    s_Serializei(this, wide);
    value = int16_t(wide);
}

void BitStream::Serialize(int32_t& value) { s_Serializei(this, value); }
void BitStream::Serialize(float& value) { s_Serializef(this, value, kDefaultMaxDelta); }
void BitStream::Serialize(float& value, float maxDelta) { s_Serializef(this, value, maxDelta); }
// Only the address of x is passed, so the remaining components must follow it directly in memory.
// The Quaternion overloads depend on the same layout.
void BitStream::Serialize(Vector3& value) { s_Serializev(this, &value.x, kDefaultMaxDelta); }
void BitStream::Serialize(Vector3& value, float maxDelta) { s_Serializev(this, &value.x, maxDelta); }
void BitStream::Serialize(Quaternion& value) { s_Serializeq(this, &value.x, kDefaultMaxDelta); }
void BitStream::Serialize(Quaternion& value, float maxDelta) { s_Serializeq(this, &value.x, maxDelta); }

void BitStream::Serialize(NetworkViewID& value)
{
    // The address of m_LevelPrefix stands for the whole ID, so it must remain the first field,
    // with the others after it in the engine's order. The size assertion near the top would not
    // notice a reordering.
    s_Serializen(this, reinterpret_cast<uint32_t*>(&value.m_LevelPrefix));
}

void BitStream::RegisterManagedClass()
{
    using namespace Managed;
    using B = BitStream;
    // All eleven Serialize overloads share one managed name and differ only in their parameters,
    // so each cast is needed to select one. An overload added to the class is not visible to the
    // managed runtime until it has a line here. The methods above hand over the stream object
    // itself and do not read m_Ptr.
    ClassBuilder<B>(kEngineAssemblyFileName, kEngine, "BitStream", nullptr, kSealed)
        .Field("m_Ptr", &B::m_Ptr, kFieldPrivate)
        .Method<&B::get_isReading>("get_isReading")
        .Method<&B::get_isWriting>("get_isWriting")
        .Method<static_cast<void (B::*)(bool&)>(&B::Serialize)>("Serialize")
        .Method<static_cast<void (B::*)(char16_t&)>(&B::Serialize)>("Serialize")
        .Method<static_cast<void (B::*)(int16_t&)>(&B::Serialize)>("Serialize")
        .Method<static_cast<void (B::*)(int32_t&)>(&B::Serialize)>("Serialize")
        .Method<static_cast<void (B::*)(float&)>(&B::Serialize)>("Serialize")
        .Method<static_cast<void (B::*)(float&, float)>(&B::Serialize)>("Serialize")
        .Method<static_cast<void (B::*)(Vector3&)>(&B::Serialize)>("Serialize")
        .Method<static_cast<void (B::*)(Vector3&, float)>(&B::Serialize)>("Serialize")
        .Method<static_cast<void (B::*)(Quaternion&)>(&B::Serialize)>("Serialize")
        .Method<static_cast<void (B::*)(Quaternion&, float)>(&B::Serialize)>("Serialize")
        .Method<static_cast<void (B::*)(NetworkViewID&)>(&B::Serialize)>("Serialize")
        .Done();
}
} // namespace OrvexEngine
