/*
 * Accumulates second-order spherical harmonic lighting in sh, nine coefficients per colour
 * channel, the channels stored back to back and premultiplied by kSHCoefficientScale. Ambient,
 * directional and L1 contributions add linearly in that stored form. The gamma conversion divides
 * the scale out, evaluates a cubic whose powers are harmonic products summed from a term list
 * built at compile time, then multiplies the scale back in. The cubic is not linear, so converting
 * a sum differs from summing converted sets: add the lights first. One template carries the
 * arithmetic of both the SSE path and the scalar reference.
 */
#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"
#include "Runtime/PlatformServices/Math/Internal/SphericalHarmonicsProducts.h"

#include <emmintrin.h>

#include <array>

// Basis constant times 1, 2/3 or 1/4 by band (index 6 also takes in the 1/3 of its polynomial).
// The negative entries cancel the negative signs in SHEvaluateBasis. No entry may be zero, because
// the gamma conversion divides by them.
const float kSHCoefficientScale[SphericalHarmonicsL2::kCoefficients] = {
    0.28209478f, -0.32573497f, 0.32573497f, -0.32573497f, 0.2731371f,
    -0.2731371f, 0.07884789f,  -0.2731371f, 0.13656855f,
};

namespace
{
constexpr float kSHBasis0 = 0.2820948f; // 1 / (2 sqrt(pi))
constexpr float kSHBasis1 = 0.4886025f; // sqrt(3 / (4 pi))
constexpr float kSHBasis4 = 1.0925485f; // sqrt(15 / (4 pi))
constexpr float kSHBasis6 = 0.9461747f; // 3 sqrt(5 / (16 pi))
constexpr float kSHBasis8 = 0.5462742f; // sqrt(15 / (16 pi))
constexpr float kOneThird = 0.33333334f;
constexpr float kDirectionalScale = 2.9567931f; // 16 pi / 17

// Each unscale factor is the reciprocal of its rescale factor, so without the cubic a coefficient
// would come back unchanged apart from rounding. Change them in pairs.
constexpr float kUnscaleBand0 = 0.2820948f;
constexpr float kUnscaleBands12 = 0.33820426f; // 17 / (16 pi)
constexpr float kRescaleBand0 = 3.5449078f;    // 2 sqrt(pi)
constexpr float kRescaleBands12 = 2.9567931f;  // 16 pi / 17

// Weights of 2.3x - 2.05455x^2 + 0.754545x^3: 0 stays 0, 0.5 gives about 0.731 and 1 gives
// 0.999995.
constexpr float kGammaLinear = 2.3f;
constexpr float kGammaSquare = 2.05455f;
constexpr float kGammaCube = 0.754545f;

// One term of (a (x) b)_k: out[k] += (g * a[i]) * b[j].
struct ProductTerm
{
    int k, i, j;
    float g;
};

constexpr int kMaxTerms = 9 * 9 * 9;

// Every ordered (i, j, k) of a non-zero product, in (k, i, j) order: the summation order of
// both the scalar and the vector path.
struct ProductTerms
{
    std::array<ProductTerm, kMaxTerms> terms{};
    int count = 0;
};

constexpr ProductTerms MakeProductTerms()
{
    float dense[9][9][9] = {};
    for (const SHTripleProduct& t : kSHTripleProducts)
    {
        const int idx[3] = {t.i, t.j, t.k};
        const int perm[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        // Assigning instead of adding matters when indices repeat: (0, 0, 0) hits one cell six
        // times and must still count once.
        for (const auto& p : perm)
            dense[idx[p[0]]][idx[p[1]]][idx[p[2]]] = t.value;
    }
    ProductTerms out;
    for (int k = 0; k < 9; ++k)
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                if (dense[i][j][k] != 0.0f)
                    out.terms[out.count++] = ProductTerm{k, i, j, dense[i][j][k]};
    return out;
}

constexpr ProductTerms kProductTerms = MakeProductTerms();
static_assert(kProductTerms.count == 83, "the second-order products have 83 ordered non-zero terms");

// Lane arithmetic: one float (the reference) or three channels in one SSE register.
inline float Mul(float a, float b)
{
    return a * b;
}
inline float Add(float a, float b)
{
    return a + b;
}
inline float Sub(float a, float b)
{
    return a - b;
}
inline float Div(float a, float b)
{
    return a / b;
}
// The unnamed argument only selects the overload, so templates can write Splat(v, Lane()).
inline float Splat(float v, float)
{
    return v;
}
inline __m128 Mul(__m128 a, __m128 b)
{
    return _mm_mul_ps(a, b);
}
inline __m128 Add(__m128 a, __m128 b)
{
    return _mm_add_ps(a, b);
}
inline __m128 Sub(__m128 a, __m128 b)
{
    return _mm_sub_ps(a, b);
}
inline __m128 Div(__m128 a, __m128 b)
{
    return _mm_div_ps(a, b);
}
inline __m128 Splat(float v, __m128)
{
    return _mm_set1_ps(v);
}

// out is cleared before a and b are read, so it must not overlap either of them. The result keeps
// only nine coefficients; higher bands of the product are dropped.
template <typename Lane> void Product(const Lane* a, const Lane* b, Lane* out)
{
    const Lane zero = Splat(0.0f, Lane());
    for (int k = 0; k < 9; ++k)
        out[k] = zero;
    for (int n = 0; n < kProductTerms.count; ++n)
    {
        const ProductTerm& t = kProductTerms.terms[size_t(n)];
        out[t.k] = Add(out[t.k], Mul(Mul(Splat(t.g, Lane()), a[t.i]), b[t.j]));
    }
}

// v in, r out (may alias): unscaled coefficients through the cubic.
template <typename Lane> void ApplyGammaCubic(Lane* v)
{
    Lane f2[9];
    Lane f3[9];
    Product(v, v, f2);
    // The cube is built from the already truncated square, so both products must finish before v
    // is overwritten below.
    Product(f2, v, f3);
    const Lane linear = Splat(kGammaLinear, Lane());
    const Lane square = Splat(kGammaSquare, Lane());
    const Lane cube = Splat(kGammaCube, Lane());
    for (int i = 0; i < 9; ++i)
        v[i] = Add(Sub(Mul(linear, v[i]), Mul(square, f2[i])), Mul(cube, f3[i]));
}

inline float UnscaleFactor(int i)
{
    return i == 0 ? kUnscaleBand0 : kUnscaleBands12;
}
inline float RescaleFactor(int i)
{
    return i == 0 ? kRescaleBand0 : kRescaleBands12;
}
} // namespace

void SphericalHarmonicsL2::SetZero()
{
    for (float& v : sh)
        v = 0.0f;
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int n = 0; n < kFloats; ++n)
        sh[n] += other.sh[n];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int n = 0; n < kFloats; ++n)
        sh[n] += other.sh[n] * weight;
}

// The input order is constant, x, y, z, while the basis keeps y, z, x at 1, 2, 3. Values are
// copied unscaled, so l1 must already be in stored form.
void SphericalHarmonicsL2::SetFromL1(SphericalHarmonicsL2& out, const float l1[3][4])
{
    for (int c = 0; c < 3; ++c)
    {
        float* channel = out.sh + 9 * c;
        channel[0] = l1[c][0];
        channel[3] = l1[c][1];
        channel[1] = l1[c][2];
        channel[2] = l1[c][3];
        for (int i = 4; i < 9; ++i)
            channel[i] = 0.0f;
    }
}

void SphericalHarmonicsL2::AddWeightedL1(const float l1[3][4], float weight)
{
    // Needs no clearing, since SetFromL1 writes all nine coefficients of the three channels.
    SphericalHarmonicsL2 temporary;
    SetFromL1(temporary, l1);
    AddWeighted(temporary, weight);
}

// Only the constant coefficient of each channel changes. It takes the colour as it is, because the
// stored constant term already includes the basis value.
void SphericalHarmonicsL2::AddAmbientLight(float r, float g, float b)
{
    sh[0] += r;
    sh[9] += g;
    sh[18] += b;
}

// d must be unit length: it is not normalised here, and the z * z - 1/3 form relies on it. For (0,
// 0, 1) only out[0], out[2] = 0.4886 and out[6] = 0.6308 are non-zero.
void SHEvaluateBasis(const Vector3f& d, float out[SphericalHarmonicsL2::kCoefficients])
{
    out[0] = kSHBasis0;
    out[1] = -kSHBasis1 * d.y;
    out[2] = kSHBasis1 * d.z;
    out[3] = -kSHBasis1 * d.x;
    out[4] = kSHBasis4 * d.x * d.y;
    out[5] = -kSHBasis4 * d.y * d.z;
    out[6] = kSHBasis6 * (d.z * d.z - kOneThird);
    out[7] = -kSHBasis4 * d.x * d.z;
    out[8] = kSHBasis8 * (d.x * d.x - d.y * d.y);
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, float r, float g, float b)
{
    float basis[kCoefficients];
    SHEvaluateBasis(direction, basis);
    const float colour[3] = {r, g, b};
    // For a channel of 1, coefficient 0 gains 2.9568 * 0.28209 * 0.28209 = 4/17, about 0.235,
    // whatever the direction.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kCoefficients; ++i)
            sh[9 * c + i] += ((colour[c] * kDirectionalScale) * basis[i]) * kSHCoefficientScale[i];
}

void SphericalHarmonicsL2::ConvertLinearToGamma()
{
    // The three channels ride in lanes 0..2; lane 3 carries zeros through the same arithmetic.
    __m128 v[9];
    for (int i = 0; i < 9; ++i)
    {
        const __m128 stored = _mm_setr_ps(sh[i], sh[9 + i], sh[18 + i], 0.0f);
        v[i] = Mul(Div(stored, _mm_set1_ps(kSHCoefficientScale[i])), _mm_set1_ps(UnscaleFactor(i)));
    }
    ApplyGammaCubic(v);
    for (int i = 0; i < 9; ++i)
    {
        const __m128 r = Mul(Mul(v[i], _mm_set1_ps(RescaleFactor(i))), _mm_set1_ps(kSHCoefficientScale[i]));
        // _mm_store_ps requires a 16-byte aligned target; going through lanes puts no such demand
        // on sh.
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, r);
        sh[i] = lanes[0];
        sh[9 + i] = lanes[1];
        sh[18 + i] = lanes[2];
    }
}

// Runs one channel at a time with the same grouping and term order as the SSE version, so keep the
// two in step when either changes.
void ConvertLinearToGammaReference(SphericalHarmonicsL2& s)
{
    for (int c = 0; c < 3; ++c)
    {
        float* channel = s.sh + 9 * c;
        float v[9];
        for (int i = 0; i < 9; ++i)
            v[i] = (channel[i] / kSHCoefficientScale[i]) * UnscaleFactor(i);
        ApplyGammaCubic(v);
        for (int i = 0; i < 9; ++i)
            channel[i] = (v[i] * RescaleFactor(i)) * kSHCoefficientScale[i];
    }
}
