#pragma once
// SubstanceArchive (class ID 184): one procedural package's bytes, and at run time the state of
// the packing pass and the linked binaries that run-time copies of its materials share. Its class
// callbacks create and destroy the procedural-material system.

#include "Runtime/ObjectModel/NamedObject.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class SubstanceArchive : public NamedObject
{
    ORVEX_OBJECT_CLASS(SubstanceArchive, NamedObject, 184, false)
    ORVEX_DECLARE_TRANSFER
public:
    SubstanceArchive(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SubstanceArchive() override;

    // Class callbacks: the second-pass initialisation creates the system, the clean-up destroys it.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    const uint8_t* GetPackageData() const { return m_PackageData.data(); }
    size_t GetPackageSize() const { return m_PackageData.size(); }
    void SetPackageData(const std::vector<uint8_t>& bytes) { m_PackageData = bytes; }

    // Stores a copy under the prototype name; false (with a warning) when one is there or no
    // memory could be had.
    bool SaveLinkedData(const std::string& prototypeName, const void* data, size_t size);
    bool HasLinkedData(const std::string& prototypeName) const;
    const uint8_t* GetLinkedData(const std::string& prototypeName) const;
    // The stored block's size (the store keeps it, so a handle on it gets its real size).
    size_t GetLinkedDataSize(const std::string& prototypeName) const;
    // Drops the archive's materials from the system, then frees every stored block.
    void ReleaseLinkedData();

    // The packing pass's bookkeeping (PackSubstances).
    bool pushedToLinker = false;
    std::set<std::string> pushedPrototypes;

private:
    struct LinkedBlock
    {
        uint8_t* data = nullptr;
        size_t size = 0;
    };
    std::vector<uint8_t> m_PackageData;
    std::map<std::string, LinkedBlock> m_LinkedData;
};
