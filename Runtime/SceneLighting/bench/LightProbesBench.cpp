// The light-probe cell walk for a renderer moving 0.1 per query through a 10 x 10 x 10 probe grid
// (five tetrahedra per cube, outer cells on the grid's faces): the walk from the renderer's last
// cell against a walk from cell 0 and against a scan of every cell, timed in the same run
// ("walk0_ratio" and "scan_ratio" are those times over the hinted walk's).
#include "PlayerData/Builder/LightProbeCells/LightProbeCells.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/SceneLighting/LightProbes.h"
#include "Runtime/SceneLighting/bench/LightingBenchClasses.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int kProbeBenchGrid = 10;
constexpr int kProbeBenchQueries = 2000;

int ProbeBenchIndex(int x, int y, int z)
{
    // x varies fastest, matching the order in which ProbeBenchGridSource appends positions: (2, 3,
    // 4) gives 2 + 10 * (3 + 10 * 4) = 432.
    return x + kProbeBenchGrid * (y + kProbeBenchGrid * z);
}

// Cubes split into five tetrahedra around the corners of odd coordinate sum, so that neighbouring
// cubes cut their shared faces along the same diagonal.
LightProbeSource ProbeBenchGridSource()
{
    LightProbeSource source;
    // 4.5 for a grid of 10, which falls between probes. An odd grid size would put a probe exactly
    // on the centre, and normalising its ray below would divide by zero.
    const float centre = 0.5f * float(kProbeBenchGrid - 1);
    for (int z = 0; z < kProbeBenchGrid; ++z)
        for (int y = 0; y < kProbeBenchGrid; ++y)
            for (int x = 0; x < kProbeBenchGrid; ++x)
            {
                source.positions.push_back(Vector3f(float(x), float(y), float(z)));
                const Vector3f out(float(x) - centre, float(y) - centre, float(z) - centre);
                // Every probe gets a ray, inner ones included, so that rays and positions share
                // one index.
                source.hullRays.push_back(out * (1.0f / Magnitude(out)));
            }
    // One cube fewer than probes along each axis: 9 * 9 * 9 = 729 cubes and 3645 tetrahedra.
    for (int z = 0; z + 1 < kProbeBenchGrid; ++z)
        for (int y = 0; y + 1 < kProbeBenchGrid; ++y)
            for (int x = 0; x + 1 < kProbeBenchGrid; ++x)
            {
                std::vector<std::array<int, 3>> odd, even;
                for (int k = 0; k < 8; ++k)
                {
                    // The three bits of k select the corner, so k = 5 is (x + 1, y, z + 1). Four
                    // corners have an odd sum and four an even one.
                    const std::array<int, 3> c = {x + (k & 1), y + ((k >> 1) & 1), z + ((k >> 2) & 1)};
                    ((c[0] + c[1] + c[2]) % 2 != 0 ? odd : even).push_back(c);
                }
                auto index = [](const std::array<int, 3>& c) { return ProbeBenchIndex(c[0], c[1], c[2]); };
                // The four odd corners form the middle tetrahedron; each even corner then cuts off
                // one of the remaining four.
                source.tetrahedra.push_back({index(odd[0]), index(odd[1]), index(odd[2]), index(odd[3])});
                for (const std::array<int, 3>& corner : even)
                {
                    std::array<int, 4> cell = {index(corner), 0, 0, 0};
                    int n = 1;
                    // A distance of 1 along the axes picks the corners joined to this one by a
                    // cube edge. There are exactly three and all are odd, so n stops at 4 and the
                    // array is filled: in the first cube, (0, 0, 0) takes (1, 0, 0), (0, 1, 0) and
                    // (0, 0, 1).
                    for (const std::array<int, 3>& other : odd)
                        if (std::abs(other[0] - corner[0]) + std::abs(other[1] - corner[1]) +
                                std::abs(other[2] - corner[2]) ==
                            1)
                            cell[size_t(n++)] = index(other);
                    source.tetrahedra.push_back(cell);
                }
            }
    return source;
}

// A closed path through the grid and out past its faces, 0.1 between queries.
std::vector<Vector3f> ProbeBenchPath()
{
    std::vector<Vector3f> path;
    const float centre = 0.5f * float(kProbeBenchGrid - 1);
    auto at = [centre](float s)
    {
        // x runs from -1 to 10 and z from -0.5 to 9.5, outside the grid's 0 to 9, while y stays
        // between 1.5 and 7.5. The queries therefore cross both inner and outer cells.
        return Vector3f(centre + 5.5f * std::cos(s), centre + 3.0f * std::sin(2.0f * s),
                        centre + 5.0f * std::sin(s));
    };
    float s = 0.0f;
    Vector3f previous = at(s);
    path.push_back(previous);
    while (int(path.size()) < kProbeBenchQueries)
    {
        // Small parameter steps until the renderer has moved 0.1.
        float step = 0.001f;
        Vector3f next = at(s + step);
        // Stops at the first step that reaches the distance, so gaps are 0.1 or slightly more. The
        // step starts small again for every point because the curve's speed varies.
        while (Magnitude(next - previous) < 0.1f)
        {
            step += 0.001f;
            next = at(s + step);
        }
        s += step;
        previous = next;
        path.push_back(next);
    }
    return path;
}

// Every cell in order until one holds the position.
int32_t ProbeBenchScan(const LightProbes& probes, const Vector3f& position, float weights[4])
{
    const LightProbeData& data = probes.GetData();
    const dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const Tetrahedron& t = cells[i];
        const Vector3f* p = data.m_Positions.data();
        if (t.IsOuterCell())
            probes.GetOuterCellWeights(t, p[t.indices[0]], p[t.indices[1]], p[t.indices[2]], position,
                                       weights);
        else
        {
            // The fourth probe is the origin of the cell's matrix, which turns the offset into the
            // first three weights.
            const Vector3f d = position - p[t.indices[3]];
            for (int r = 0; r < 3; ++r)
                weights[r] = t.matrix.e[r][0] * d.x + t.matrix.e[r][1] * d.y + t.matrix.e[r][2] * d.z;
            // The weights sum to 1, so 0.2, 0.3 and 0.4 leave 0.1 for the fourth probe.
            weights[3] = ((1.0f - weights[0]) - weights[1]) - weights[2];
        }
        // Zero counts as inside, so on a shared face the cell with the lower index wins. A NaN
        // weight fails the test.
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return int32_t(i);
    }
    return -1;
}

void BM_LightProbesFindCellHintedAgainstWalkFromZeroAndScan(benchmark::State& state)
{
    EnsureLightingBenchClasses();
    LightProbeData data;
    std::string error;
    // Leaves before the probes object is produced, so there is nothing to destroy on this path.
    if (!BuildLightProbeCells(ProbeBenchGridSource(), data, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* probes = static_cast<LightProbes*>(
        Object::Produce(LightProbes::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The coefficient array is empty: the benchmark only looks up cells and never blends lighting.
    probes->SetData(data, dynamic_array<SphericalHarmonicsL2>());
    const std::vector<Vector3f> path = ProbeBenchPath();
    using Clock = std::chrono::steady_clock;
    double hintedSeconds = 0.0, zeroSeconds = 0.0, scanSeconds = 0.0;
    int mismatches = 0;
    // The framework's own time covers all three methods together; the counters set below separate
    // them.
    for (auto _ : state)
    {
        float weights[4];
        int32_t hint = -1;
        int64_t sum = 0;
        const auto t0 = Clock::now();
        for (const Vector3f& position : path)
        {
            // FindCell updates the hint in place, so each query starts from the previous answer.
            // Only the first of a pass starts from -1.
            probes->FindCell(position, hint, weights);
            sum += hint;
        }
        const auto t1 = Clock::now();
        int64_t zeroSum = 0;
        for (const Vector3f& position : path)
        {
            // Reset for every query, or this would become a second hinted walk.
            int32_t cell = 0;
            probes->FindCell(position, cell, weights);
            zeroSum += cell;
        }
        const auto t2 = Clock::now();
        int64_t scanSum = 0;
        for (const Vector3f& position : path)
            scanSum += ProbeBenchScan(*probes, position, weights);
        const auto t3 = Clock::now();
        hintedSeconds += std::chrono::duration<double>(t1 - t0).count();
        zeroSeconds += std::chrono::duration<double>(t2 - t1).count();
        scanSeconds += std::chrono::duration<double>(t3 - t2).count();
        // Compares the totals of a whole pass, not single queries, so differences that cancel out
        // go uncounted. The scan's sum is not compared.
        mismatches += sum != zeroSum ? 1 : 0;
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(zeroSum);
        benchmark::DoNotOptimize(scanSum);
    }
    // Queries over all iterations: 0.0002 seconds for one pass of 2000 would be reported as 100
    // ns.
    const double n = double(state.iterations()) * double(path.size());
    state.counters["hinted_ns"] = hintedSeconds / n * 1e9;
    state.counters["walk0_ns"] = zeroSeconds / n * 1e9;
    state.counters["scan_ns"] = scanSeconds / n * 1e9;
    state.counters["walk0_ratio"] = hintedSeconds > 0.0 ? zeroSeconds / hintedSeconds : 0.0;
    state.counters["scan_ratio"] = hintedSeconds > 0.0 ? scanSeconds / hintedSeconds : 0.0;
    state.counters["cells"] = double(probes->GetTetrahedraCount());
    // Cells on shared faces may differ between the walks; the counts only show that they rarely do.
    state.counters["sum_mismatch_runs"] = double(mismatches);
    DestroySingleObject(probes);
}
BENCHMARK(BM_LightProbesFindCellHintedAgainstWalkFromZeroAndScan)->Unit(benchmark::kMillisecond);
} // namespace
