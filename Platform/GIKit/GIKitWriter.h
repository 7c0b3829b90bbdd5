#pragma once
// Writes the kit's files: the four object kinds (header, fixed part, blocks) and "vis". The
// player-data builder and the tests use it; every byte is little-endian.

#include "Platform/GIKit/GIKit.h"

#include <cstdint>
#include <string>
#include <vector>

struct GIKitBlockSource
{
    uint16_t type = 0;
    uint16_t platformIndex = 0;
    std::vector<uint8_t> content;
    // Length written in the header when set (tests of damaged files); else the content's size.
    bool overrideLength = false;
    int32_t length = 0;
};

enum class GIKitObjectKind
{
    InputWorkspace, // "iws"
    RadSystemCore,  // "rsc"
    AlbedoMaterialData, // "taw"
    RadProbeSetCore, // "rpc"
};

struct GIKitObjectSource
{
    GIKitObjectKind kind = GIKitObjectKind::RadSystemCore;
    // 0: the kind's own version.
    uint32_t version = 0;
    uint32_t magic = GIKitFormat::kObjectMagic;
    // Padded with zeros (or cut) to the kind's fixed size.
    std::vector<uint8_t> fixedPart;
    // Missing blocks are written empty (type 0, length 0).
    std::vector<GIKitBlockSource> blocks;
};

size_t GIKitFixedSize(GIKitObjectKind kind);
int GIKitBlockCount(GIKitObjectKind kind);
uint32_t GIKitVersion(GIKitObjectKind kind);

std::vector<uint8_t> GIKitWriteObject(const GIKitObjectSource& source);
// The "vis" form: int32 length, then the bytes.
std::vector<uint8_t> GIKitWriteVisibility(const std::vector<uint8_t>& bytes);

// Fixed parts of the kinds the runtime reads fields of.
std::vector<uint8_t> GIKitSystemCoreFixedPart(Geo::GeoGuid guid, int32_t outputWidth, int32_t outputHeight,
                                              int32_t environmentResolution);
std::vector<uint8_t> GIKitProbeSetFixedPart(Geo::GeoGuid guid, int32_t probeCount, int32_t environmentResolution);
std::vector<uint8_t> GIKitGuidFixedPart(Geo::GeoGuid guid, size_t size);
// Input samples (4 floats each, or 8 with normals in a block of type kTypeSurfaceSamples) as the
// content of an input workspace's block 3.
std::vector<uint8_t> GIKitInputSamples(const std::vector<float>& samples);

// The engine's own "rnt" (int32 width, height, texels) and "ecm" (width, height, int32 indices).
std::vector<uint8_t> GIKitWriteNormalTexture(int32_t width, int32_t height, const std::vector<uint32_t>& texels);
std::vector<uint8_t> GIKitWriteChartMap(int32_t width, int32_t height, const std::vector<int32_t>& indices);

// Writes bytes to a file through a temporary file and a rename; false on any failure.
bool GIKitWriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
