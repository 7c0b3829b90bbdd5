#pragma once
// GI albedo and emission: every renderer of a GI system drawn with its material's meta pass in the
// system's lightmap UV space (GIAtlasUpload renders and reads back), then dilated over the chart
// borders and downsampled to the system's albedo size. Main thread; the image steps are pure.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Material;
struct GIChartMap;

// One renderer of a system (36 bytes).
struct GIRendererRecord
{
    int32_t instanceID;
    float lightmapST[4];
    float terrainScale[2];
    float terrainOffset[2];
};
static_assert(sizeof(GIRendererRecord) == 36);

enum GIMetaRenderFlags : uint32_t
{
    kGIMetaAlbedo = 1,
    kGIMetaRealtimeEmission = 2,
    kGIMetaBakedEmission = 4,
    kGIMetaVertexControl = 8,
};

enum GIMetaMode
{
    kGIMetaModeAlbedo = 0,
    kGIMetaModeEmission = 1,
};

using GIRendererRecords = dynamic_array<GIRendererRecord>;

class EnlightenSceneMapping;
struct Hash128;
// The meta-pass records of the renderers of the system with that input hash, in mapping order:
// each one's scale-offset in the system; a terrain chunk's also its chunk scale and offset, its
// scale-offset taken into the terrain's own realtime-lightmap scale-offset.
void CollectGISystemRendererRecords(EnlightenSceneMapping& mapping, const Hash128& inputSystemHash,
                                    GIRendererRecords& out);

// Interns the meta pass's float property names (start-up; later calls do nothing).
void InitMetaPassPropertyIDs();

// width x height RGBA texels rendered (twice the output size when downsampling once), post-processed
// into `destination`; false without a usable device (logged) or when the render fails.
bool RenderGIAlbedo(int width, int height, const GIRendererRecords& records, uint8_t* destination, int dilationPasses,
                    int downsampleSteps, uint32_t renderFlags, bool postProcess, const GIChartMap* chartMap);
bool RenderGIEmission(int width, int height, const GIRendererRecords& records, uint8_t* destination,
                      int dilationPasses, int downsampleSteps, uint32_t renderFlags, bool postProcess,
                      const GIChartMap* chartMap);

// Draws the records with their meta passes into the current render target.
void MetaPassAlbedoRender(uint32_t renderFlags, const GIRendererRecords& records, int mode);

// Renders the records into a cleared temporary target of width x height and reads it back into
// `image` (width * height * 4 bytes, RGBA); the device's target, viewport and matrices come back.
bool GIAtlasUpload(int mode, int width, int height, const GIRendererRecords& records, uint32_t renderFlags,
                   uint8_t* image);

// Index of the last meta pass of the active sub-shader; -1 without shader or meta pass.
int FindMetaPassIndex(const Material* material);
bool MaterialHasRealtimeEmission(const Material& material);
bool MaterialHasBakedEmission(const Material& material);

// Image steps. A texel is covered when its alpha is not 0. A chart map (any size: texels map onto
// it by scaling) keeps fills inside their chart.
void PostProcessGIImage(const uint8_t* image, int width, int height, uint8_t* destination, int dilationPasses,
                        int downsampleSteps, bool postProcess, const GIChartMap* chartMap);
void DilateAndDownsampleGIImage(const uint8_t* image, int width, int height, int dilationPasses, int downsampleSteps,
                                uint8_t* destination, const GIChartMap* chartMap);
void DilateGIImage(const uint8_t* source, uint8_t* destination, int width, int height, const GIChartMap* chartMap);
// The 3 x 3 neighbourhood of (x, y), clipped to the image; false when nothing was covered.
bool AverageCoveredNeighbours(const uint8_t* image, int width, int height, int x, int y, uint8_t out[4]);
bool AverageCoveredNeighboursInChart(const uint8_t* image, int width, int height, int x, int y,
                                     const GIChartMap& chartMap, uint8_t out[4]);
// In place; the output rows are packed with half the pitch.
void DownsampleGIImage(uint8_t* data, int width, int height, int rowPitch);
void SwizzleARGBToRGBA(uint8_t* data, size_t texelCount);
