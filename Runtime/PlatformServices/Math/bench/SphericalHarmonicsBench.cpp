/*
 * Times the in-place linear-to-gamma conversion of one set of spherical harmonics coefficients,
 * through the member function and through a scalar reference, on the same deterministic input.
 */
#include "Runtime/PlatformServices/Math/Internal/SphericalHarmonicsProducts.h"
#include "Runtime/PlatformServices/Math/SphericalHarmonics.h"

#include <benchmark/benchmark.h>

namespace
{
SphericalHarmonicsL2 Probe()
{
    SphericalHarmonicsL2 sh;
    // Coefficients rise inside a group of nine and drop slightly per group: n = 13 gives 0.1 +
    // 0.12 - 0.01 = 0.21.
    for (int n = 0; n < 27; ++n)
        sh.sh[n] = 0.1f + 0.03f * float(n % 9) - 0.01f * float(n / 9);
    return sh;
}

void BM_SHConvertLinearToGamma(benchmark::State& state)
{
    const SphericalHarmonicsL2 probe = Probe();
    for (auto _ : state)
    {
        // The conversion overwrites its operand, so a fresh copy keeps iterations from converting
        // their own output.
        SphericalHarmonicsL2 sh = probe;
        sh.ConvertLinearToGamma();
        benchmark::DoNotOptimize(sh);
    }
}
BENCHMARK(BM_SHConvertLinearToGamma);

// The one-channel-at-a-time reference the vector path must beat.
void BM_SHConvertLinearToGammaScalar(benchmark::State& state)
{
    const SphericalHarmonicsL2 probe = Probe();
    for (auto _ : state)
    {
        SphericalHarmonicsL2 sh = probe;
        ConvertLinearToGammaReference(sh);
        benchmark::DoNotOptimize(sh);
    }
}
BENCHMARK(BM_SHConvertLinearToGammaScalar);
} // namespace
