/*
 * Loads, checks and samples baked light probes. Transfer or SetData fills the probe arrays, which
 * may be views into a resource image, and ValidateTessellation then checks the stored indices that
 * the cell walk uses without further tests. GetInterpolatedProbe walks the tetrahedra with
 * FindCell from the caller's last cell, blends the corner probes in InterpolateCell and converts
 * the colour space last. A probe's value is its baked coefficients plus a weighted realtime part
 * from an attached buffer that this object does not own. Of the lookups by hash, GetProbeSetOffset
 * alone needs RebuildProbeSetMap to have run first.
 */
#include "Runtime/SceneLighting/LightProbes.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlayerAndLoading/Serialize/CachedReader.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/SwapEndianBytes.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

ORVEX_IMPLEMENT_OBJECT_CLASS(LightProbes)

template <class Value>
struct SerializeTraits<Hash128SortedMap<Value>> : SerializeTraitsBase<Hash128SortedMap<Value>>
{
    static constexpr size_t kMinStreamSize = 4; // the count
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const Hash128SortedMap<Value>* = nullptr)
    {
        return CommonString::gLiteral_map;
    }
    template <class TransferFunction>
    static void Transfer(Hash128SortedMap<Value>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};

namespace
{
// The object model cannot see this class: this module provides the class table's line 258.
const bool s_LightProbesProvided = []
{
    // The bool exists so that this call runs during static initialisation, with no set-up call
    // from elsewhere.
    ProvideEngineClassRegistration(
        ClassRegistration{LightProbes::kClassID, &LightProbes::RegisterClass, nullptr, nullptr, nullptr});
    return true;
}();

const char* const kMatrix3x4Names[3][4] = {
    {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};

// True for the two binary stream readers, the ones asked for a CachedReader below;
// SafeReadTransfer and the writers take the plain path.
template <class TransferFunction> constexpr bool IsProbeStreamReader()
{
    return std::is_same_v<TransferFunction, StreamReadTransfer> ||
           std::is_same_v<TransferFunction, StreamReadSwappedTransfer>;
}

// Byte-swaps the 32-bit words of a stored record; a hash's bytes stay in order.
void SwapProbeRecord(Vector3f& v)
{
    uint32_t* words = reinterpret_cast<uint32_t*>(&v);
    for (int i = 0; i < 3; ++i)
        words[i] = SwapEndianBytes32(words[i]);
}
void SwapProbeRecord(SphericalHarmonicsL2& sh)
{
    for (float& f : sh.sh)
    {
        uint32_t word;
        std::memcpy(&word, &f, 4);
        word = SwapEndianBytes32(word);
        std::memcpy(&f, &word, 4);
    }
}
void SwapProbeRecord(Tetrahedron& t)
{
    // Indices, neighbours and matrix elements are all 32-bit words, so the record is swapped as
    // one run; a field of another width would need its own handling.
    uint32_t* words = reinterpret_cast<uint32_t*>(&t);
    for (size_t i = 0; i < sizeof(Tetrahedron) / 4; ++i)
        words[i] = SwapEndianBytes32(words[i]);
}
void SwapProbeRecord(ProbeSetIndex& p)
{
    p.m_Offset = int32_t(SwapEndianBytes32(uint32_t(p.m_Offset)));
    p.m_Size = int32_t(SwapEndianBytes32(uint32_t(p.m_Size)));
}

// An array stored as (count, offset) into the active resource image: a view of the image when
// the bytes are native and aligned, else a copy. The image mode ends with the array.
template <class TransferFunction, class T>
void ReadProbeArrayFromResourceImage(TransferFunction& transfer, dynamic_array<T>& data)
{
    static_assert(std::is_trivially_copyable_v<T>);
    SInt32 count = 0;
    SInt32 offset = 0;
    transfer.TransferBasicData(count);
    transfer.TransferBasicData(offset);
    CachedReader& reader = transfer.GetCachedReader();
    data.clear();
    if (count > 0)
    {
        // The product is formed in 64 bits: 500,000,000 elements of 12 bytes make 6,000,000,000,
        // which would wrap in 32 bits and pass for a smaller range. Where size_t cannot hold it,
        // source stays null and the array stays empty.
        const uint64_t bytes = uint64_t(uint32_t(count)) * sizeof(T);
        // A negative offset becomes the largest size_t instead of a position that could look
        // valid.
        const size_t at = offset < 0 ? ~size_t(0) : size_t(offset);
        const void* source = bytes <= SIZE_MAX ? reader.ResourceImageAt(at, size_t(bytes)) : nullptr;
        constexpr bool swapped = std::is_same_v<TransferFunction, StreamReadSwappedTransfer>;
        // Swapped data has to be copied because the swap writes to the elements, and a misaligned
        // source cannot be read in place as T.
        if (source != nullptr && !swapped && reinterpret_cast<uintptr_t>(source) % alignof(T) == 0)
        {
            // Taken before the assignment replaces the array, so that the view keeps the memory
            // label the array had.
            const MemLabelIdentifier label = data.label();
            // The asset never writes its arrays; the image outlives the objects read from it.
            data = dynamic_array<T>(static_cast<T*>(const_cast<void*>(source)), size_t(count), label);
        }
        else if (source != nullptr && data.resize_uninitialized(size_t(count)))
        {
            std::memcpy(static_cast<void*>(data.data()), source, size_t(bytes));
            if constexpr (swapped)
                for (T& element : data)
                    SwapProbeRecord(element);
        }
    }
    // Reached for empty arrays and failed ranges too, so the next field is read from the stream
    // again and not taken for another count and offset.
    reader.SetActiveResourceImage(nullptr);
}

// Reads or writes one probe array. Only a stream reader with an active resource image takes the
// count and offset form; in all other cases the elements go through the ordinary named transfer.
template <class TransferFunction, class T>
void TransferProbeArray(TransferFunction& transfer, dynamic_array<T>& data, const char* name)
{
    // A reader must not fill a view of the previous file's image in place.
    if (transfer.IsReading() && !data.owns_data())
        data.clear();
    if constexpr (IsProbeStreamReader<TransferFunction>())
    {
        if (transfer.GetCachedReader().GetActiveResourceImage() != nullptr)
        {
            ReadProbeArrayFromResourceImage(transfer, data);
            return;
        }
    }
    transfer.Transfer(data, name);
}

// The largest real root of t^3 + a t^2 + b t + c, in double precision.
double SolveProbeCubic(double a, double b, double c)
{
    // Substituting t = x - a3 removes the square term and leaves x^3 + 3q x + 2r = 0. The sign of
    // d = q^3 + r^2 then picks Cardano's formula or, below zero, the trigonometric form for three
    // real roots.
    const double a3 = a / 3.0;
    const double q = b / 3.0 - a3 * a3;
    const double r = a3 * a3 * a3 - a3 * b / 2.0 + c / 2.0;
    const double d = q * q * q + r * r;
    if (d >= 0.0)
    {
        const double root = std::sqrt(d);
        double s = root - r;
        // S = 0 when Q = 0 and R >= 0: the other Cardano term keeps Q / u finite.
        if (s == 0.0)
            s = -r - root;
        if (s == 0.0)
            return -a3;
        // pow answers NaN for a negative base with a fractional exponent, so the cube root is
        // taken of the magnitude and the sign put back.
        const double u = s > 0.0 ? std::pow(s, 1.0 / 3.0) : -std::pow(-s, 1.0 / 3.0);
        return u - q / u - a3;
    }
    // A negative d implies a negative q, so the root is real and -r / m lies within acos's range.
    // For a = -6, b = 11, c = -6 (roots 1, 2 and 3), q is -1/3 and r is 0, so theta is a right
    // angle, the factor is 1.1547, the cosine 0.866, and the result 1 + 2 = 3.
    const double m = std::sqrt(-q * q * q);
    const double theta = std::acos(-r / m);
    const double rr = std::pow(m, 1.0 / 3.0);
    return (rr - q / rr) * std::cos(theta / 3.0) - a3;
}

float SolveProbeQuadratic(float a, float b, float c)
{
    constexpr float kEpsilon = 0.00001f;
    // With a near zero the equation is taken as linear: a = 0, b = 2, c = -6 gives 3. If b is near
    // zero as well, 0 is returned instead of a division by almost nothing.
    if (std::fabs(a) < kEpsilon)
        return std::fabs(b) <= kEpsilon ? 0.0f : -c / b;
    const float d = b * b - 4.0f * a * c;
    if (d < 0.0f)
        return 0.0f;
    // The root with the positive square root: a = 1, b = -3, c = 2 has d = 1 and gives (1 + 3) *
    // 0.5 = 2, not 1.
    return (std::sqrt(d) - b) * (0.5f / a);
}
} // namespace

template <class TransferFunction> void Matrix3x4f::Transfer(TransferFunction& transfer)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            transfer.Transfer(e[r][c], kMatrix3x4Names[r][c]);
}

template <class TransferFunction> void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]",
                                                  "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndexNames[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighborNames[i]);
    transfer.Transfer(matrix, "matrix");
}

template <class TransferFunction> void ProbeSetIndex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Hash, "m_Hash");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Size, "m_Size");
}

template <class TransferFunction> void ProbeSetTetrahedralization::Transfer(TransferFunction& transfer)
{
    TransferProbeArray(transfer, m_Tetrahedra, "m_Tetrahedra");
    TransferProbeArray(transfer, m_HullRays, "m_HullRays");
}

template <class TransferFunction> void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
    TransferProbeArray(transfer, m_ProbeSets, "m_ProbeSets");
    TransferProbeArray(transfer, m_Positions, "m_Positions");
    if constexpr (IsProbeStreamReader<TransferFunction>())
    {
        CachedReader& reader = transfer.GetCachedReader();
        if (reader.GetActiveResourceImage() != nullptr)
        {
            // Only the two values are stored; the map stays as it was.
            SInt32 count = 0;
            SInt32 offset = 0;
            // Both values must be consumed although they are not used, or the fields after this
            // one would be read from the wrong stream position.
            transfer.TransferBasicData(count);
            transfer.TransferBasicData(offset);
            reader.SetActiveResourceImage(nullptr);
            return;
        }
    }
    transfer.Transfer(m_NonTetrahedralizedProbeSetIndexMap, "m_NonTetrahedralizedProbeSetIndexMap");
}

template <class Value> const Value* Hash128SortedMap<Value>::Find(const Hash128& hash) const
{
    // The binary search relies on the pairs being sorted by hash. It finds the first pair not
    // below the key, so one reversed comparison is enough to prove equality. The returned pointer
    // refers into the map and lasts only until the map changes.
    const auto first = std::lower_bound(
        begin(), end(), hash, [](const value_type& pair, const Hash128& key) { return pair.first < key; });
    if (first != end() && !(hash < first->first))
        return &first->second;
    return nullptr;
}

// Find is defined in this source file, so a further value type used from elsewhere needs its own
// instantiation here.
template class Hash128SortedMap<int32_t>;
template class Hash128SortedMap<ProbeSetIndex>;

// --- the object ----------------------------------------------------------------------------------

LightProbes::LightProbes(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

LightProbes::~LightProbes() = default;

void LightProbes::AfterLoad(int) {}

template <class TransferFunction> void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
    TransferProbeArray(transfer, m_BakedCoefficients, "m_BakedCoefficients");
    // Only the readers validate, and only at the end, because the check compares cells, positions
    // and hull rays with one another. Writing leaves the flag alone.
    if constexpr (IsProbeStreamReader<TransferFunction>() ||
                  std::is_same_v<TransferFunction, SafeReadTransfer>)
        ValidateTessellation();
}

ORVEX_IMPLEMENT_TRANSFER(LightProbes)

void LightProbes::SetData(const LightProbeData& data, const dynamic_array<SphericalHarmonicsL2>& coefficients)
{
    // The arrays are cleared before being filled because they may be views of a resource image,
    // which must not be written. The arguments must therefore not be this object's own data, which
    // the clearing would empty before the copy. The hash map of RebuildProbeSetMap is not
    // refreshed here.
    m_Data.m_Tetrahedralization.m_Tetrahedra.clear();
    m_Data.m_Tetrahedralization.m_Tetrahedra.assign(data.m_Tetrahedralization.m_Tetrahedra.begin(),
                                                    data.m_Tetrahedralization.m_Tetrahedra.end());
    m_Data.m_Tetrahedralization.m_HullRays.clear();
    m_Data.m_Tetrahedralization.m_HullRays.assign(data.m_Tetrahedralization.m_HullRays.begin(),
                                                  data.m_Tetrahedralization.m_HullRays.end());
    m_Data.m_ProbeSets.clear();
    m_Data.m_ProbeSets.assign(data.m_ProbeSets.begin(), data.m_ProbeSets.end());
    m_Data.m_Positions.clear();
    m_Data.m_Positions.assign(data.m_Positions.begin(), data.m_Positions.end());
    m_Data.m_NonTetrahedralizedProbeSetIndexMap.clear();
    for (const auto& pair : data.m_NonTetrahedralizedProbeSetIndexMap)
        m_Data.m_NonTetrahedralizedProbeSetIndexMap.insert(pair);
    m_BakedCoefficients.clear();
    m_BakedCoefficients.assign(coefficients.begin(), coefficients.end());
    ValidateTessellation();
}

void LightProbes::ValidateTessellation()
{
    // Stored indices come from outside: a walk over bad ones would read past the arrays.
    const dynamic_array<Tetrahedron>& cells = m_Data.m_Tetrahedralization.m_Tetrahedra;
    const size_t probeCount = m_Data.m_Positions.size();
    const size_t rayCount = m_Data.m_Tetrahedralization.m_HullRays.size();
    const size_t cellCount = cells.size();
    std::string fault;
    for (size_t i = 0; i < cellCount && fault.empty(); ++i)
    {
        const Tetrahedron& cell = cells[i];
        // An outer cell is a hull triangle with three probes; its fourth index is a marker that
        // GetOuterCellWeights reads, not a probe.
        const int corners = cell.IsOuterCell() ? 3 : 4;
        for (int k = 0; k < corners && fault.empty(); ++k)
        {
            // Hull rays are indexed by probe number, so an outer cell's probe must be below both
            // counts. With 10 probes and 6 rays, probe 7 is fine in an inner cell but a fault in
            // an outer one.
            const int32_t probe = cell.indices[k];
            if (probe < 0 || size_t(probe) >= probeCount)
                fault = FormatString("tetrahedron %zu names probe %d of %zu", i, int(probe), probeCount);
            else if (cell.IsOuterCell() && size_t(probe) >= rayCount)
                fault = FormatString("outer cell %zu needs the hull ray of probe %d, but there are %zu rays",
                                     i, int(probe), rayCount);
        }
        // All four neighbours are checked for outer cells too, since FindCell may leave through
        // any of the four faces.
        for (int k = 0; k < 4 && fault.empty(); ++k)
        {
            const int32_t neighbor = cell.neighbors[k];
            if (neighbor < 0 || size_t(neighbor) >= cellCount)
                fault =
                    FormatString("tetrahedron %zu names neighbour %d of %zu", i, int(neighbor), cellCount);
        }
    }
    // Set afresh on each call, so good data clears the mark left by an earlier fault. The loops
    // stop at the first fault, and only that one is reported.
    m_TessellationValid = fault.empty();
    if (!m_TessellationValid)
        ErrorStringObject(
            FormatString("Light probes '%s' have a broken tessellation (%s); they are used without "
                         "tetrahedra.",
                         GetName(), fault.c_str())
                .c_str(),
            GetInstanceID());
}

void LightProbes::RebuildProbeSetMap()
{
    // Pairs are appended unsorted and sorted once at the end, which Find depends on. The sort is
    // not stable, so if two sets share a hash, which of them Find gives is not fixed.
    std::vector<std::pair<Hash128, ProbeSetIndex>>& pairs = m_ProbeSetMap.Pairs();
    pairs.clear();
    for (const ProbeSetIndex& set : m_Data.m_ProbeSets)
        pairs.push_back(std::make_pair(set.m_Hash, set));
    std::sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
}

// Answers -1 for an unknown hash, and also for a known one while the map has not been rebuilt from
// the current sets.
int32_t LightProbes::GetProbeSetOffset(const Hash128& hash) const
{
    const ProbeSetIndex* set = m_ProbeSetMap.Find(hash);
    return set != nullptr ? set->m_Offset : -1;
}

// Returns offset and size, or -1 and 0 when no set matches. The scan is linear, and the first set
// with the hash wins.
std::pair<int32_t, int32_t> LightProbes::GetProbeSetRange(const Hash128& hash) const
{
    // From the loaded sets themselves: the hash map is built only by the realtime GI set-up, and
    // baked probes are read without it.
    for (const ProbeSetIndex& set : m_Data.m_ProbeSets)
        if (set.m_Hash == hash)
            return {set.m_Offset, set.m_Size};
    return {-1, 0};
}

std::pair<int32_t, int32_t> LightProbes::GetNonTetrahedralizedProbeSet(const Hash128& hash) const
{
    // Two steps: the hash gives an index into m_ProbeSets, and the set there gives the offset and
    // size.
    const int32_t* index = m_Data.m_NonTetrahedralizedProbeSetIndexMap.Find(hash);
    // The stored index is outside data too.
    if (index == nullptr || *index < 0 || size_t(*index) >= m_Data.m_ProbeSets.size())
        return {-1, 0};
    const ProbeSetIndex& set = m_Data.m_ProbeSets[size_t(*index)];
    return {set.m_Offset, set.m_Size};
}

void LightProbes::AttachRealtimeProbeBuffer(const RealtimeProbeBuffer* buffer)
{
    // The pointer is kept, not the contents, so the buffer must outlive its use here or be
    // detached with null. A buffer whose count differs from the probe count is ignored, and the
    // one attached before stays in place.
    if (buffer == nullptr)
        m_RealtimeProbeBuffer = nullptr;
    else if (buffer->count == uint32_t(GetProbeCount()))
        m_RealtimeProbeBuffer = buffer;
}

// --- interpolation -------------------------------------------------------------------------------

void GetTriangleBarycentric(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p,
                            float out[3])
{
    // The triangle is projected along the largest component of its normal, which keeps the
    // projected area as large as possible and the division by it accurate.
    const Vector3f n = Cross(b - a, c - a);
    const float ax = std::fabs(n.x);
    const float ay = std::fabs(n.y);
    const float az = std::fabs(n.z);
    // The two kept axes in the order whose 2D cross product is the dropped axis's normal component.
    int u;
    int v;
    float area;
    if (ax >= ay && ax >= az)
    {
        u = 1;
        v = 2;
        area = n.x;
    }
    else if (ay >= az)
    {
        u = 2;
        v = 0;
        area = n.y;
    }
    else
    {
        u = 0;
        v = 1;
        area = n.z;
    }
    auto cross2 = [u, v](const Vector3f& o, const Vector3f& x, const Vector3f& y)
    { return (x[u] - o[u]) * (y[v] - o[v]) - (x[v] - o[v]) * (y[u] - o[u]); };
    // A triangle without area has no barycentric coordinates, so the three corners share equally.
    // The finite test below does the same for areas so small that the division overflows, and for
    // NaN input.
    if (area == 0.0f)
    {
        out[0] = out[1] = out[2] = 1.0f / 3.0f;
        return;
    }
    const float inverse = 1.0f / area;
    // A corner's weight is the signed area of the triangle that p forms with the other two
    // corners, over the whole area. For corners (0,0,0), (1,0,0), (0,1,0) and p = (0.25,0.25,0)
    // the weights are 0.5, 0.25 and 0.25. Outside the triangle at least one weight is negative,
    // which steers the walk in FindCell.
    const float b0 = cross2(p, b, c) * inverse;
    const float b1 = cross2(p, c, a) * inverse;
    if (!std::isfinite(b0) || !std::isfinite(b1))
    {
        out[0] = out[1] = out[2] = 1.0f / 3.0f;
        return;
    }
    out[0] = b0;
    out[1] = b1;
    out[2] = 1.0f - b0 - b1;
}

void LightProbes::GetOuterCellWeights(const Tetrahedron& cell, const Vector3f& p0, const Vector3f& p1,
                                      const Vector3f& p2, const Vector3f& position, float weights[4]) const
{
    const float side = Dot(Cross(p2 - p0, p1 - p0), position - p0);
    if (side < 0.0f)
    {
        // Inside the hull: on through the hull triangle (face 3).
        weights[0] = weights[1] = weights[2] = 0.0f;
        // The lowest of the four weights, so FindCell picks corner 3 and moves on to neighbors[3].
        weights[3] = -1.0f;
        return;
    }
    // The matrix turns the position into the coefficients of a polynomial in t. Its root tells how
    // far to push the three corners along their hull rays until their plane passes through the
    // position.
    const float(&e)[3][4] = cell.matrix.e;
    const float a = e[0][0] * position.x + e[0][1] * position.y + e[0][2] * position.z + e[0][3];
    const float b = e[1][0] * position.x + e[1][1] * position.y + e[1][2] * position.z + e[1][3];
    const float c = e[2][0] * position.x + e[2][1] * position.y + e[2][2] * position.z + e[2][3];
    // A fourth index of -1 selects the cubic, whose leading coefficient is an implied 1; otherwise
    // the same three numbers are the coefficients of a quadratic.
    const float t = cell.indices[3] == -1 ? float(SolveProbeCubic(a, b, c)) : SolveProbeQuadratic(a, b, c);
    const dynamic_array<Vector3f>& rays = m_Data.m_Tetrahedralization.m_HullRays;
    const Vector3f q0 = p0 + rays[size_t(cell.indices[0])] * t;
    const Vector3f q1 = p1 + rays[size_t(cell.indices[1])] * t;
    const Vector3f q2 = p2 + rays[size_t(cell.indices[2])] * t;
    GetTriangleBarycentric(q0, q1, q2, position, weights);
    // Zero, not negative, so that the three triangle weights alone decide whether the walk ends
    // here.
    weights[3] = 0.0f;
}

void LightProbes::FindCell(const Vector3f& position, int32_t& cell, float weights[4]) const
{
    const dynamic_array<Tetrahedron>& cells = m_Data.m_Tetrahedralization.m_Tetrahedra;
    const int32_t count = int32_t(GetTetrahedraCount());
    if (count == 0)
    {
        cell = -1;
        weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
        return;
    }
    const Vector3f* positions = m_Data.m_Positions.data();
    // The incoming cell is a hint, normally the result of the last lookup, which keeps the walk
    // short for small movements. An index out of range, such as -1, starts at cell 0.
    int32_t current = cell < 0 || cell >= count ? 0 : cell;
    int32_t previous = -1;
    int32_t beforePrevious = -1;
    for (int32_t moves = 0;; ++moves)
    {
        const Tetrahedron& t = cells[size_t(current)];
        if (t.IsOuterCell())
            GetOuterCellWeights(t, positions[t.indices[0]], positions[t.indices[1]], positions[t.indices[2]],
                                position, weights);
        else
        {
            // Positions are taken relative to corner 3, so the matrix's fourth column is not
            // needed and the last weight is what the other three leave of 1.
            const Vector3f d = position - positions[t.indices[3]];
            const float(&e)[3][4] = t.matrix.e;
            weights[0] = e[0][0] * d.x + e[0][1] * d.y + e[0][2] * d.z;
            weights[1] = e[1][0] * d.x + e[1][1] * d.y + e[1][2] * d.z;
            weights[2] = e[2][0] * d.x + e[2][1] * d.y + e[2][2] * d.z;
            weights[3] = ((1.0f - weights[0]) - weights[1]) - weights[2];
        }
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            break;
        // Rounding on a shared face can send the walk back and forth between two cells. On a path
        // 5, 8, 5 the third visit stops here, with cell 5 and its weights, even if one is slightly
        // negative.
        if (current == beforePrevious)
            break;
        // The walk leaves through the face opposite the corner with the lowest weight: 0.6, -0.3,
        // 0.8, -0.1 picks corner 1. The comparisons are strict, so on a tie the later corner wins.
        int corner;
        if (weights[0] < weights[1] && weights[0] < weights[2] && weights[0] < weights[3])
            corner = 0;
        else if (weights[1] < weights[2] && weights[1] < weights[3])
            corner = 1;
        else if (weights[2] < weights[3])
            corner = 2;
        else
            corner = 3;
        // Bounds the walk to as many visits as there are cells, should a longer cycle occur.
        // Stopping before current changes keeps the returned cell and weights a matching pair.
        if (moves + 1 >= count)
            break;
        beforePrevious = previous;
        previous = current;
        current = t.neighbors[corner];
    }
    cell = current;
}

void LightProbes::GetProbeSH(int32_t probe, float realtimeWeight, SphericalHarmonicsL2& out) const
{
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends. A probe without baked coefficients starts from zero and can still receive the
    // realtime part.
    if (uint32_t(probe) < m_BakedCoefficients.size())
        out = m_BakedCoefficients[size_t(probe)];
    else
        out.SetZero();
    if (m_RealtimeProbeBuffer != nullptr && uint32_t(probe) < m_RealtimeProbeBuffer->count)
        out.AddWeightedL1(m_RealtimeProbeBuffer->records[probe], realtimeWeight);
}

namespace
{
void ApplyProbeColorSpace(SphericalHarmonicsL2& sh)
{
    if (PlayerSettingsValue() == kGammaColorSpace)
        sh.ConvertLinearToGamma();
}
} // namespace

// Returns true even for an index out of range, where the result is zero, so the answer says
// nothing about whether the probe exists.
bool LightProbes::GetSingleProbeSH(int32_t probe, float realtimeWeight, SphericalHarmonicsL2& out) const
{
    GetProbeSH(probe, realtimeWeight, out);
    ApplyProbeColorSpace(out);
    return true;
}

// Adds to out without clearing it, so the caller must zero it first. The cell must be a valid
// index, with weights that belong to it.
void LightProbes::InterpolateCell(int32_t cell, const float weights[4], float realtimeWeight,
                                  SphericalHarmonicsL2& out) const
{
    const Tetrahedron& t = m_Data.m_Tetrahedralization.m_Tetrahedra[size_t(cell)];
    const int corners = t.IsOuterCell() ? 3 : 4;
    SphericalHarmonicsL2 probe;
    for (int i = 0; i < corners; ++i)
    {
        GetProbeSH(t.indices[i], realtimeWeight, probe);
        out.AddWeighted(probe, weights[i]);
    }
    // Once, after blending: the correction is not linear.
    ApplyProbeColorSpace(out);
}

void LightProbes::GetInterpolatedProbe(const Vector3f& position, float realtimeWeight, int32_t& cell,
                                       float weights[4], SphericalHarmonicsL2& out) const
{
    out.SetZero();
    // Without a usable tessellation the result stays zero, and cell becomes -1, which FindCell
    // later takes as no hint.
    if (GetTetrahedraCount() == 0 || m_Data.m_Positions.empty())
    {
        cell = -1;
        weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
        return;
    }
    FindCell(position, cell, weights);
    if (cell < 0 || size_t(cell) >= GetTetrahedraCount())
        return;
    InterpolateCell(cell, weights, realtimeWeight, out);
}
