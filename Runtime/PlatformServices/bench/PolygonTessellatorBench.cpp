// The tessellator against GLU's own triangles on the same contours, at 1k, 10k and 100k vertices:
// a wavy outline alone, and one with a quarter of its vertices in square holes. The gap between
// the two is our share: the mesh rebuilt from the triangles, the convex merge (poly size 8) and the
// output numbering. With holes the sweep itself grows about quadratically: joining each hole to
// the outer loop relabels the whole loop.

#include "Runtime/PlatformServices/PolygonTessellator.h"

#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
struct Outline
{
    std::vector<std::vector<float>> contours; // packed x, y
};

// About n vertices: a wavy outer (no jitter: a zigzag in the sweep direction keeps many edges on
// the sweep line at once), alone or with n / 4 vertices in square holes.
Outline MakeOutline(int n, bool withHoles)
{
    Outline outline;
    const int outerCount = withHoles ? n * 3 / 4 : n;
    std::vector<float> outer;
    for (int i = 0; i < outerCount; ++i)
    {
        const double a = i * 2.0 * 3.14159265358979 / outerCount;
        const double r = 940.0 + 50.0 * std::sin(37.0 * a);
        outer.push_back(float(std::cos(a) * r));
        outer.push_back(float(std::sin(a) * r));
    }
    outline.contours.push_back(outer);
    const int holes = (n - outerCount) / 4;
    const int side = int(std::ceil(std::sqrt(double(holes))));
    const float cell = 1000.0f / float(side);
    for (int h = 0; h < holes; ++h)
    {
        const float cx = -500.0f + cell * (float(h % side) + 0.5f);
        const float cy = -500.0f + cell * (float(h / side) + 0.5f);
        const float w = cell * 0.3f;
        outline.contours.push_back({cx - w, cy - w, cx - w, cy + w, cx + w, cy + w, cx + w, cy - w});
    }
    return outline;
}

void BM_PolygonTessellator(benchmark::State& state, int polySize, bool withHoles)
{
    const Outline outline = MakeOutline(int(state.range(0)), withHoles);
    for (auto _ : state)
    {
        PolygonTessellator* tess = PolygonTessellator::Create(nullptr);
        for (const auto& c : outline.contours)
            tess->AddContour(2, c.data(), 8, int(c.size() / 2));
        benchmark::DoNotOptimize(tess->Tessellate(kTessWindingOdd, kTessPolygons, polySize, 2, nullptr));
        benchmark::DoNotOptimize(tess->GetElementCount());
        PolygonTessellator::Destroy(tess);
    }
    state.SetComplexityN(state.range(0));
}

void GLAPIENTRY CountVertex(void*, void* user) { ++*static_cast<int64_t*>(user); }
void GLAPIENTRY IgnoreEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY IgnoreBegin(GLenum, void*) {}
void GLAPIENTRY IgnoreEnd(void*) {}

void BM_GluTriangles(benchmark::State& state, bool withHoles)
{
    const Outline outline = MakeOutline(int(state.range(0)), withHoles);
    std::vector<std::vector<GLdouble>> coords;
    for (const auto& c : outline.contours)
    {
        std::vector<GLdouble> xyz;
        for (size_t i = 0; i < c.size(); i += 2)
            xyz.insert(xyz.end(), {c[i], c[i + 1], 0.0});
        coords.push_back(std::move(xyz));
    }
    for (auto _ : state)
    {
        GLUtesselator* tess = gluNewTess();
        gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&IgnoreBegin));
        gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&CountVertex));
        gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&IgnoreEnd));
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&IgnoreEdgeFlag));
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
        gluTessNormal(tess, 0.0, 0.0, 1.0);
        int64_t corners = 0;
        gluTessBeginPolygon(tess, &corners);
        for (auto& xyz : coords)
        {
            gluTessBeginContour(tess);
            for (size_t i = 0; i < xyz.size(); i += 3)
                gluTessVertex(tess, &xyz[i], &xyz[i]);
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
        gluDeleteTess(tess);
        benchmark::DoNotOptimize(corners);
    }
    state.SetComplexityN(state.range(0));
}
} // namespace

#define ORVEX_TESS_RANGE RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity()
BENCHMARK_CAPTURE(BM_PolygonTessellator, Triangles, 3, false)->ORVEX_TESS_RANGE;
BENCHMARK_CAPTURE(BM_PolygonTessellator, ConvexUpTo8, 8, false)->ORVEX_TESS_RANGE;
BENCHMARK_CAPTURE(BM_GluTriangles, Glu, false)->ORVEX_TESS_RANGE;
BENCHMARK_CAPTURE(BM_PolygonTessellator, HolesTriangles, 3, true)->ORVEX_TESS_RANGE;
BENCHMARK_CAPTURE(BM_PolygonTessellator, HolesConvexUpTo8, 8, true)->ORVEX_TESS_RANGE;
BENCHMARK_CAPTURE(BM_GluTriangles, HolesGlu, true)->ORVEX_TESS_RANGE;
