#include "Runtime/PlayerAndLoading/Serialize/StreamedResource.h"

#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

template <class TransferFunction> void StreamedResource::Transfer(TransferFunction& transfer)
{
    // The string transfer aligns after its characters.
    transfer.Transfer(m_Source, "m_Source");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Size, "m_Size");
}

INSTANTIATE_TEMPLATE_TRANSFER(StreamedResource)
