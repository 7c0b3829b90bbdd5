#include "Runtime/SceneLighting/SpeedTreeWindAsset.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Crc32.h"

#include <bit>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(SpeedTreeWindAsset)

namespace
{
void InitializeSpeedTreeWindAssetClass() {}
void CleanupSpeedTreeWindAssetClass() {}

// The object model cannot see this class: this module provides the class table's line 228.
const bool s_SpeedTreeWindAssetProvided = []
{
    ProvideEngineClassRegistration(ClassRegistration{SpeedTreeWindAsset::kClassID, &SpeedTreeWindAsset::RegisterClass,
                                                     &InitializeSpeedTreeWindAssetClass, nullptr,
                                                     &CleanupSpeedTreeWindAssetClass});
    return true;
}();
} // namespace

SpeedTreeWindAsset::SpeedTreeWindAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

SpeedTreeWindAsset::~SpeedTreeWindAsset() = default;

template <class TransferFunction> void SpeedTreeWindAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Wind, "m_Wind");
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
    {
        // Data without the parameters leaves them, and so the hash, as they were.
        if (transfer.DidReadLastField())
            m_WindHashStale = true;
    }
    else if constexpr (std::is_same_v<TransferFunction, StreamReadTransfer> ||
                       std::is_same_v<TransferFunction, StreamReadSwappedTransfer>)
        m_WindHashStale = true;
}

ORVEX_IMPLEMENT_TRANSFER(SpeedTreeWindAsset)

uint32_t SpeedTreeWindAsset::GetWindHash()
{
    if (m_WindHashStale)
    {
        // The stored block in memory order: floats as their little-endian bytes on this target.
        static_assert(std::endian::native == std::endian::little, "the hash reads floats as little-endian bytes");
        m_WindHash = Crc32End(Crc32Update(Crc32Begin(), &m_Wind.m_Settings, sizeof(m_Wind.m_Settings)));
        m_WindHashStale = false;
    }
    return m_WindHash;
}

SpeedTreeWindSettings& SpeedTreeWindAsset::EditSettings()
{
    m_WindHashStale = true;
    return m_Wind.m_Settings;
}
