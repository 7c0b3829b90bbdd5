#pragma once
// SpeedTreeWindAsset (class ID 228): the wind parameters of one tree model. It only stores them
// and answers a content hash (CRC-32 of the stored block), so trees whose assets hold equal
// parameters share one simulation whatever the assets are called. Its own simulation state is
// never advanced.

#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/SceneLighting/SpeedTreeWind.h"

#include <cstdint>

class SpeedTreeWindAsset : public NamedObject
{
    ORVEX_OBJECT_CLASS(SpeedTreeWindAsset, NamedObject, 228, false)
    ORVEX_DECLARE_TRANSFER
public:
    SpeedTreeWindAsset(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SpeedTreeWindAsset() override;

    // Recomputed on the first call after a read changed the parameters. Main thread.
    uint32_t GetWindHash();

    const SpeedTreeWind& GetWind() const { return m_Wind; }
    // For the builder and tests: the parameters to change; the hash is recomputed on next use.
    SpeedTreeWindSettings& EditSettings();

private:
    SpeedTreeWind m_Wind;
    uint32_t m_WindHash = 0;
    bool m_WindHashStale = true;
};
