#pragma once
// LightProbes (class ID 258): a scene's baked light probes - positions, one SH record per probe,
// the tetrahedral cells between them (inner tetrahedra and outer cells that extend the hull
// triangles along per-probe rays) and the probe sets. Read-only at run time apart from the
// probe-set map and the attached realtime probe output. Queries walk the cells from the caller's
// last cell and blend the corner probes. Main thread only.

#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/ObjectModel/NamedObject.h"
#include "Runtime/PlatformServices/Hash128.h"
#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Twelve floats, row r column c at e[r][c].
struct Matrix3x4f
{
    float e[3][4];

    static const char* GetTypeString() { return "Matrix3x4f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One cell: four corners (indices[3] < 0 marks an outer cell on the hull triangle 0-2; -1 a cubic
// ray condition, other negatives a quadratic), the cell across the face opposite each corner, and
// the weight matrix (inner) or polynomial rows (outer).
struct Tetrahedron
{
    int32_t indices[4];
    int32_t neighbors[4];
    Matrix3x4f matrix;

    bool IsOuterCell() const { return indices[3] < 0; }

    static const char* GetTypeString() { return "Tetrahedron"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(Tetrahedron) == 80, "stored records hold no pointers");
static_assert(sizeof(SphericalHarmonicsL2) == 108, "stored records hold no pointers");

// A run of consecutive probes from one source, named by its hash.
struct ProbeSetIndex
{
    Hash128 m_Hash;
    int32_t m_Offset = 0;
    int32_t m_Size = 0;

    static const char* GetTypeString() { return "ProbeSetIndex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// An ordered map kept as (key, value) pairs: lookups binary-search the pairs in the order they
// were read or built, so writers store them by ascending key.
template <class Value> class Hash128SortedMap
{
public:
    using key_type = Hash128;
    using mapped_type = Value;
    using value_type = std::pair<Hash128, Value>;

    void clear() { m_Pairs.clear(); }
    size_t size() const { return m_Pairs.size(); }
    bool empty() const { return m_Pairs.empty(); }
    // Appends: the reader keeps the stored order.
    void insert(value_type pair) { m_Pairs.push_back(std::move(pair)); }
    auto begin() { return m_Pairs.begin(); }
    auto end() { return m_Pairs.end(); }
    auto begin() const { return m_Pairs.begin(); }
    auto end() const { return m_Pairs.end(); }
    std::vector<value_type>& Pairs() { return m_Pairs; }

    // The value of the first pair whose key is not less than the hash, when that key is the hash.
    const Value* Find(const Hash128& hash) const;

private:
    std::vector<value_type> m_Pairs;
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> m_Tetrahedra{kMemRenderer};
    // By probe index; read only for the corners of outer cells.
    dynamic_array<Vector3f> m_HullRays{kMemRenderer};

    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct LightProbeData
{
    ProbeSetTetrahedralization m_Tetrahedralization;
    dynamic_array<ProbeSetIndex> m_ProbeSets{kMemRenderer};
    dynamic_array<Vector3f> m_Positions{kMemRenderer};
    Hash128SortedMap<int32_t> m_NonTetrahedralizedProbeSetIndexMap;

    int32_t GetProbeCount() const { return int32_t(m_Positions.size()); }

    static const char* GetTypeString() { return "LightProbeData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The realtime probe output of the GI runtime: per probe 12 floats, for red, green and blue the
// constant term and three first-order terms.
struct RealtimeProbeBuffer
{
    uint32_t count = 0;
    const float (*records)[3][4] = nullptr;
};

// The barycentric coordinates of p in triangle ABC, projected along the axis where the normal is
// largest. A degenerate triangle gives (1/3, 1/3, 1/3).
void GetTriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p,
                            float out[3]);

class LightProbes : public NamedObject
{
    ORVEX_OBJECT_CLASS(LightProbes, NamedObject, 258, false)
    ORVEX_DECLARE_TRANSFER
public:
    LightProbes(MemLabelIdentifier label, ObjectCreationMode mode);
    ~LightProbes() override;

    // Nothing beyond what the readers did.
    void AfterLoad(int mode) override;

    // Replaces the data (the builder and tests), then validates it as the readers do.
    void SetData(const LightProbeData& data, const dynamic_array<SphericalHarmonicsL2>& coefficients);
    const LightProbeData& GetData() const { return m_Data; }
    const dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }

    int32_t GetProbeCount() const { return m_Data.GetProbeCount(); }
    // The cells the queries may walk: 0 when the stored tessellation failed validation.
    size_t GetTetrahedraCount() const
    {
        return m_TessellationValid ? m_Data.m_Tetrahedralization.m_Tetrahedra.size() : 0;
    }
    bool IsTessellationValid() const { return m_TessellationValid; }

    void RebuildProbeSetMap();
    // -1 for a hash that is not in the map.
    int32_t GetProbeSetOffset(const Hash128& hash) const;
    // The (first probe, probe count) of the loaded set under the hash (the first such set), read
    // from the data without the map; (-1, 0) when there is none.
    std::pair<int32_t, int32_t> GetProbeSetRange(const Hash128& hash) const;
    // (offset, size) of a probe set outside the tessellation; (-1, 0) when absent.
    std::pair<int32_t, int32_t> GetNonTetrahedralizedProbeSet(const Hash128& hash) const;
    // Null detaches; a buffer is attached only when its count is the probe count.
    void AttachRealtimeProbeBuffer(const RealtimeProbeBuffer* buffer);
    const RealtimeProbeBuffer* GetRealtimeProbeBuffer() const { return m_RealtimeProbeBuffer; }

    // Blended lighting at a position, walking from the caller's cell; zero with cell -1 when there
    // are no (valid) tetrahedra.
    void GetInterpolatedProbe(const Vector3f& position, float realtimeWeight, int32_t& cell, float weights[4],
                              SphericalHarmonicsL2& out) const;
    // The walk: the cell holding the position (or where the walk stopped) and its weights.
    void FindCell(const Vector3f& position, int32_t& cell, float weights[4]) const;
    void GetOuterCellWeights(const Tetrahedron& cell, const Vector3f& p0, const Vector3f& p1,
                             const Vector3f& p2, const Vector3f& position, float weights[4]) const;
    void InterpolateCell(int32_t cell, const float weights[4], float realtimeWeight,
                         SphericalHarmonicsL2& out) const;
    // One probe's baked record plus its realtime output, without colour-space correction.
    void GetProbeSH(int32_t probe, float realtimeWeight, SphericalHarmonicsL2& out) const;
    // GetProbeSH, then the gamma correction in gamma colour space.
    bool GetSingleProbeSH(int32_t probe, float realtimeWeight, SphericalHarmonicsL2& out) const;

private:
    // Checks the corners, neighbours and hull rays; a bad tessellation is logged and ignored.
    void ValidateTessellation();

    LightProbeData m_Data;
    Hash128SortedMap<ProbeSetIndex> m_ProbeSetMap;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients{kMemRenderer};
    const RealtimeProbeBuffer* m_RealtimeProbeBuffer = nullptr;
    bool m_TessellationValid = true;
};
