#pragma once
// How the legacy networking's records meet the transfer backends: the GUID as "data[0]".."data[3]"
// and the view ID as "m_ID" and "m_Type". Only this target's .cpp files include it.

#include "Runtime/Mono/NetworkViewID.h"
#include "Runtime/PlatformServices/GUID.h"
#include "Runtime/PlayerAndLoading/Serialize/SerializeTraits.h"

template <> struct SerializeTraits<GUID> : SerializeTraitsBase<GUID>
{
    static constexpr size_t kMinStreamSize = 16;
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const GUID* = nullptr) { return "GUID"; }
    template <class TransferFunction> static void Transfer(GUID& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.data[0], "data[0]");
        transfer.Transfer(data.data[1], "data[1]");
        transfer.Transfer(data.data[2], "data[2]");
        transfer.Transfer(data.data[3], "data[3]");
    }
};

template <> struct SerializeTraits<NetworkViewID> : SerializeTraitsBase<NetworkViewID>
{
    static constexpr size_t kMinStreamSize = 8;
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const NetworkViewID* = nullptr) { return "NetworkViewID"; }
    template <class TransferFunction> static void Transfer(NetworkViewID& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.id, "m_ID");
        transfer.Transfer(data.type, "m_Type");
    }
};
