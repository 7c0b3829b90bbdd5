#pragma once
// What the UI text tests add to the graphic world: the text module's natives, fonts made in code
// (a fixed-metric bitmap font and a dynamic font whose glyphs are fixed boxes, so layout never
// depends on FreeType), a counter of a graphic's dirty callbacks, and readers of what a text's
// canvas renderer holds.

#include "ScriptApi/UiLibrary/tests/GraphicTestSupport.h"

#include "Platform/ManagedRuntime/Delegate.h"
#include "Runtime/GraphicsDevice/GraphicsCaps.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/TextAndCanvas/Font.h"
#include "Runtime/TextAndCanvas/TextGeneratorInternalCalls.h"
#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/MaterialInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/FontUpdateTracker.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UI/Text.h"

#include <map>
#include <string>
#include <vector>

namespace TextTest
{
using namespace GraphicTest;

// The fixed-metric font: every printable ASCII glyph 10 wide with advance 10 (vert (0, 0, 10, -10)),
// line spacing 20, ascent 10; `nativeSize` is its own font size (0: none).
inline ::Font* MakeFixedMetricFont(int nativeSize = 0)
{
    auto* font = static_cast<::Font*>(::Object::Produce(::Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->SetName("Fixed");
    font->m_LineSpacing = 20.0f;
    font->m_Ascent = 10.0f;
    font->m_FontSize = nativeSize;
    for (int c = 32; c < 127; ++c)
    {
        ::CharacterInfo record;
        record.index = UInt32(c);
        record.uv = Rectf(float(c) / 128.0f, 0.0f, 1.0f / 128.0f, 1.0f);
        record.vert = Rectf(0.0f, 0.0f, 10.0f, -10.0f);
        record.width = 10.0f;
        font->m_CharacterRects.push_back(record);
    }
    font->AfterLoad(1);
    return font;
}

// Glyphs of a dynamic font as fixed boxes: width x height of coverage, advance width + 1.
inline int& GlyphBoxSize()
{
    static int size = 12;
    return size;
}
inline const uint8_t* RenderGlyphBox(::Font&, int, int, unsigned, int& width, int& height, int& pitch, Rectf& vert,
                                     float& advance)
{
    static std::vector<uint8_t> pixels;
    const int s = GlyphBoxSize();
    width = height = pitch = s;
    vert = Rectf(0.0f, float(s), float(s), -float(s));
    advance = float(s + 1);
    pixels.assign(size_t(s) * size_t(s), 255);
    return pixels.data();
}

// A dynamic font of native size 16 (its glyph texture starts at 256 square), its glyphs boxes of
// GlyphBoxSize() while it lives.
class BoxFont
{
public:
    BoxFont() : m_SavedMaxTextureSize(GetGraphicsCaps().maxTextureSize)
    {
        // Room to grow: without a device the caps give none.
        GetGraphicsCaps().maxTextureSize = 4096;
        SetFontGlyphSourceForTests(&RenderGlyphBox);
        m_Font = static_cast<::Font*>(::Object::Produce(::Font::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Font->Reset();
        m_Font->SetName("Boxes");
        m_Font->m_FontSize = 16;
        m_Font->m_ConvertCase = kDynamicFontConvertCase;
        m_Font->m_FontNames = {"Boxes"};
        m_Texture = static_cast<Texture2D*>(::Object::Produce(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        m_Texture->Reset();
        m_Font->m_Texture = PPtr<Texture>(m_Texture->GetInstanceID());
        m_Font->RebuildGlyphTexture();
    }
    ~BoxFont()
    {
        DestroySingleObject(m_Font);
        DestroySingleObject(m_Texture);
        SetFontGlyphSourceForTests(nullptr);
        GetGraphicsCaps().maxTextureSize = m_SavedMaxTextureSize;
    }
    BoxFont(const BoxFont&) = delete;
    BoxFont& operator=(const BoxFont&) = delete;
    ::Font* get() const { return m_Font; }
    OrvexEngine::Font* Wrapper() const { return static_cast<OrvexEngine::Font*>(ScriptingWrapperFor(m_Font)); }

private:
    int m_SavedMaxTextureSize;
    ::Font* m_Font = nullptr;
    Texture2D* m_Texture = nullptr;
};

inline OrvexEngine::Font* WrapperOf(::Font* font)
{
    return static_cast<OrvexEngine::Font*>(ScriptingWrapperFor(font));
}

// Counts the dirty callbacks a graphic raises, by kind.
struct DirtyCounter : Managed::ObjectHeader
{
    static std::map<std::string, int>& Counts()
    {
        static std::map<std::string, int> counts;
        return counts;
    }
    static void Layout() { ++Counts()["layout"]; }
    static void Vertices() { ++Counts()["vertices"]; }
    static void Material() { ++Counts()["material"]; }

    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<DirtyCounter>(RecordingScripts::kRecordingImage, "", "UiTextDirtyCounter")
            .Method<&DirtyCounter::Layout>("Layout")
            .Method<&DirtyCounter::Vertices>("Vertices")
            .Method<&DirtyCounter::Material>("Material")
            .Done();
    }
    static Managed::DelegateObject* Action(const char* name)
    {
        return Managed::DelegateNew(OrvexEngine::Events::OrvexActionClass(0), nullptr,
                                    OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<DirtyCounter>(), name));
    }
    // Counts the graphic's callbacks from now on.
    static void Watch(OrvexEngine::UI::Graphic* graphic)
    {
        Counts().clear();
        graphic->RegisterDirtyLayoutCallback(Action("Layout"));
        graphic->RegisterDirtyVerticesCallback(Action("Vertices"));
        graphic->RegisterDirtyMaterialCallback(Action("Material"));
    }
    static int Count(const char* kind) { return Counts()[kind]; }
};

class TextWorld : public GraphicWorld
{
public:
    TextWorld()
    {
        RegisterTextGeneratorInternalCalls();
        RegisterMaterialInternalCalls();
        Managed::ClassOf<DirtyCounter>();
        OrvexEngine::UI::FontUpdateTracker::ClearForTests();
    }
    ~TextWorld() { OrvexEngine::UI::FontUpdateTracker::ClearForTests(); }

    // A text on a new element of (width, height) about its centre.
    OrvexEngine::UI::Text* Text(const char* name, ::GameObject* parent, ::Font* font, const char* text,
                                float width = 200.0f, float height = 50.0f)
    {
        auto* made = Add<OrvexEngine::UI::Text>(Element(name, parent, width, height), name);
        if (font != nullptr)
            made->set_font(WrapperOf(font));
        made->set_text(Managed::StringNew(text));
        return made;
    }

    // The vertices the graphic's canvas renderer holds.
    static std::vector<::UIVertex> VerticesOf(Managed::ObjectHeader* graphic)
    {
        UI::CanvasRenderer& renderer = RendererOf(GameObjectOf(graphic));
        const ::UIVertex* v = renderer.GetVertices();
        return std::vector<::UIVertex>(v, v + renderer.GetVertexCount());
    }
    static ::RectTransform& RectOf(Managed::ObjectHeader* graphic)
    {
        return *static_cast<::RectTransform*>(GameObjectOf(graphic).QueryTransform());
    }
};

inline bool Queued(OrvexEngine::UI::Graphic* graphic)
{
    return OrvexEngine::UI::CanvasUpdateRegistry::get_instance()->m_GraphicRebuildQueue.Contains(
        reinterpret_cast<OrvexEngine::UI::ICanvasElement*>(graphic));
}
} // namespace TextTest
