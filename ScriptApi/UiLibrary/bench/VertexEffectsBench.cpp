// Outline on 1,000 glyph quads (4,000 vertices become 20,000: four shadow copies, then the
// originals) against writing the same 20,000 vertices into a presized array in one loop. Both
// start from the same 4,000 source vertices each iteration; the outline works in a reused vertex
// list as a graphic's pooled list is reused between rebuilds.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingRuntimeStart.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "ScriptApi/UiLibrary/UI/Internal/ManagedListEdits.h"
#include "ScriptApi/UiLibrary/UI/Shadow.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace VertexEffectsBench
{
using OrvexEngine::Color32;
using OrvexEngine::UIVertex;
using OrvexEngine::Vector2;
using OrvexEngine::Vector3;

constexpr int kQuads = 1000;
constexpr int kSourceVertices = kQuads * 4;
constexpr int kOutlinedVertices = kSourceVertices * 5;

// An outline that counts as active without a scene behind it.
struct BenchOutline : OrvexEngine::UI::Outline
{
    bool IsActive() const { return true; }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<BenchOutline>("Bench.dll", "Bench", "BenchOutline",
                                            Managed::ClassOf<OrvexEngine::UI::Outline>())
            .Method<&BenchOutline::IsActive>("IsActive", Managed::kMethodPublic | Managed::kMethodVirtual)
            .Done();
    }
};

struct World
{
    std::vector<UIVertex> m_Source;
    Managed::List<UIVertex>* m_List = nullptr;
    BenchOutline* m_Outline = nullptr;

    World()
    {
        InitializeMainThreadAllocators();
        CreateScriptingRootDomain();
        RegisterUiLibraryClasses();
        // A line of glyphs, 10 x 14 each.
        for (int q = 0; q < kQuads; ++q)
        {
            const float x = float(q % 50) * 11.0f;
            const float y = float(q / 50) * 16.0f;
            const Vector3 corners[4] = {{x, y, 0}, {x, y + 14, 0}, {x + 10, y + 14, 0}, {x + 10, y, 0}};
            for (int i = 0; i < 4; ++i)
            {
                UIVertex v = UIVertex::simpleVert;
                v.position = corners[i];
                v.uv0 = Vector2(float(i >= 2), float(i == 1 || i == 2));
                m_Source.push_back(v);
            }
        }
        m_List = static_cast<Managed::List<UIVertex>*>(
            Managed::ListNew(Managed::ClassOf<Managed::List<UIVertex>>(), kSourceVertices));
        Managed::GCHandleNew(m_List);
        m_Outline =
            static_cast<BenchOutline*>(Managed::ObjectNewConstructed(Managed::ClassOf<BenchOutline>()));
        Managed::GCHandleNew(m_Outline);
    }

    // The list holding the source vertices again (its capacity kept).
    void Refill()
    {
        OrvexEngine::UI::ListReserve(m_List, kSourceVertices);
        std::memcpy(m_List->m_Items->Data(), m_Source.data(), sizeof(UIVertex) * size_t(kSourceVertices));
        m_List->m_Size = kSourceVertices;
    }
};

World& TheWorld()
{
    static World* const s_World = new World;
    return *s_World;
}

void BM_OutlineGlyphQuads(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state)
    {
        world.Refill();
        world.m_Outline->ModifyVertices(world.m_List);
        benchmark::DoNotOptimize(world.m_List->m_Size);
    }
    if (world.m_List->m_Size != kOutlinedVertices)
        state.SkipWithError("the outline did not make 20,000 vertices");
}
BENCHMARK(BM_OutlineGlyphQuads)->Unit(benchmark::kMicrosecond);

// The same 20,000 vertices written in one pass into a presized array.
void BM_PresizedArrayOneLoop(benchmark::State& state)
{
    World& world = TheWorld();
    std::vector<UIVertex> out(kOutlinedVertices);
    const Color32 shadow(0, 0, 0, 127);
    const float offsets[4][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
    for (auto _ : state)
    {
        const UIVertex* source = world.m_Source.data();
        UIVertex* target = out.data();
        for (int i = 0; i < kSourceVertices; ++i)
        {
            UIVertex v = source[i];
            target[4 * kSourceVertices + i] = v;
            const uint8_t alpha = uint8_t((int32_t(shadow.a) * int32_t(v.color.a)) / 255);
            for (int b = 0; b < 4; ++b)
            {
                UIVertex copy = v;
                copy.position.x += offsets[b][0];
                copy.position.y += offsets[b][1];
                copy.color = Color32(shadow.r, shadow.g, shadow.b, alpha);
                target[b * kSourceVertices + i] = copy;
            }
        }
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PresizedArrayOneLoop)->Unit(benchmark::kMicrosecond);
} // namespace VertexEffectsBench
