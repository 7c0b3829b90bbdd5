/*
 * Fills a TerrainData from a short description. The height samples come first, since the later
 * stages read them: the patch pass derives errors and height bounds for every level of the
 * pyramid, and the tree pass sets trees on the finished surface. The tree prototypes and the
 * terrain's size must already be in place when this runs. A final layout check decides the result,
 * and a failure after the heights are written leaves the terrain partly changed.
 */
#include "PlayerData/Builder/Internal/TerrainMaking.h"

#include "PlayerData/Builder/Internal/JsonValue.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/PlatformServices/PerlinNoise.h"
#include "Runtime/TerrainSystem/TerrainData.h"
#include "Runtime/TerrainSystem/TreeDatabase.h"

#include <algorithm>
#include <cmath>

namespace
{
// Scale between a height fraction and a stored sample: 0.5 is stored as 16383, and the full height
// 1.0 as 32766, which still fits an int16_t.
constexpr float kSampleDivisor = 32766.0f;

// The surface of a patch drawn with every skip-th sample: the same triangle split as the heightmap.
float CoarseHeight(const Heightmap& map, int x0, int z0, int skip, int sx, int sz)
{
    // Finds the coarse cell and the position inside it. With skip 4 and a sample 6 past x0, cx is
    // 1 and tx is 0.5. The integer division relies on sx and sz not lying before the patch's
    // corner.
    const int cx = (sx - x0) / skip;
    const int cz = (sz - z0) / skip;
    const float tx = float((sx - x0) - cx * skip) / float(skip);
    const float tz = float((sz - z0) - cz * skip) / float(skip);
    const int ax = x0 + cx * skip;
    const int az = z0 + cz * skip;
    const float h00 = map.GetHeight(ax, az);
    const float h11 = map.GetHeight(ax + skip, az + skip);
    // Picks the triangle on either side of the h00 to h11 diagonal. Both formulas give h00 + t *
    // (h11 - h00) where tx equals tz, so the surface has no step there.
    if (tx > tz)
    {
        const float h10 = map.GetHeight(ax + skip, az);
        return h00 + tx * (h10 - h00) + tz * (h11 - h10);
    }
    const float h01 = map.GetHeight(ax, az + skip);
    return h00 + tx * (h11 - h01) + tz * (h01 - h00);
}

// Appends one group's trees at seeded places on the surface; false (with why) for a bad group.
bool PlantTrees(TerrainData& terrain, const JsonValue& group, std::string& why)
{
    const JsonValue* prototype = group.Find("prototype");
    const JsonValue* count = group.Find("count");
    const JsonValue* seed = group.Find("seed");
    const JsonValue* scale = group.Find("scale");
    // Comparing the object's size with the number of known keys found refuses unknown or misspelt
    // members.
    const size_t members = 3u + (scale != nullptr ? 1u : 0u);
    const int64_t prototypes = int64_t(terrain.GetTreeDatabase().GetTreePrototypes().size());
    if (!group.IsObject() || group.Size() != members || prototype == nullptr || !prototype->IsInteger() ||
        count == nullptr || !count->IsInteger() || seed == nullptr || !seed->IsInteger() ||
        (scale != nullptr && !scale->IsNumber()) || prototype->AsInt64() < 0 ||
        prototype->AsInt64() >= prototypes || count->AsInt64() < 0 || count->AsInt64() > 100000)
    {
        why = "a \"trees\" group is {\"prototype\": index of m_TreePrototypes, \"count\": 0..100000, \"seed\": an "
              "integer} with an optional \"scale\"";
        return false;
    }
    const float size = float(scale != nullptr ? scale->AsDouble() : 1.0);
    // The generator is seeded afresh for each group, so a group's places do not depend on the
    // other groups. Two draws are used per tree, x before z; raising "count" from 40 to 50 keeps
    // the first 40 places.
    RandomState random;
    random.SetSeed(uint32_t(seed->AsInt64()));
    // A margin of a twentieth keeps every tree's crown over the terrain.
    auto place = [&random] { return 0.05f + 0.9f * float(random.Get() & 0xFFFFFFu) / float(0x1000000); };
    const Heightmap& map = terrain.GetHeightmap();
    const float top = map.GetSize().y;
    std::vector<TreeInstance>& instances = terrain.GetTreeDatabase().GetInstances();
    for (int64_t i = 0; i < count->AsInt64(); ++i)
    {
        TreeInstance tree;
        tree.position.x = place();
        tree.position.z = place();
        // Positions are fractions of the terrain's size, so the interpolated height is divided by
        // the full height; a terrain without height gets 0 and avoids the division by zero.
        tree.position.y = top > 0.0f ? map.GetInterpolatedHeight(tree.position.x, tree.position.z) / top : 0.0f;
        tree.widthScale = size;
        tree.heightScale = size;
        tree.color = ColorRGBA32(255, 255, 255, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        tree.index = int32_t(prototype->AsInt64());
        instances.push_back(tree);
    }
    return true;
}
} // namespace

bool MakeTerrainData(TerrainData& terrain, const JsonValue& make, std::string& why)
{
    const JsonValue* size = make.Find("size");
    const JsonValue* kind = make.Find("heights");
    const JsonValue* height = make.Find("height");
    const JsonValue* seed = make.Find("seed");
    const JsonValue* trees = make.Find("trees");
    // The same strict count as for a tree group: two required members plus the optional ones that
    // are present.
    const size_t members =
        2u + (height != nullptr ? 1u : 0u) + (seed != nullptr ? 1u : 0u) + (trees != nullptr ? 1u : 0u);
    if (size == nullptr || !size->IsInteger() || kind == nullptr || !kind->IsString() || make.Size() != members ||
        (height != nullptr && !height->IsNumber()) || (seed != nullptr && !seed->IsInteger()) ||
        (trees != nullptr && !trees->IsArray()))
    {
        why = "\"make\" is {\"size\": 33 | 129 | 513, \"heights\": \"flat\" | \"ramp\" | \"hills\"} with an optional "
              "\"height\" (0..1), \"seed\" (an integer) and \"trees\" (an array of groups)";
        return false;
    }
    const int64_t side = size->AsInt64();
    // The level count follows from side - 1 = 16 << levels: 33 gives 1, 129 gives 3 and 513 gives
    // 5. It stays -1 for another side, which is refused below.
    int levels = -1;
    if (side == 33)
        levels = 1;
    else if (side == 129)
        levels = 3;
    else if (side == 513)
        levels = 5;
    const std::string& shape = kind->AsString();
    if (levels < 0 || (shape != "flat" && shape != "ramp" && shape != "hills"))
    {
        why = "a terrain is 33, 129 or 513 samples a side with \"flat\", \"ramp\" or \"hills\" heights";
        return false;
    }
    // Clamping keeps each sample within 0 to 32766, so a "height" of 3 acts as 1.
    const float amplitude = std::clamp(float(height != nullptr ? height->AsDouble() : (shape == "flat" ? 0.0 : 1.0)),
                                       0.0f, 1.0f);
    // Shifts the noise coordinates, so it matters for "hills" alone: seed 7 gives 121.17. The
    // remainder bounds the offset to keep float precision, and seeds 7 and 10014 therefore give
    // the same hills.
    const float offset = float(seed != nullptr ? seed->AsInt64() % 10007 : 0) * 17.31f;

    Heightmap& map = terrain.GetHeightmap();
    const int n = int(side);
    map.SetResolution(n, n, levels);
    std::vector<int16_t>& samples = map.GetHeights();
    samples.assign(size_t(n) * size_t(n), 0);
    for (int x = 0; x < n; ++x)
        for (int z = 0; z < n; ++z)
        {
            float fraction = amplitude;
            if (shape == "ramp")
                fraction = amplitude * float(x) / float(n - 1);
            else if (shape == "hills")
                fraction = amplitude * std::clamp(0.5f + 0.5f * PerlinNoise2D(float(x) / 24.0f + offset,
                                                                              float(z) / 24.0f + offset * 0.5f),
                                                  0.0f, 1.0f);
            // Samples are stored with z running fastest. On a 33 ramp with height 0.5, x = 16
            // gives the fraction 0.25, and 8191.5 rounds to 8192.
            samples[size_t(x) * size_t(n) + size_t(z)] = int16_t(std::lround(fraction * kSampleDivisor));
        }
    map.SetLayoutValid(true);

    std::vector<float>& errors = map.GetPrecomputedError();
    std::vector<float>& minMax = map.GetMinMaxPatchHeights();
    errors.clear();
    minMax.clear();
    // Level 0 has the finest patches, and each further level halves their number per side. A side
    // of 129 gives 64 + 16 + 4 + 1 = 85 patches, hence 85 errors and 170 bounds.
    for (int level = 0; level <= levels; ++level)
    {
        const int skip = 1 << level;
        const int perSide = 1 << (levels - level);
        for (int pz = 0; pz < perSide; ++pz)
            for (int px = 0; px < perSide; ++px)
            {
                const int x0 = px * 16 * skip;
                const int z0 = pz * 16 * skip;
                float error = 0.0f;
                int lo = 32767;
                int hi = -32768;
                // The inclusive ends take in the edge samples shared with neighbouring patches.
                // Every sample is visited, not just every skip-th, so the bounds and error also
                // cover detail the coarse patch does not draw.
                for (int sx = x0; sx <= x0 + 16 * skip; ++sx)
                    for (int sz = z0; sz <= z0 + 16 * skip; ++sz)
                    {
                        const int s = samples[size_t(sx) * size_t(n) + size_t(sz)];
                        lo = std::min(lo, s);
                        hi = std::max(hi, s);
                        // At level 0 the patch's vertices are the samples themselves, so its error
                        // stays 0.
                        if (level > 0)
                            error = std::max(error, std::fabs(map.GetHeight(sx, sz) -
                                                              CoarseHeight(map, x0, z0, skip, sx, sz)));
                    }
                // In patch-index order: level by level, x fastest.
                errors.push_back(error);
                // Two entries per patch, lowest then highest, as fractions of the full height; the
                // error above is in GetHeight's units.
                minMax.push_back(float(lo) / kSampleDivisor);
                minMax.push_back(float(hi) / kSampleDivisor);
            }
    }
    // Runs after the heights are filled, because each tree's y is read from them.
    if (trees != nullptr)
        for (size_t g = 0; g < trees->Size(); ++g)
            if (!PlantTrees(terrain, (*trees)[g], why))
                return false;
    if (!terrain.CheckLoadedLayout())
    {
        why = "the terrain's detail patches do not match its patch layout";
        return false;
    }
    return true;
}
