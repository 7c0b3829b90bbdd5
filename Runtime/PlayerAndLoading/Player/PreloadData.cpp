/*
 * Registers the class with the engine's class table while the program's static initialisers run,
 * and supplies its serialisation and its checked cast.
 */
#include "Runtime/PlayerAndLoading/Player/PreloadData.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"

#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(PreloadData)

namespace
{
// The object model cannot see this class: this module provides the class table's line 150.
const bool s_PreloadDataProvided = [] {
    ProvideEngineClassRegistration(ORVEX_CLASS_REGISTRATION(PreloadData));
    return true;
}();
} // namespace

PreloadData::PreloadData(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

PreloadData::~PreloadData() = default;

PreloadData* PreloadData::Cast(Object* object)
{
    return dynamic_cast<PreloadData*>(object);
}

// One template body serves each transfer type, so a field added here reaches them all unless it is
// excluded. The base class goes first, then the asset references; RemapPPtrTransfer visits those
// but has the name list compiled out.
template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    // Bundle names hold no references.
    if constexpr (!std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        transfer.Transfer(m_Dependencies, "m_Dependencies");
}

ORVEX_IMPLEMENT_TRANSFER(PreloadData)
