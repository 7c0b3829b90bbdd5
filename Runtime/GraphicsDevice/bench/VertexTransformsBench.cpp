// The strided transform dispatcher on 65,000 position-normal vertices against a naive loop that
// multiplies each point and normal by the full 4x4 matrix.
#include "Runtime/GraphicsDevice/VertexTransforms.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kTransformBenchVertices = 65000;

Matrix4x4f TransformBenchMatrix()
{
    Matrix4x4f m;
    m.SetIdentity();
    float* p = m.GetPtr();
    // A rotation about z with cosine 0.8 and sine 0.6, then a move by (3, -1, 2).
    p[0] = 0.8f, p[1] = 0.6f, p[4] = -0.6f, p[5] = 0.8f, p[12] = 3, p[13] = -1, p[14] = 2;
    return m;
}

void BM_TransformVerticesStridedDispatch(benchmark::State& state)
{
    // Six floats per vertex, position then normal, make the 24-byte stride passed below. The
    // output has the same size because both channels are written packed.
    std::vector<float> source(size_t(kTransformBenchVertices) * 6, 0.5f), out(source.size());
    const Matrix4x4f m = TransformBenchMatrix();
    for (auto _ : state)
    {
        // Normal at 12, no tangent, no extra data and no flags select kernel index 0 of the
        // position-normal table, so the scalar fallback is not what gets timed.
        TransformVerticesStridedDispatch(out.data(), m, kTransformBenchVertices, source.data(), 12, -1, 24, nullptr, 0,
                                         0, 0);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kTransformBenchVertices);
}
BENCHMARK(BM_TransformVerticesStridedDispatch);

void BM_NaiveMatrixLoop(benchmark::State& state)
{
    std::vector<float> source(size_t(kTransformBenchVertices) * 6, 0.5f), out(source.size());
    const Matrix4x4f matrix = TransformBenchMatrix();
    const float* m = matrix.GetPtr();
    for (auto _ : state)
    {
        for (int v = 0; v < kTransformBenchVertices; ++v)
        {
            const float* in = &source[size_t(v) * 6];
            float* o = &out[size_t(v) * 6];
            for (int part = 0; part < 2; ++part)
            {
                // Part 0 is the position and part 1 the normal. A w of 0 cancels the translation
                // for the normal while keeping the same arithmetic for both.
                const float w = part == 0 ? 1.0f : 0.0f;
                for (int r = 0; r < 3; ++r)
                    o[3 * part + r] = m[r] * in[3 * part] + m[4 + r] * in[3 * part + 1] + m[8 + r] * in[3 * part + 2] +
                                      m[12 + r] * w;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kTransformBenchVertices);
}
BENCHMARK(BM_NaiveMatrixLoop);
} // namespace
