// The matrix kernels against their scalar references (the naive loops).
#include "Runtime/PlatformServices/Math/Internal/KernelReference.h"
#include "Runtime/PlatformServices/Math/MatrixKernels.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Matrices lie back to back, 16 floats each. The seed is fixed, so calls with the same count
// return equal values in separate buffers, and a shorter result is a prefix of a longer one.
std::vector<float> RandomMatrices(int count)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    std::vector<float> m(size_t(16 * count));
    for (float& v : m)
        v = value(rng);
    return m;
}

// The kernel is a template argument, so reference and vector versions run through an identical
// loop; both must have exactly this signature.
template <void (*Multiply)(const float*, const float*, float*)>
void BM_Multiply(benchmark::State& state)
{
    const int count = 256;
    const std::vector<float> a = RandomMatrices(count), b = RandomMatrices(count);
    std::vector<float> out(a.size());
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            Multiply(&a[size_t(16 * i)], &b[size_t(16 * i)], &out[size_t(16 * i)]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// One call handles the whole batch: a is a single matrix shared by all elements, while b, c and
// out hold count matrices each. The loop under test is therefore the kernel's own, unlike in
// BM_Multiply, and one item is one output matrix.
template <void (*MultiplyArray)(const float*, const float*, const float*, float*, int)>
void BM_MultiplyArray(benchmark::State& state)
{
    const int count = 128; // a skinned mesh's bones
    const std::vector<float> a = RandomMatrices(1), b = RandomMatrices(count), c = RandomMatrices(count);
    std::vector<float> out(b.size());
    for (auto _ : state)
    {
        MultiplyArray(a.data(), b.data(), c.data(), out.data(), count);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Input and output are separate buffers, so this measures the out-of-place transpose only.
template <void (*Transpose)(const float*, float*)>
void BM_Transpose(benchmark::State& state)
{
    const int count = 256;
    const std::vector<float> a = RandomMatrices(count);
    std::vector<float> out(a.size());
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            Transpose(&a[size_t(16 * i)], &out[size_t(16 * i)]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

// The explicit names share a prefix per operation, so a filter such as BM_TransposeMatrix4x4 runs
// the reference and the kernel side by side.
BENCHMARK_TEMPLATE(BM_Multiply, MultiplyMatrix4x4Reference)->Name("BM_MultiplyMatrix4x4/Reference");
BENCHMARK_TEMPLATE(BM_Multiply, MultiplyMatrix4x4Neon)->Name("BM_MultiplyMatrix4x4/Kernel");
BENCHMARK_TEMPLATE(BM_MultiplyArray, MultiplyMatrixArrayReference)->Name("BM_MultiplyMatrixArray/Reference");
BENCHMARK_TEMPLATE(BM_MultiplyArray, MultiplyMatrixArrayNeon)->Name("BM_MultiplyMatrixArray/Kernel");
BENCHMARK_TEMPLATE(BM_Transpose, TransposeMatrix4x4Reference)->Name("BM_TransposeMatrix4x4/Reference");
BENCHMARK_TEMPLATE(BM_Transpose, TransposeMatrix4x4Neon)->Name("BM_TransposeMatrix4x4/Kernel");
