/*
 * Keeps an object's name and moves it through each kind of transfer. Transfer picks its branch at
 * compile time: both stream readers replace the name unconditionally, the safe reader replaces it
 * only if the field was read, reference remapping skips it, and the remaining transfers are given
 * a temporary copy.
 */
#include "Runtime/ObjectModel/NamedObject.h"

#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"

#include <cstring>
#include <string>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(NamedObject)

NamedObject::NamedObject(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

NamedObject::~NamedObject() = default;

void NamedObject::SetName(const char* name)
{
    // strcmp needs a real pointer, so null is replaced before the comparison below.
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.Create(name, GetMemoryLabel());
}

template <class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    constexpr TransferMetaFlags kNameFlags = TransferMetaFlags(1);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return; // a name holds no references
    else if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        std::string name;
        transfer.Transfer(name, "m_Name", kNameFlags);
        // If the field was not read, the temporary is still blank; storing it would wipe the name
        // the object already has.
        if (transfer.DidReadLastField())
            m_Name.Create(name.c_str(), kMemString);
    }
    else if constexpr (std::is_same_v<TransferFunction, StreamReadTransfer> ||
                       std::is_same_v<TransferFunction, StreamReadSwappedTransfer>)
    {
        std::string name;
        transfer.Transfer(name, "m_Name", kNameFlags);
        m_Name.Create(name.c_str(), kMemString);
    }
    else
    {
        std::string name = m_Name.c_str();
        transfer.Transfer(name, "m_Name", kNameFlags);
    }
}

ORVEX_IMPLEMENT_TRANSFER(NamedObject)
