#pragma once
// Small conversions the runtime manager's files share: a kit GUID and a data hash are the same
// 16 bytes, and the current level's scene mapping.

#include "Platform/GIKit/GIKit.h"
#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

#include <cstring>

inline Hash128 GIHashFromGuid(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    std::memcpy(static_cast<void*>(&hash), &guid, sizeof(guid));
    return hash;
}

inline Geo::GeoGuid GIGuidFromHash(const Hash128& hash)
{
    Geo::GeoGuid guid;
    std::memcpy(static_cast<void*>(&guid), &hash, sizeof(guid));
    return guid;
}

inline EnlightenSceneMapping* GICurrentSceneMapping()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? &settings->GetEnlightenSceneMapping() : nullptr;
}
