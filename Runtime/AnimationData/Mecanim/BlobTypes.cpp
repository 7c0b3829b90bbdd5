#include "Runtime/AnimationData/Mecanim/BlobTypes.h"

#include "Runtime/PlayerAndLoading/Serialize/TransferBackends.h"

namespace mecanim
{
template <class TransferFunction> void float4::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
}

template <class TransferFunction> void xform::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(t, "t");
    transfer.Transfer(q, "q");
    transfer.Transfer(s, "s");
}

INSTANTIATE_TEMPLATE_TRANSFER(float4)
INSTANTIATE_TEMPLATE_TRANSFER(xform)
} // namespace mecanim
