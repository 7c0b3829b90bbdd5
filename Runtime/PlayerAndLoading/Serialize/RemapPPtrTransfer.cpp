/*
 * Keeps the stack of meta flags in force and passes each reference with them to the functor.
 */
#include "Runtime/PlayerAndLoading/Serialize/RemapPPtrTransfer.h"

#include <cassert>

RemapPPtrTransfer::RemapPPtrTransfer(UInt32 flags, bool readPPtrs)
    : m_Flags(flags), m_MetaFlagStack(kMemTempAlloc), m_ReadPPtrs(readPPtrs)
{
    m_MetaFlagStack.reserve(4);
    // This bottom entry stays, so the first PushMetaFlag has a back() to combine with.
    m_MetaFlagStack.push_back(0);
}

RemapPPtrTransfer::~RemapPPtrTransfer() = default;

void RemapPPtrTransfer::PushMetaFlag(UInt32 flags)
{
    m_MetaFlagStack.push_back(flags | m_MetaFlagStack.back());
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}

void RemapPPtrTransfer::PopMetaFlag()
{
    assert(m_MetaFlagStack.size() > 1);
    m_MetaFlagStack.pop_back();
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}

void RemapPPtrTransfer::TransferPPtr(SInt32& instanceID)
{
    assert(m_Functor != nullptr);
    const SInt32 remapped = m_Functor->RemapInstanceID(instanceID, TransferMetaFlags(m_CurrentMetaFlags));
    // Without write-back the functor still sees the ID, but its answer is dropped.
    if (m_ReadPPtrs)
        instanceID = remapped;
}
