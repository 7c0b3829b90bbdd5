// One Repaint of 500 boxes and 500 labels on the recording device: through GUIStyle::Draw (state
// selection, snapping, culling, content layout and the clip matrix per draw) against the same
// 500 quads and texts through DrawGUITexture and DrawGUIText directly. The text module lays every
// text out once and hands the same record back, so both sides measure the drawing, not the layout.

#include "Runtime/IMGUI/tests/GUIDrawTestSupport.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using GUIDrawTest::GUIRecordingDevice;

// Each control is a box and a label at the same place, so one iteration makes 1000 draws.
constexpr int kGUIBenchControls = 500;

// Answers every request for a text with the record it made the first time.
class CachedTextModule : public TextRendering::ITextRendering
{
public:
    Mesh* mesh = nullptr;
    // Refills the one entry and returns its address, so a result holds only until the next
    // request; both benchmarks draw each text before asking again. The bounds take 10 units per
    // character: "Orvex" gives 50 by 12.
    TextMeshCacheEntry* GetTextMesh(const uint16_t*, int length, Font* font, int anchor, int, float, float, float,
                                    bool, bool pixelCorrect, ColorRGBA32 color, int, int) override
    {
        m_Entry.bounds = Rectf(0.0f, 0.0f, 10.0f * float(length), 12.0f);
        m_Entry.anchor = anchor;
        m_Entry.pixelCorrect = pixelCorrect;
        m_Entry.font = font != nullptr ? font->GetInstanceID() : 0;
        m_Entry.color = color;
        m_Entry.mesh = mesh;
        m_Entry.meshID = mesh != nullptr ? mesh->GetInstanceID() : 0;
        return &m_Entry;
    }
    Vector2f GetCursorPosition(TextMeshCacheEntry*, const Rectf&, int) override { return Vector2f(0.0f, 0.0f); }
    int GetCursorIndex(TextMeshCacheEntry*, const Rectf&, const Vector2f&) override { return 0; }
    void FlushTextMeshCache() override {}
    int CountCharactersThatFit(Font*, const uint16_t*, int length, float, int, unsigned) override { return length; }

private:
    TextMeshCacheEntry m_Entry;
};

// The cast is unchecked and relies on T::kClassID naming the class T. Reset runs before the caller
// sets anything, so it can't undo the caller's values.
template <class T> T* MakeGUIBenchObject()
{
    auto* object = static_cast<T*>(Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    return object;
}

// Everything both benchmarks draw with: device, text module, styles, texture and rectangles. The
// constructor also installs the device, the shaders and the text module globally, so the world has
// to outlive every draw.
struct GUIBenchWorld
{
    GUIRecordingDevice device;
    CachedTextModule text;
    GUIStyle box;
    GUIStyle label;
    GUIContent labelContent;
    Texture2D* texture = nullptr;
    std::vector<Rectf> rects;

    GUIBenchWorld()
    {
        // Comes first because the objects below are produced by class ID.
        EnsureDataBuilderClassesRegistered();
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        GetGlobalShaderState();
        ShaderLab::InstallShaderDeviceHooks();
        Shader::CreateStaticTables();
        Shader* shader = MakeGUIBenchObject<Shader>();
        shader->SetScriptText(GUIDrawTest::kTestGUIShaderText);
        // One shader fills all three GUI roles, as the recording device only has to note the
        // draws.
        SetGUIShadersForTests(shader, shader, shader);

        Mesh* quad = MakeGUIBenchObject<Mesh>();
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(0, 12, 0), Vector3f(10, 12, 0)};
        const ColorRGBA32 colors[4] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                                       ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)};
        const Vector2f uvs[4] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
        // Two triangles that share the edge between corners 1 and 2.
        const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        quad->SetVertices(positions, 4);
        quad->SetColors32(colors, 4);
        quad->SetUVs(0, uvs, 4);
        quad->SetTrianglesUInt16(0, indices, 6);
        text.mesh = quad;
        SetTextRenderingModule(&text);

        texture = MakeGUIBenchObject<Texture2D>();
        texture->InitTexture(16, 16, kTexFormatRGBA32, 0, 1, 0);
        texture->UpdateImageDataDontTouchMipmap();
        // Styles refer to textures and fonts by instance ID, not by pointer.
        box.m_Normal.m_Background = texture->GetInstanceID();
        // The same 2-unit border that BM_GUIDirectDraw passes, so both sides draw the same sliced
        // quad.
        box.m_Border = RectOffset{2, 2, 2, 2};
        Font* font = MakeGUIBenchObject<Font>();
        label.m_Font = font->GetInstanceID();
        label.m_Normal.m_TextColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        labelContent.m_Text = UTF16String("Orvex");

        CreateGUIState();
        GUIState& state = GetGUIState();
        state.BeginOnGUI(nullptr);
        // The type must be set before the clip stack begins, because only a Repaint loads the
        // viewport and the projection. The frame is left open on purpose of the benchmarks, which
        // draw inside it.
        state.currentEvent->type = kInputEventRepaint;
        GUIClip::BeginOnGUI(state.clipState, *state.currentEvent);
        // Twenty columns 16 apart and 25 rows 20 apart: control 45 is in column 5 of row 2, at
        // (80, 40). At 60 wide, neighbours in a row overlap.
        for (int i = 0; i < kGUIBenchControls; ++i)
            rects.push_back(Rectf(float(i % 20) * 16.0f, float(i / 20) * 20.0f, 60.0f, 18.0f));
    }

    // The device adds to these records with every draw; uncleared, they would grow with each
    // iteration and memory growth would enter the timing.
    void ClearRecords()
    {
        device.m_Draws.clear();
        device.m_GUIDraws.clear();
        device.m_StateCalls.clear();
    }
};

GUIBenchWorld& GetGUIBenchWorld()
{
    // Built by whichever benchmark runs first, before its timed loop starts, and never deleted, so
    // the globals that point into it stay valid until the process ends.
    static GUIBenchWorld* s_World = new GUIBenchWorld();
    return *s_World;
}

void BM_GUIStyleDraw(benchmark::State& state)
{
    GUIBenchWorld& world = GetGUIBenchWorld();
    GUIState& gui = GetGUIState();
    // No text or image, so a box draws its background alone.
    const GUIContent empty;
    for (auto _ : state)
    {
        for (const Rectf& rect : world.rects)
        {
            world.box.Draw(gui, rect, empty, false, false, false, false);
            world.label.Draw(gui, rect, world.labelContent, false, false, false, false);
        }
        // Inside the timed loop in both benchmarks, so its cost weighs on both alike.
        world.ClearRecords();
    }
    state.SetItemsProcessed(state.iterations() * kGUIBenchControls * 2);
}
BENCHMARK(BM_GUIStyleDraw)->Unit(benchmark::kMicrosecond);

void BM_GUIDirectDraw(benchmark::State& state)
{
    GUIBenchWorld& world = GetGUIBenchWorld();
    // Material, clip rectangle and module are fetched once, outside the loop, which leaves only
    // the drawing to be timed.
    Material* blend = GetGUIBlendMaterial();
    const Rectf visible = GetGUIState().clipState.visibleRect;
    TextRendering::ITextRendering* module = GetTextRenderingModule();
    for (auto _ : state)
    {
        // Once per iteration is enough here, as the clip doesn't change between the draws.
        SetGUIClipTextureMatrix(visible);
        for (const Rectf& rect : world.rects)
        {
            DrawGUITexture(rect, world.texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 2, 2, 2, 2,
                           ColorRGBA32(255, 255, 255, 255), blend);
            TextMeshCacheEntry* layout =
                module->GetTextMesh(world.labelContent.m_Text.text, world.labelContent.m_Text.length,
                                    world.label.GetFont(), 0, 3, 0.0f, 16.0f, 1.0f, true, true,
                                    ColorRGBA32(255, 255, 255, 255), 0, 0);
            // Has to follow its own GetTextMesh call directly, since the next call overwrites the
            // entry.
            DrawGUIText(world.label, rect, layout);
        }
        world.ClearRecords();
    }
    // Counts a quad and a text per rectangle, as the styled benchmark does, so the two item rates
    // compare directly.
    state.SetItemsProcessed(state.iterations() * kGUIBenchControls * 2);
}
BENCHMARK(BM_GUIDirectDraw)->Unit(benchmark::kMicrosecond);
} // namespace
