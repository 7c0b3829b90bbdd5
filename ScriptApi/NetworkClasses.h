#pragma once
// The legacy-networking records scripts see, and BitStream. NetworkViewID, NetworkPlayer and
// NetworkMessageInfo are laid out as the network view hands them over. A network view hands a
// BitStream to OnSerializeNetworkView: each Serialize reads or writes one value through the view's
// state packer, by the stream's direction, so one method both packs and applies a script's state.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct NetworkViewID
{
    int32_t m_LevelPrefix;
    int32_t m_ID;
    int32_t m_Type;

    static void RegisterManagedClass();
};

struct NetworkPlayer
{
    int32_t index;

    static void RegisterManagedClass();
};

struct NetworkMessageInfo
{
    double m_TimeStamp;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;

    double get_timestamp() const { return m_TimeStamp; }
    NetworkPlayer get_sender() const { return m_Sender; }
    NetworkViewID get_viewID() const { return m_ViewID; }
    static void RegisterManagedClass();
};

struct BitStream : Managed::ObjectHeader
{
    // The view's packer while OnSerializeNetworkView runs; null before and after, when every
    // member raises.
    void* m_Ptr;

    bool get_isReading();
    bool get_isWriting();
    void Serialize(bool& value);
    // One byte on the wire: the character's low 8 bits.
    void Serialize(char16_t& value);
    // Sent as a 32-bit integer.
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    // Unchanged within maxDelta of the previous state (the one-argument form: 0.00001).
    void Serialize(float& value);
    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3& value);
    void Serialize(Vector3& value, float maxDelta);
    void Serialize(Quaternion& value);
    void Serialize(Quaternion& value, float maxDelta);
    void Serialize(NetworkViewID& value);

    static void RegisterManagedClass();
};
} // namespace OrvexEngine
