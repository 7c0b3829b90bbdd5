#pragma once
// What the UI text tests add to the graphic world: the text module's natives, fonts made in code
// (a fixed-metric bitmap font and a dynamic font whose glyphs are fixed boxes, so layout never
// depends on FreeType), a counter of a graphic's dirty callbacks, and readers of what a text's
// canvas renderer holds.

#include "ScriptApi/UiLibrary/tests/GraphicTestSupport.h"
#include "ScriptApi/UiLibrary/tests/TextTestFonts.h"

#include "Platform/ManagedRuntime/Delegate.h"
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
using namespace TextTestFonts;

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
