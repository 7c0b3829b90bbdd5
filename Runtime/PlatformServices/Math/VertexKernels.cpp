#include "Runtime/PlatformServices/Math/VertexKernels.h"

#include <cstring>
#include <emmintrin.h>

namespace
{
using Byte = unsigned char;

inline float LoadFloat(const Byte* p)
{
    float v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void Prefetch(const Byte* p)
{
    // A hint only: it never faults, so it may point past the caller's buffer.
    _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0);
}

// Writes x, y, z of v: exactly 12 bytes, never the fourth lane.
inline void Store3(Byte* out, __m128 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(out), v);
    _mm_store_ss(reinterpret_cast<float*>(out + 8), _mm_movehl_ps(v, v));
}

// x, y, z of v followed by w, 16 bytes.
inline void Store3W(Byte* out, __m128 v, float w)
{
    const __m128 zw = _mm_unpackhi_ps(v, _mm_set1_ps(w)); // (v.z, w, v.w, w)
    _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_movelh_ps(v, zw));
}

struct Columns
{
    __m128 c0, c1, c2, c3;
};

inline Columns LoadColumns(const float* m)
{
    return Columns{_mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8), _mm_loadu_ps(m + 12)};
}

// Summed left to right like the scalar reference: ((c0 x + c1 y) + c2 z) + c3.
inline __m128 TransformPoint(const Columns& m, const Byte* p)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_set1_ps(LoadFloat(p)));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_set1_ps(LoadFloat(p + 4))));
    r = _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(LoadFloat(p + 8))));
    return _mm_add_ps(r, m.c3);
}

inline __m128 TransformDirection(const Columns& m, const Byte* p)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_set1_ps(LoadFloat(p)));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_set1_ps(LoadFloat(p + 4))));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(LoadFloat(p + 8))));
}

// The same sums from a vector already loaded: lane k broadcast by a shuffle of a register, not
// a load, so a vertex costs one load per vector and the bits equal TransformPoint's.
inline __m128 TransformPointLanes(const Columns& m, __m128 p)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_shuffle_ps(p, p, 0x00));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_shuffle_ps(p, p, 0x55)));
    r = _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_shuffle_ps(p, p, 0xAA)));
    return _mm_add_ps(r, m.c3);
}

inline __m128 TransformDirectionLanes(const Columns& m, __m128 d)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_shuffle_ps(d, d, 0x00));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_shuffle_ps(d, d, 0x55)));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_shuffle_ps(d, d, 0xAA)));
}

inline __m128 LoadVector(const Byte* p)
{
    return _mm_loadu_ps(reinterpret_cast<const float*>(p));
}

inline void StoreVector(Byte* p, __m128 v)
{
    _mm_storeu_ps(reinterpret_cast<float*>(p), v);
}

// Two packed position-normal vertices (12 floats in three vectors, the same layout out): each
// output vector is three products and three sums over all four lanes, with the coefficients of
// each lane's row and part set up once, so no lane idles as in a per-vertex three-float pass. A
// direction lane adds -0.0, which leaves every value as it is, so the bits equal the reference's.
struct PackedPairCoefficients
{
    __m128 a[3], b[3], c[3], d[3];
};

inline PackedPairCoefficients MakePackedPairCoefficients(const float* m)
{
    // Output vector k holds, lane by lane, these (row, is-point) pairs.
    static constexpr int kRow[3][4] = {{0, 1, 2, 0}, {1, 2, 0, 1}, {2, 0, 1, 2}};
    static constexpr bool kPoint[3][4] = {{true, true, true, false}, {false, false, true, true}, {true, false, false, false}};
    PackedPairCoefficients k;
    for (int v = 0; v < 3; ++v)
    {
        alignas(16) float a[4], b[4], c[4], d[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            const int r = kRow[v][lane];
            a[lane] = m[r];
            b[lane] = m[4 + r];
            c[lane] = m[8 + r];
            d[lane] = kPoint[v][lane] ? m[12 + r] : -0.0f;
        }
        k.a[v] = _mm_load_ps(a);
        k.b[v] = _mm_load_ps(b);
        k.c[v] = _mm_load_ps(c);
        k.d[v] = _mm_load_ps(d);
    }
    return k;
}

inline __m128 PackedPairLane(const PackedPairCoefficients& k, int v, __m128 x, __m128 y, __m128 z)
{
    __m128 r = _mm_mul_ps(k.a[v], x);
    r = _mm_add_ps(r, _mm_mul_ps(k.b[v], y));
    r = _mm_add_ps(r, _mm_mul_ps(k.c[v], z));
    return _mm_add_ps(r, k.d[v]);
}

// Transforms pairs while two whole vertices remain; returns where it stopped.
const Byte* TransformPackedPositionNormalPairs(const Byte* in, const Byte* end, const float* matrix, Byte*& out)
{
    const PackedPairCoefficients k = MakePackedPairCoefficients(matrix);
    while (end - in >= 48)
    {
        Prefetch(in + 512);
        Prefetch(in + 536);
        // a = p0x p0y p0z n0x, b = n0y n0z p1x p1y, c = p1z n1x n1y n1z
        const __m128 a = LoadVector(in), b = LoadVector(in + 16), c = LoadVector(in + 32);
        const __m128 ab12 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)); // p0y p0y n0y n0y
        const __m128 ab21 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2)); // p0z p0z n0z n0z
        const __m128 x0 = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 0, 0));
        const __m128 y0 = _mm_shuffle_ps(ab12, ab12, _MM_SHUFFLE(2, 0, 0, 0));
        const __m128 z0 = _mm_shuffle_ps(ab21, ab21, _MM_SHUFFLE(2, 0, 0, 0));
        StoreVector(out, PackedPairLane(k, 0, x0, y0, z0));
        const __m128 x1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 2, 3, 3));
        const __m128 y1 = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 3, 0, 0));
        const __m128 z1 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(0, 0, 1, 1));
        StoreVector(out + 16, PackedPairLane(k, 1, x1, y1, z1));
        const __m128 bc21 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2)); // p1x p1x n1x n1x
        const __m128 bc32 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3)); // p1y p1y n1y n1y
        const __m128 x2 = _mm_shuffle_ps(bc21, bc21, _MM_SHUFFLE(2, 2, 2, 0));
        const __m128 y2 = _mm_shuffle_ps(bc32, bc32, _MM_SHUFFLE(2, 2, 2, 0));
        const __m128 z2 = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 0));
        StoreVector(out + 32, PackedPairLane(k, 2, x2, y2, z2));
        in += 48;
        out += 48;
    }
    return in;
}

template <int kCopy, bool kNormal, bool kTangent>
void TransformStrided(const void* input, const void* inputEnd, const void* copySource, const float* matrix,
                      void* output, int stride, const void* tangentSource)
{
    const Columns m = LoadColumns(matrix);
    const Byte* in = static_cast<const Byte*>(input);
    const Byte* end = static_cast<const Byte*>(inputEnd);
    const Byte* copy = static_cast<const Byte*>(copySource);
    const Byte* tangent = static_cast<const Byte*>(tangentSource);
    Byte* out = static_cast<Byte*>(output);
    // Packed position-normal vertices, the commonest batched layout, go two at a time.
    if constexpr (kCopy == 0 && kNormal && !kTangent)
        if (stride == 24)
            in = TransformPackedPositionNormalPairs(in, end, matrix, out);
    // Every vertex but the last is read and written in whole 16-byte vectors: the position's and
    // the normal's fourth lane is read from bytes that still lie in this vertex or the next one,
    // and written into bytes that the next store (normal, copied bytes, tangent or the next
    // vertex) overwrites. Three-float loads and stores (two loads or stores and a shuffle each)
    // were what made the kernel slower than a plain 4 x 4 loop. The last vertex, and strides too
    // short for the normal's read to stay inside the next vertex, take the exact path below.
    constexpr int kNormalReach = kNormal ? 28 : 16; // bytes past `in` a wide read touches
    if (stride >= kNormalReach - 12 && end - in > stride)
    {
        const Byte* last = end - stride;
        while (in < last)
        {
            Prefetch(in + 512);
            StoreVector(out, TransformPointLanes(m, LoadVector(in)));
            out += 12;
            if constexpr (kNormal)
            {
                StoreVector(out, TransformDirectionLanes(m, LoadVector(in + 12)));
                out += 12;
            }
            if constexpr (kCopy > 0)
            {
                std::memcpy(out, copy, kCopy);
                out += kCopy;
                copy += stride;
            }
            if constexpr (kTangent)
            {
                const __m128 t = LoadVector(tangent);
                // The w lane comes through unchanged: x, y, z transformed, then the stored w.
                const __m128 xyz = TransformDirectionLanes(m, t);
                const __m128 zw = _mm_unpackhi_ps(xyz, _mm_shuffle_ps(t, t, 0xFF)); // (z, w, ., .)
                StoreVector(out, _mm_movelh_ps(xyz, zw));
                out += 16;
                tangent += stride;
            }
            in += stride;
        }
    }
    while (in < end)
    {
        Prefetch(in + 512);
        Store3(out, TransformPoint(m, in));
        out += 12;
        if constexpr (kNormal)
        {
            Store3(out, TransformDirection(m, in + 12));
            out += 12;
        }
        if constexpr (kCopy > 0)
        {
            std::memcpy(out, copy, kCopy);
            out += kCopy;
            copy += stride;
        }
        if constexpr (kTangent)
        {
            Store3W(out, TransformDirection(m, tangent), LoadFloat(tangent + 12));
            out += 16;
            tangent += stride;
        }
        in += stride;
    }
}

template <int kChannels>
void TransformSprites(const void* input, const void* inputEnd, const float* matrix, void* output, uint32_t color)
{
    const Columns m = LoadColumns(matrix);
    // Negated by flipping the sign bit, as unary minus does (0 - x would turn -0 into +0).
    const __m128 normal = _mm_xor_ps(m.c2, _mm_set1_ps(-0.0f));
    const Byte* in = static_cast<const Byte*>(input);
    const Byte* end = static_cast<const Byte*>(inputEnd);
    Byte* out = static_cast<Byte*>(output);
    while (in < end)
    {
        Prefetch(in + 512);
        Store3(out, TransformPoint(m, in));
        out += 12;
        if constexpr (kChannels >= 1)
        {
            Store3(out, normal);
            out += 12;
        }
        std::memcpy(out, &color, 4);
        std::memcpy(out + 4, in + 12, 8);
        out += 12;
        if constexpr (kChannels >= 2)
        {
            Store3W(out, m.c0, -1.0f);
            out += 16;
        }
        in += 20;
    }
}

inline int LoadIndex(const Byte* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// The skinning matrix of one influence record, the weighted sum accumulated in index order.
template <int kBones>
inline Columns BlendBones(const float* bones, const Byte* record)
{
    if constexpr (kBones == 1)
        return LoadColumns(bones + 16 * LoadIndex(record));
    else
    {
        const Byte* indices = record + 4 * kBones;
        const float* b = bones + 16 * LoadIndex(indices);
        __m128 w = _mm_set1_ps(LoadFloat(record));
        Columns m{_mm_mul_ps(_mm_loadu_ps(b), w), _mm_mul_ps(_mm_loadu_ps(b + 4), w),
                  _mm_mul_ps(_mm_loadu_ps(b + 8), w), _mm_mul_ps(_mm_loadu_ps(b + 12), w)};
        for (int k = 1; k < kBones; ++k)
        {
            b = bones + 16 * LoadIndex(indices + 4 * k);
            w = _mm_set1_ps(LoadFloat(record + 4 * k));
            m.c0 = _mm_add_ps(m.c0, _mm_mul_ps(_mm_loadu_ps(b), w));
            m.c1 = _mm_add_ps(m.c1, _mm_mul_ps(_mm_loadu_ps(b + 4), w));
            m.c2 = _mm_add_ps(m.c2, _mm_mul_ps(_mm_loadu_ps(b + 8), w));
            m.c3 = _mm_add_ps(m.c3, _mm_mul_ps(_mm_loadu_ps(b + 12), w));
        }
        return m;
    }
}

template <int kBones, int kChannels>
void Skin(const float* bones, const void* input, const void* inputEnd, const void* influences, void* output)
{
    constexpr int kVertexSize = kChannels == 0 ? 12 : (kChannels == 1 ? 24 : 40);
    constexpr int kRecordSize = kBones == 1 ? 4 : 8 * kBones;
    constexpr int kFirstIndex = kBones == 1 ? 0 : 4 * kBones; // the indices follow the weights
    const Byte* in = static_cast<const Byte*>(input);
    const Byte* end = static_cast<const Byte*>(inputEnd);
    const Byte* record = static_cast<const Byte*>(influences);
    Byte* out = static_cast<Byte*>(output);
    while (in < end)
    {
        Prefetch(in + 256);
        // The next record's first index is read only while a next vertex exists.
        if (in + kVertexSize < end)
            Prefetch(reinterpret_cast<const Byte*>(bones + 16 * LoadIndex(record + kRecordSize + kFirstIndex)));
        const Columns m = BlendBones<kBones>(bones, record);
        Store3(out, TransformPoint(m, in));
        if constexpr (kChannels >= 1)
            Store3(out + 12, TransformDirection(m, in + 12));
        if constexpr (kChannels >= 2)
            Store3W(out + 24, TransformDirection(m, in + 24), LoadFloat(in + 36));
        in += kVertexSize;
        out += kVertexSize;
        record += kRecordSize;
    }
}

template <int kCopy, bool kNormal>
void Strided(const void* input, const void* inputEnd, const void* copySource, const float* matrix, void* output,
             int stride)
{
    TransformStrided<kCopy, kNormal, false>(input, inputEnd, copySource, matrix, output, stride, nullptr);
}
} // namespace

#define ORVEX_DEFINE_STRIDED(copy)                                                                                   \
    void TransformVerticesStridedP##copy##Neon(const void* input, const void* inputEnd, const void* copySource,      \
                                               const float* matrix, void* output, int stride)                        \
    {                                                                                                                \
        Strided<copy, false>(input, inputEnd, copySource, matrix, output, stride);                                   \
    }                                                                                                                \
    void TransformVerticesStridedPN##copy##Neon(const void* input, const void* inputEnd, const void* copySource,     \
                                                const float* matrix, void* output, int stride)                       \
    {                                                                                                                \
        Strided<copy, true>(input, inputEnd, copySource, matrix, output, stride);                                    \
    }                                                                                                                \
    void TransformVerticesStridedPNT##copy##Neon(const void* input, const void* inputEnd, const void* copySource,    \
                                                 const float* matrix, void* output, int stride,                      \
                                                 const void* tangentSource)                                          \
    {                                                                                                                \
        TransformStrided<copy, true, true>(input, inputEnd, copySource, matrix, output, stride, tangentSource);      \
    }
ORVEX_DEFINE_STRIDED(0)
ORVEX_DEFINE_STRIDED(4)
ORVEX_DEFINE_STRIDED(8)
ORVEX_DEFINE_STRIDED(12)
ORVEX_DEFINE_STRIDED(16)
ORVEX_DEFINE_STRIDED(20)
#undef ORVEX_DEFINE_STRIDED

const TransformVerticesStridedFunc kTransformVerticesStridedPosNeon[6] = {
    TransformVerticesStridedP0Neon,  TransformVerticesStridedP4Neon,  TransformVerticesStridedP8Neon,
    TransformVerticesStridedP12Neon, TransformVerticesStridedP16Neon, TransformVerticesStridedP20Neon};
const TransformVerticesStridedFunc kTransformVerticesStridedPosNormalNeon[6] = {
    TransformVerticesStridedPN0Neon,  TransformVerticesStridedPN4Neon,  TransformVerticesStridedPN8Neon,
    TransformVerticesStridedPN12Neon, TransformVerticesStridedPN16Neon, TransformVerticesStridedPN20Neon};
const TransformVerticesStridedTangentFunc kTransformVerticesStridedPosNormalTangentNeon[6] = {
    TransformVerticesStridedPNT0Neon,  TransformVerticesStridedPNT4Neon,  TransformVerticesStridedPNT8Neon,
    TransformVerticesStridedPNT12Neon, TransformVerticesStridedPNT16Neon, TransformVerticesStridedPNT20Neon};

void TransformSpriteVerticesNeon(const void* input, const void* inputEnd, const float* matrix, void* output,
                                 uint32_t color)
{
    TransformSprites<0>(input, inputEnd, matrix, output, color);
}

void TransformSpriteVerticesNormalNeon(const void* input, const void* inputEnd, const float* matrix, void* output,
                                       uint32_t color)
{
    TransformSprites<1>(input, inputEnd, matrix, output, color);
}

void TransformSpriteVerticesNormalTangentNeon(const void* input, const void* inputEnd, const float* matrix,
                                              void* output, uint32_t color)
{
    TransformSprites<2>(input, inputEnd, matrix, output, color);
}

#define ORVEX_DEFINE_SKIN(name, bones, channels)                                                                     \
    void name(const float* boneMatrices, const void* input, const void* inputEnd, const void* influences,            \
              void* output)                                                                                          \
    {                                                                                                                \
        Skin<bones, channels>(boneMatrices, input, inputEnd, influences, output);                                    \
    }
ORVEX_DEFINE_SKIN(SkinVertices1BonePosNeon, 1, 0)
ORVEX_DEFINE_SKIN(SkinVerticesNeon, 1, 1)
ORVEX_DEFINE_SKIN(SkinVertices1BonePosNormalTangentNeon, 1, 2)
ORVEX_DEFINE_SKIN(SkinVertices2BonesPosNeon, 2, 0)
ORVEX_DEFINE_SKIN(SkinVertices2BonesPosNormalNeon, 2, 1)
ORVEX_DEFINE_SKIN(SkinVertices2BonesPosNormalTangentNeon, 2, 2)
ORVEX_DEFINE_SKIN(SkinVertices4BonesPosNeon, 4, 0)
ORVEX_DEFINE_SKIN(SkinVertices4BonesPosNormalNeon, 4, 1)
ORVEX_DEFINE_SKIN(SkinVertices4BonesPosNormalTangentNeon, 4, 2)
#undef ORVEX_DEFINE_SKIN
