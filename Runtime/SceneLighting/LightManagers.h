#pragma once
// The halo and lens-flare managers as lights see them. The managers belong to the camera layer,
// above lighting, which installs them when it builds them; until then the getters answer null, and
// a light treats a null manager as one that refuses every handle. Main thread only.

#include "Runtime/PlatformServices/Math/Color.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>

struct Vector3f;
class Flare;

template <> struct PPtrClassName<Flare>
{
    static const char* Get() { return "Flare"; }
};

class IHaloManager
{
public:
    virtual ~IHaloManager() = default;
    // A new halo entry; 0 when refused.
    virtual int AddHalo() = 0;
    virtual void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, uint32_t layerMask) = 0;
    virtual void RemoveHalo(int handle) = 0;
};

class IFlareManager
{
public:
    virtual ~IFlareManager() = default;
    // A new flare entry, reusing a free one first; -1 when refused.
    virtual int AddFlare() = 0;
    // `positionOrDirection` is a world position, or a direction when `directional` is set.
    virtual void UpdateFlare(int handle, PPtr<Flare> flare, const Vector3f& positionOrDirection, bool directional,
                             float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask,
                             uint32_t ignoreLayerMask) = 0;
    // Frees the entry for reuse.
    virtual void DeleteFlare(int handle) = 0;
};

// Null until installed.
IHaloManager* GetHaloManagerInterface();
IFlareManager* GetFlareManagerInterface();
// Installs a manager (null removes it); the caller keeps ownership.
void SetHaloManagerInterface(IHaloManager* manager);
void SetFlareManagerInterface(IFlareManager* manager);
