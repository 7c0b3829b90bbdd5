/*
 * Registers the billboard class with the engine during static initialisation and serialises its
 * fields through one templated Transfer.
 */
#include "Runtime/MeshRendering/BillboardAsset.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

ORVEX_IMPLEMENT_OBJECT_CLASS(BillboardAsset)

namespace
{
// The value itself carries no information: initialising it is what performs the registration.
const bool s_BillboardAssetProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{BillboardAsset::kClassID, &BillboardAsset::RegisterClass,
                                                     nullptr, nullptr, nullptr});
    return true;
}();
} // namespace

BillboardAsset::BillboardAsset(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), imageTexCoords(label), rotated(label), vertices(label), indices(label)
{
}

BillboardAsset::~BillboardAsset() = default;

template <class TransferFunction> void BillboardAsset::Transfer(TransferFunction& transfer)
{
    // Base fields go first, and every transfer function follows this one order.
    Super::Transfer(transfer);
    transfer.Transfer(width, "width");
    transfer.Transfer(bottom, "bottom");
    transfer.Transfer(height, "height");
    transfer.Transfer(imageTexCoords, "imageTexCoords");
    transfer.Transfer(rotated, "rotated");
    // Elements here are single bytes, so a count such as 3 could leave the next array starting off
    // alignment without this step; the 16-bit indices have the same need.
    transfer.Align();
    transfer.Transfer(vertices, "vertices");
    transfer.Align();
    transfer.Transfer(indices, "indices");
    transfer.Align();
    transfer.Transfer(material, "material");
}

ORVEX_IMPLEMENT_TRANSFER(BillboardAsset)
