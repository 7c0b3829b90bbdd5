// The graphic pass over 500 sliced images on one canvas (each marked, then the canvas update
// rebuilds its nine quads into its canvas renderer) against writing the same 36 vertices per image
// straight into a pre-sized array. Reported: the collected heap's bytes per rebuild once warm
// (pooled vertex lists, the scratch arrays, pooled component lists and the shared boolean boxes
// make it 0) and, apart, per marking of the 500 (the update queue's hash codes come boxed).

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Runtime/GraphicsResources/Sprite.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/bench/BenchRuntime.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/SpriteInternalCalls.h"
#include "ScriptApi/TextureInternalCalls.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <benchmark/benchmark.h>
#include <gc/gc.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ImageBench
{
using OrvexEngine::UIVertex;
using OrvexEngine::UI::Image;

// The baseline loop uses the same count, so both benchmarks produce 500 * 36 = 18,000 vertices per
// iteration and their times compare directly. Changing it changes both sides together.
constexpr int kImages = 500;
// These feed the scene's rects and sprite as well as the baseline's lines. The baseline's UV
// literals also depend on kBorder over the 32-texel texture, 8 / 32 = 0.25 and 24 / 32 = 0.75, so
// a new border or texture size needs new literals there.
constexpr float kWidth = 100.0f, kHeight = 40.0f, kBorder = 8.0f;

// The scene is built once and reused by every pass. m_Images keeps its pointers in std::vector
// storage, which the collector does not scan, so each image also needs its own GC handle to stay
// alive.
struct World
{
    RecordingScripts::RecordingWorld* m_World = nullptr;
    std::vector<Image*> m_Images;
    std::vector<::GameObject*> m_Objects;

    World()
    {
        EnsureBenchRuntime();
        RegisterUiLibraryClasses();
        MonoManager& manager = ScriptComponentTest::EnsureLoadedManager();
        ScriptComponentTest::ListImages(manager, {kUiAssemblyFileName});
        RegisterObjectInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterBehaviourInternalCalls();
        RegisterTransformInternalCalls();
        RegisterDebugInternalCalls();
        RegisterValueTypeInternalCalls();
        RegisterUIInternalCalls();
        RegisterSpriteInternalCalls();
        RegisterTextureInternalCalls();
        RegisterTexturePixelInternalCalls();
        m_World = new RecordingScripts::RecordingWorld();

        // The texture's pixels are not filled in here. Only vertices are measured, and for them
        // just the 32 x 32 size counts, through the UVs.
        auto* texture =
            static_cast<::Texture2D*>(Object::Produce(::Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(32, 32, kTexFormatRGBA32, 0, 1, 0);
        auto* sprite = static_cast<::Sprite*>(Object::Produce(::Sprite::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        sprite->Reset();
        // The border takes 8 texels from each side of the 32 x 32 sprite and leaves a 16 x 16
        // middle, which is what gives a sliced image its nine parts.
        sprite->Initialize(texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshFullRect,
                           Vector4f(kBorder, kBorder, kBorder, kBorder));
        auto* spriteWrapper = static_cast<OrvexEngine::Sprite*>(ScriptingWrapperFor(sprite));
        // The returned handle is not stored, so nothing releases it and the wrapper stays
        // reachable for the rest of the program.
        Managed::GCHandleNew(spriteWrapper);

        ::GameObject* canvas = CreateGameObject("Canvas", 1, 0, "RectTransform", "Canvas", nullptr);
        for (int i = 0; i < kImages; ++i)
        {
            ::GameObject* object = CreateGameObject("Image", 1, 0, "RectTransform", "CanvasRenderer", nullptr);
            object->GetTransform().SetParent(&canvas->GetTransform());
            auto& rect = static_cast<::RectTransform&>(object->GetTransform());
            // With both anchors on the same point, the size delta is the rect's actual size. Each
            // image is then 100 x 40 whatever the size of the canvas, as the baseline assumes.
            rect.SetAnchorMin(Vector2f(0.5f, 0.5f));
            rect.SetAnchorMax(Vector2f(0.5f, 0.5f));
            rect.SetSizeDelta(Vector2f(kWidth, kHeight));
            ::MonoBehaviour& native = m_World->AddBehaviour(*object, Managed::ClassOf<Image>(), "", true);
            auto* image = static_cast<Image*>(ScriptingWrapperFor(&native));
            Managed::GCHandleNew(image);
            image->set_type(Image::Type::Sliced);
            image->set_sprite(spriteWrapper);
            m_Images.push_back(image);
            m_Objects.push_back(object);
        }
        Pass(); // fills the pools and sizes the renderers
    }

    // Marks every image and then forces the canvas update, so the rebuild happens inside this call
    // and not at some later frame. The timed loop repeats the two steps inline because it reads
    // the heap counter between them.
    void Pass()
    {
        for (Image* image : m_Images)
            OrvexEngine::UI::Graphic::CallSetVerticesDirty(image);
        OrvexEngine::Canvas::ForceUpdateCanvases();
    }
};

World& TheWorld()
{
    // Built on the first call, so a run filtered down to the baseline alone never starts the
    // runtime. The object is never deleted, so no teardown runs at exit.
    static World* const s_World = new World;
    return *s_World;
}

void BM_GraphicPassOf500SlicedImages(benchmark::State& state)
{
    World& world = TheWorld();
    // The library may enter this function several times with different iteration counts. One
    // uncounted pass on each entry keeps first-use allocations out of the sums.
    world.Pass();
    size_t markBytes = 0, passBytes = 0;
    int64_t passes = 0;
    for (auto _ : state)
    {
        // This counter gives the bytes allocated since the start and does not fall when a
        // collection runs, so a difference of two readings is the amount allocated in between.
        const size_t start = GC_get_total_bytes();
        for (Image* image : world.m_Images)
            OrvexEngine::UI::Graphic::CallSetVerticesDirty(image);
        const size_t marked = GC_get_total_bytes();
        OrvexEngine::Canvas::ForceUpdateCanvases();
        markBytes += marked - start;
        passBytes += GC_get_total_bytes() - marked;
        ++passes;
    }
    // The max keeps the division defined if the loop ran no iteration: the counters then read 0 /
    // 1 = 0.
    const double count = double(std::max<int64_t>(passes, 1));
    // The rebuild itself, and the marking that queues the 500 images for it.
    state.counters["pass_heap_bytes"] = double(passBytes) / count;
    state.counters["mark_heap_bytes"] = double(markBytes) / count;
    // A check on the work done, read from the first image only: nine quads of four vertices should
    // show as 36. Another number means the pass did not build the mesh that the baseline writes.
    const auto* renderer = world.m_Objects[0]->QueryComponent<UI::CanvasRenderer>();
    state.counters["vertices_per_image"] = double(renderer->GetVertexCount());
}
BENCHMARK(BM_GraphicPassOf500SlicedImages)->Unit(benchmark::kMicrosecond);

// The same nine quads per image (lines from the rect and the borders, UVs 0, 0.25, 0.75, 1),
// written into one array sized for all of them.
void BM_SameVerticesIntoAPresizedArray(benchmark::State& state)
{
    // Allocated before the timed loop, so the iterations measure only the writes.
    std::vector<UIVertex> out(size_t(kImages) * 36);
    const float uv[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    for (auto _ : state)
    {
        UIVertex* v = out.data();
        for (int i = 0; i < kImages; ++i)
        {
            const float x0 = -kWidth * 0.5f, y0 = -kHeight * 0.5f;
            // The four lines per axis bound three columns and three rows. With the constants
            // above, xs is -50, -42, 42, 50 and ys is -20, -12, 12, 20. The lines stay in
            // ascending order only while two borders fit into the smaller side, here 16 into 40.
            const float xs[4] = {x0, x0 + kBorder, x0 + kWidth - kBorder, x0 + kWidth};
            const float ys[4] = {y0, y0 + kBorder, y0 + kHeight - kBorder, y0 + kHeight};
            for (int x = 0; x < 3; ++x)
                for (int y = 0; y < 3; ++y)
                {
                    // The four arrays are read by the same corner index, going bottom left, top
                    // left, top right, bottom right. For x = 0, y = 0 the positions are (-50,
                    // -20), (-50, -12), (-42, -12), (-42, -20) with UVs (0, 0), (0, 0.25), (0.25,
                    // 0.25), (0.25, 0).
                    const float px[4] = {xs[x], xs[x], xs[x + 1], xs[x + 1]};
                    const float py[4] = {ys[y], ys[y + 1], ys[y + 1], ys[y]};
                    const float pu[4] = {uv[x], uv[x], uv[x + 1], uv[x + 1]};
                    const float pv[4] = {uv[y], uv[y + 1], uv[y + 1], uv[y]};
                    for (int c = 0; c < 4; ++c)
                    {
                        *v = UIVertex::simpleVert;
                        v->position = OrvexEngine::Vector3(px[c], py[c], 0.0f);
                        v->uv0 = OrvexEngine::Vector2(pu[c], pv[c]);
                        ++v;
                    }
                }
        }
        // Nothing reads the array afterwards. Exposing its address and then clobbering memory
        // makes the compiler treat the stores as observed, so it cannot drop them.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SameVerticesIntoAPresizedArray)->Unit(benchmark::kMicrosecond);
} // namespace ImageBench
