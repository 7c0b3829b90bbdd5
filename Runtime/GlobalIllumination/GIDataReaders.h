#pragma once
// Readers of the kit's precomputed objects from a GI file stream: header (magic, version), the
// fixed part as bytes, then the blocks, of which a data-section mask keeps some in memory and
// passes over the rest by seeking. "vis" is a bare length-prefixed run of bytes. Every object is
// one allocation of the kit's allocator; the caller frees it with the release functions below.
// A failed or damaged file gives null with everything the reader allocated freed.

#include "Platform/GIKit/GIKit.h"

#include <cstdint>

class OrvexGeoStream;

Enlighten::InputWorkspace* ReadInputWorkspace(OrvexGeoStream& stream, uint32_t mask);
Enlighten::RadSystemCore* ReadRadSystemCore(OrvexGeoStream& stream, uint32_t mask);
Enlighten::TextureAlbedoWorkspaceMaterialData* ReadTextureAlbedoWorkspaceMaterialData(OrvexGeoStream& stream,
                                                                                     uint32_t mask);
Enlighten::RadProbeSetCore* ReadRadProbeSetCore(OrvexGeoStream& stream, uint32_t mask);
Enlighten::PrecomputedVisibilityData* ReadPrecomputedVisibilityData(OrvexGeoStream& stream);

// The platform name of the object's first block ("nil" above index 5); "ref" without an object.
const char* GetGIObjectPlatformName(const Enlighten::InputWorkspace* object);
const char* GetGIObjectPlatformName(const Enlighten::RadSystemCore* object);
const char* GetGIObjectPlatformName(const Enlighten::RadProbeSetCore* object);
// The platform names by index: 0 "ref", 1 "sse", 2 "nil", 3 "ps3", 4 "wiu", 5 "neo".
const char* GetGIPlatformName(int index);

// Block contents first, then the object (null is fine).
void ReleaseGIInputWorkspace(Enlighten::InputWorkspace* object);
void ReleaseGISystemCore(Enlighten::RadSystemCore* object);
void ReleaseGIAlbedoWorkspace(Enlighten::TextureAlbedoWorkspaceMaterialData* object);
void ReleaseGIProbeSetCore(Enlighten::RadProbeSetCore* object);
void ReleaseGICubeMapCore(Enlighten::RadCubeMapCore* object);
void ReleaseGIVisibilityData(Enlighten::PrecomputedVisibilityData* data);
