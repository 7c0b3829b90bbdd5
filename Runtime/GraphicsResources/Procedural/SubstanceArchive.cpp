/*
 * Holds a package's bytes and a map of linked blocks keyed by prototype name, and ties the
 * substance system's lifetime to the class callbacks. SaveLinkedData allocates the blocks, the
 * getters lend them out, and ReleaseLinkedData, also run by the destructor, frees them after the
 * system has let go of the archive.
 */
#include "Runtime/GraphicsResources/Procedural/SubstanceArchive.h"

#include "Runtime/GraphicsResources/Procedural/SubstanceSystem.h"
#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"

#include <cstring>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(SubstanceArchive)

namespace
{
const bool s_SubstanceArchiveProvided = [] {
    ProvideEngineClassRegistration(ClassRegistration{SubstanceArchive::kClassID, &SubstanceArchive::RegisterClass,
                                                     &SubstanceArchive::InitializeClass,
                                                     &SubstanceArchive::PostInitializeClass,
                                                     &SubstanceArchive::CleanupClass});
    return true;
}();
} // namespace

SubstanceArchive::SubstanceArchive(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

SubstanceArchive::~SubstanceArchive()
{
    ReleaseLinkedData();
}

void SubstanceArchive::InitializeClass() {}

void SubstanceArchive::PostInitializeClass()
{
    CreateSubstanceSystem();
}

void SubstanceArchive::CleanupClass()
{
    DestroySubstanceSystem();
}

// The first block stored under a name wins. A failed allocation adds no map entry, so
// HasLinkedData stays false and the save can be tried again.
bool SubstanceArchive::SaveLinkedData(const std::string& prototypeName, const void* data, size_t size)
{
    if (m_LinkedData.count(prototypeName) != 0)
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    auto* block = static_cast<uint8_t*>(
        MallocWithLabel(size, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (block == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    // An empty block is still recorded. The copy is skipped because memcpy must not be given a
    // null source, even for zero bytes.
    if (size != 0)
        std::memcpy(block, data, size);
    m_LinkedData[prototypeName] = LinkedBlock{block, size};
    return true;
}

bool SubstanceArchive::HasLinkedData(const std::string& prototypeName) const
{
    return m_LinkedData.count(prototypeName) != 0;
}

// The archive keeps ownership: the pointer is valid until ReleaseLinkedData, and null for an
// unknown name.
const uint8_t* SubstanceArchive::GetLinkedData(const std::string& prototypeName) const
{
    auto it = m_LinkedData.find(prototypeName);
    return it != m_LinkedData.end() ? it->second.data : nullptr;
}

size_t SubstanceArchive::GetLinkedDataSize(const std::string& prototypeName) const
{
    auto it = m_LinkedData.find(prototypeName);
    return it != m_LinkedData.end() ? it->second.size : 0;
}

void SubstanceArchive::ReleaseLinkedData()
{
    // The removal comes first so that the system has dropped the archive before its blocks are
    // freed. The system may already be destroyed, hence the null test.
    if (SubstanceSystem* system = GetSubstanceSystem(); system != nullptr)
        system->RemoveArchive(this);
    for (auto& [name, block] : m_LinkedData)
        FreeWithLabel(block.data, kMemSubstance);
    // Clearing the map keeps the destructor from freeing the blocks again after an explicit
    // release.
    m_LinkedData.clear();
}

// Only the package bytes are stored; linked blocks and packing state exist at run time only.
template <class TransferFunction> void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        return;
    else
    {
        transfer.Transfer(m_PackageData, "m_PackageData");
        transfer.Align();
    }
}

ORVEX_IMPLEMENT_TRANSFER(SubstanceArchive)
