#pragma once
// The layout of the kit's files and of the parts of their fixed parts that the kit and its callers
// read. All integers little-endian, no padding between fields.

#include <cstddef>
#include <cstdint>

namespace GIKitFormat
{
constexpr uint32_t kObjectMagic = 0xAD105174u;

constexpr uint32_t kInputWorkspaceVersion = 15;
constexpr uint32_t kRadSystemCoreVersion = 32;
constexpr uint32_t kAlbedoMaterialDataVersion = 3;
constexpr uint32_t kRadProbeSetCoreVersion = 27;

constexpr size_t kInputWorkspaceFixedSize = 16;
constexpr size_t kRadSystemCoreFixedSize = 48;
constexpr size_t kAlbedoMaterialDataFixedSize = 16;
constexpr size_t kRadProbeSetCoreFixedSize = 128;
constexpr size_t kRadCubeMapCoreFixedSize = 32;

constexpr int kInputWorkspaceBlocks = 6;
constexpr int kRadSystemCoreBlocks = 3;
constexpr int kAlbedoMaterialDataBlocks = 2;
constexpr int kRadProbeSetCoreBlocks = 5;
constexpr int kRadCubeMapCoreBlocks = 2;

// A file's block header: type code (uint16), platform index (uint16), length (int32).
constexpr size_t kBlockHeaderSize = 8;

// Fixed part of a system core: GUID at 0, output width at 16, output height at 20, environment
// resolution at 36. Bytes 24-35 and 40-47 are the kit's own (zero as written).
constexpr size_t kCoreGuidOffset = 0;
constexpr size_t kCoreOutputWidthOffset = 16;
constexpr size_t kCoreOutputHeightOffset = 20;
constexpr size_t kCoreEnvironmentResolutionOffset = 36;
// Fixed part of a probe-set core: GUID at 0, probe count at 16, environment resolution at 44.
constexpr size_t kProbeSetGuidOffset = 0;
constexpr size_t kProbeSetProbeCountOffset = 16;
constexpr size_t kProbeSetEnvironmentResolutionOffset = 44;
// Fixed part of a cube-map core: GUID at 0, face resolution at 16, environment resolution at 20.
constexpr size_t kCubeMapGuidOffset = 0;
constexpr size_t kCubeMapResolutionOffset = 16;
constexpr size_t kCubeMapEnvironmentResolutionOffset = 20;

// Block type codes the kit checks when it uses an object.
constexpr uint16_t kTypeRadiosityPrecomp = 1;
constexpr uint16_t kTypeInputWorkspacePrecomp = 4;
constexpr uint16_t kTypeProbeSetPrecomp = 5;
constexpr uint16_t kTypeMaterialRuns = 7;
constexpr uint16_t kTypeMaterialGuids = 8;
constexpr uint16_t kTypeProjectedPointData = 15;
constexpr uint16_t kTypeEntireProbeSetPrecomp = 24;

// Content of the input workspace's block 3 (mask 0x04): the input samples, one per output texel
// of the system in row order, each 4 floats (position x, y, z, albedo grey level). A block of
// type kTypeSurfaceSamples holds 8 floats a sample: the same 4, then the surface normal x, y, z
// and a zero; lights then reach a sample by the cosine of their angle to its normal.
constexpr int kInputSampleFloats = 4;
constexpr int kSurfaceSampleFloats = 8;
constexpr uint16_t kTypeSurfaceSamples = 30;

// The light fall-off table: two words, then the samples.
constexpr int kFalloffSamples = 13;
constexpr size_t kFalloffTableSize = 64;
} // namespace GIKitFormat
