// The 4x4 product (vector path against its scalar reference and a textbook triple loop), the two
// inverses, and the strided point transform against a plain loop, in the same run.

#include "Runtime/PlatformServices/Math/Matrix4x4.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int kMatrixCount = 256;

// The seed is fixed, so each call returns the same matrices and the benchmarks compare equal work.
std::vector<Matrix4x4f> MakeMatrices()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Matrix4x4f> matrices(kMatrixCount);
    for (Matrix4x4f& m : matrices)
    {
        // Four independent values in [-1, 1) rarely form a unit quaternion, so they are normalised
        // to make a pure rotation.
        const Quaternionf q = NormalizeSafe(Quaternionf(unit(rng), unit(rng), unit(rng), unit(rng)));
        // A translation, rotation and scale give an affine matrix, which the 3x4 products and
        // InvertAffine rely on. No scale factor is zero, so the inverses exist: the determinant is
        // about 1.5 * 0.75 * 1.25 = 1.41.
        m.SetTRS(Vector3f(unit(rng), unit(rng), unit(rng)), q, Vector3f(1.5f, 0.75f, 1.25f));
    }
    return matrices;
}

// Elements are stored while a and b are still being read, so out must be a different matrix from
// both. With out == a, storing (0, 0) would already spoil the sum for (0, 1).
void NaiveMultiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.Get(r, k) * b.Get(k, c);
            out.Get(r, c) = sum;
        }
}

// Taking the callable as a template parameter lets the compiler inline it, so the small kernels
// are not measured through a function pointer wrapper.
template <typename Multiply>
void RunProduct(benchmark::State& state, Multiply multiply)
{
    const std::vector<Matrix4x4f> matrices = MakeMatrices();
    std::vector<Matrix4x4f> out(kMatrixCount);
    for (auto _ : state)
    {
        // Each matrix is paired with its successor, and the last, 255, wraps to 0. Results go to a
        // separate array, so the inputs stay the same from one iteration to the next.
        for (int i = 0; i < kMatrixCount; ++i)
            multiply(matrices[i], matrices[(i + 1) % kMatrixCount], out[i]);
        // Exposing the pointer and then clobbering memory forces the stores into out to happen;
        // otherwise the compiler could drop results that nobody reads.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}

void BM_MultiplyMatrices4x4(benchmark::State& state)
{
    RunProduct(state, [](const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& o) { MultiplyMatrices4x4(&a, &b, &o); });
}
void BM_MultiplyMatrices4x4REF(benchmark::State& state)
{
    RunProduct(state, [](const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& o) { MultiplyMatrices4x4REF(&a, &b, &o); });
}
void BM_MultiplyMatricesNaive(benchmark::State& state) { RunProduct(state, NaiveMultiply); }
void BM_MultiplyMatrices3x4(benchmark::State& state) { RunProduct(state, MultiplyMatrices3x4); }
void BM_MultiplyMatrices3x4REF(benchmark::State& state) { RunProduct(state, MultiplyMatrices3x4REF); }

void BM_InvertGeneral(benchmark::State& state)
{
    // The second operand is ignored, so both inverses run in the same loop as the products and one
    // item is one inversion.
    RunProduct(state, [](const Matrix4x4f& a, const Matrix4x4f&, Matrix4x4f& o) { Matrix4x4f::Invert(a, o); });
}
void BM_InvertAffine(benchmark::State& state)
{
    RunProduct(state, [](const Matrix4x4f& a, const Matrix4x4f&, Matrix4x4f& o) { Matrix4x4f::InvertAffine(a, o); });
}

// Points interleaved with a second 12-byte channel, as in a vertex buffer.
enum class TransformPath
{
    kVector,
    kReference,
    kNaive,
};

void RunTransform(benchmark::State& state, TransformPath path)
{
    const int count = int(state.range(0));
    // Six floats per vertex make the 24-byte input stride passed below: the position in the first
    // three, the other channel in the last three.
    std::vector<float> in(size_t(count) * 6);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(i % 17) * 0.25f;
    std::vector<Vector3f> out(static_cast<size_t>(count));
    // The matrix is copied out before the temporary vector is destroyed, so no reference into it
    // may be kept instead.
    const Matrix4x4f m = MakeMatrices()[3];
    for (auto _ : state)
    {
        // The path is chosen once per iteration, not per point, so its cost is spread over the
        // whole batch.
        if (path == TransformPath::kNaive)
        {
            for (int i = 0; i < count; ++i)
            {
                const float* p = &in[size_t(i) * 6];
                Vector3f r;
                for (int k = 0; k < 3; ++k)
                    r[k] = m.Get(k, 0) * p[0] + m.Get(k, 1) * p[1] + m.Get(k, 2) * p[2] + m.Get(k, 3);
                out[size_t(i)] = r;
            }
        }
        else if (path == TransformPath::kReference)
        {
            // Strides are in bytes and count is in points: 24 steps over both input channels, 12
            // writes tightly packed vectors.
            TransformPoints3x4StridedREF(m, reinterpret_cast<const Vector3f*>(in.data()), 24, out.data(), 12, count);
        }
        else
        {
            TransformPoints3x4Strided(m, reinterpret_cast<const Vector3f*>(in.data()), 24, out.data(), 12, count);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
void BM_TransformPoints3x4Strided(benchmark::State& state) { RunTransform(state, TransformPath::kVector); }
void BM_TransformPoints3x4StridedREF(benchmark::State& state) { RunTransform(state, TransformPath::kReference); }
void BM_TransformPointsNaive(benchmark::State& state) { RunTransform(state, TransformPath::kNaive); }

void BM_EulerRoundTrip(benchmark::State& state)
{
    // The angles are fed back in, so each conversion depends on the previous one and cannot be
    // moved out of the loop.
    Vector3f euler(0.3f, 1.1f, -0.7f);
    for (auto _ : state)
    {
        const Quaternionf q = EulerToQuaternion(euler);
        QuaternionToEuler(euler, q);
        benchmark::DoNotOptimize(euler);
    }
}
} // namespace

BENCHMARK(BM_MultiplyMatrices4x4);
BENCHMARK(BM_MultiplyMatrices4x4REF);
BENCHMARK(BM_MultiplyMatricesNaive);
BENCHMARK(BM_MultiplyMatrices3x4);
BENCHMARK(BM_MultiplyMatrices3x4REF);
BENCHMARK(BM_InvertGeneral);
BENCHMARK(BM_InvertAffine);
// The argument is the point count that RunTransform reads with state.range(0), so these three must
// be registered with one.
BENCHMARK(BM_TransformPoints3x4Strided)->Arg(4096);
BENCHMARK(BM_TransformPoints3x4StridedREF)->Arg(4096);
BENCHMARK(BM_TransformPointsNaive)->Arg(4096);
BENCHMARK(BM_EulerRoundTrip);
