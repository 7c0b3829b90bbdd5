/*
 * Builds a small live UI scene that tests populate, step through frames and then read back.
 * GraphicWorld's constructor registers the classes, swaps in a fixed screen and flushes queued
 * canvas work; its helpers then create objects, attach natives and scripts, and note what must be
 * destroyed. A test makes its canvases and elements, changes them, calls Frame, and reads
 * renderers or the call log. The probes write to one log shared by the whole process, which the
 * world empties at both ends of its life. Because the screen manager is global too, worlds should
 * follow one another rather than overlap.
 */
#pragma once
// A world for the graphic tests: canvases, canvas renderers and rect transforms are the engine's
// own (the UI natives registered), graphics are script components on them, and a frame's UI pass
// is Canvas.ForceUpdateCanvases followed by the canvases' preparation, which gives the renderers
// their depths. QuadGraphic is a concrete graphic that draws the base quad and counts its fills;
// the modifier probes record what they see.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/tests/UiScriptTestSupport.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/GraphicsResources/ScreenManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/ShadersAndMaterials/Material.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/CanvasDrawing.h"
#include "Runtime/TextAndCanvas/CanvasGroup.h"
#include "Runtime/TextAndCanvas/CanvasRenderer.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/TexturePixelInternalCalls.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"
#include "ScriptApi/UiLibrary/UI/GraphicInterfaces.h"
#include "ScriptApi/UiLibrary/UI/MaskableGraphic.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace GraphicTest
{
using OrvexEngine::Ref;

// The one call log. The static sits inside an inline function, so test files that include this
// header share the same vector, and a test sees calls in the order they happened.
inline std::vector<std::string>& GraphicCalls()
{
    static std::vector<std::string> calls;
    return calls;
}
// Appends "label.what" to the log: a probe labelled "a" that is handed four vertices gives
// "a.ModifyVertices:4". A null label is written as "?", so a probe without a label is still
// logged.
inline void Record(Managed::StringObject* label, const std::string& what)
{
    GraphicCalls().push_back((label != nullptr ? Managed::StringToUTF8(label) : std::string("?")) + "." +
                             what);
}

// The base quad, counted.
struct QuadGraphic : OrvexEngine::UI::MaskableGraphic
{
    Managed::StringObject* m_Label;
    int32_t m_Fills = 0;

    // Counts first and then lets the base class fill the list. It is registered as virtual under
    // the same name, which is how a call made through the script class can arrive here.
    void OnFillVBO(OrvexEngine::UI::VertexList* vbo)
    {
        ++m_Fills;
        Graphic::OnFillVBO(vbo);
    }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<QuadGraphic>(RecordingScripts::kRecordingImage, "", "UiQuadGraphic",
                                  ClassOf<OrvexEngine::UI::MaskableGraphic>())
            .Field("m_Label", &QuadGraphic::m_Label, kFieldPrivate)
            .Field("m_Fills", &QuadGraphic::m_Fills, kFieldPrivate)
            .Method<&QuadGraphic::OnFillVBO>("OnFillVBO", kMethodFamily | kMethodVirtual)
            .Done();
    }

private:
    // Declared below its use in RegisterManagedClass, which is legal because member function
    // bodies are compiled with the whole class in view.
    static constexpr uint16_t kMethodFamily = 0x4;
};

// Records the vertex count it was handed and appends one vertex at (m_AddX, 0), so that its work
// shows in what reaches the renderer.
struct VertexModifierProbe : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Label;
    float m_AddX = 0.0f;

    // The size is logged before the append. With two of these probes on one graphic, a list of 4
    // vertices is logged as 4 by the first and as 5 by the second, which reveals the order they
    // ran in.
    void ModifyVertices(OrvexEngine::UI::VertexList* verts)
    {
        Record(m_Label, "ModifyVertices:" + std::to_string(verts->m_Size));
        // Starting from a copy of simpleVert leaves the other vertex attributes at that template's
        // values; the position alone is the probe's own.
        OrvexEngine::UIVertex added = OrvexEngine::UIVertex::simpleVert;
        added.position = OrvexEngine::Vector3(m_AddX, 0.0f, 0.0f);
        Managed::ListAdd(verts, &added);
    }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<VertexModifierProbe>(RecordingScripts::kRecordingImage, "", "UiVertexModifierProbe",
                                          ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<OrvexEngine::UI::IVertexModifier>())
            .Field("m_Label", &VertexModifierProbe::m_Label, kFieldPrivate)
            .Method<&VertexModifierProbe::ModifyVertices>("ModifyVertices", kMethodPublic | kMethodVirtual)
            .Done();
    }
};

// Answers m_Result (the base material when it is null) and records the material it was handed,
// by the label of the probe that answered it.
struct MaterialModifierProbe : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Label;
    OrvexEngine::Material* m_Result = nullptr;
    OrvexEngine::Material* m_Seen = nullptr;

    // Passing the base through when m_Result is null lets several probes stand in a chain: a later
    // one then finds in m_Seen whatever the earlier one answered.
    OrvexEngine::Material* GetModifiedMaterial(OrvexEngine::Material* baseMaterial)
    {
        Record(m_Label, "GetModifiedMaterial");
        m_Seen = baseMaterial;
        return m_Result != nullptr ? m_Result : baseMaterial;
    }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<MaterialModifierProbe>(RecordingScripts::kRecordingImage, "", "UiMaterialModifierProbe",
                                            ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<OrvexEngine::UI::IMaterialModifier>())
            .Field("m_Label", &MaterialModifierProbe::m_Label, kFieldPrivate)
            .Field("m_Result", &MaterialModifierProbe::m_Result, kFieldPrivate)
            .Field("m_Seen", &MaterialModifierProbe::m_Seen, kFieldPrivate)
            .Method<&MaterialModifierProbe::GetModifiedMaterial>("GetModifiedMaterial", kMethodPublic | kMethodVirtual)
            .Done();
    }
};

// Listens in two ways: through the interface method, which is sent to siblings of a graphic, and
// through Heard, a plain method that a test can hook up as a callback. The differing log texts
// tell the two apart.
struct EnabledDisabledProbe : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Label;
    void OnSiblingGraphicEnabledDisabled() { Record(m_Label, "OnSiblingGraphicEnabledDisabled"); }
    // A listener for the graphic's dirty callbacks.
    void Heard() { Record(m_Label, "Heard"); }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        ClassBuilder<EnabledDisabledProbe>(RecordingScripts::kRecordingImage, "", "UiEnabledDisabledProbe",
                                           ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<OrvexEngine::UI::IGraphicEnabledDisabled>())
            .Field("m_Label", &EnabledDisabledProbe::m_Label, kFieldPrivate)
            .Method<&EnabledDisabledProbe::OnSiblingGraphicEnabledDisabled>("OnSiblingGraphicEnabledDisabled",
                                                                            kMethodPublic | kMethodVirtual)
            .Method<&EnabledDisabledProbe::Heard>("Heard")
            .Done();
    }
};

// A screen of a fixed size for the overlay canvases.
class FixedScreen : public ScreenManager
{
public:
    FixedScreen(int width, int height) : m_FixedWidth(width), m_FixedHeight(height) {}
    int GetWidth() const override { return m_FixedWidth; }
    int GetHeight() const override { return m_FixedHeight; }

private:
    int m_FixedWidth;
    int m_FixedHeight;
};

// Owns the scene for one test. Native objects made here are remembered by instance id and
// destroyed with the world, so references returned by the helpers must not outlive it.
class GraphicWorld
{
public:
    // The order matters: classes come before the scripts are loaded, the screen before any canvas
    // is updated, and the log is emptied last.
    explicit GraphicWorld(int screenWidth = 320, int screenHeight = 480)
    {
        RegisterUiLibraryClasses();
        // The results are dropped; these calls are made so that the probe classes are known before
        // LoadUiLibraryScripts runs.
        Managed::ClassOf<QuadGraphic>();
        Managed::ClassOf<VertexModifierProbe>();
        Managed::ClassOf<MaterialModifierProbe>();
        Managed::ClassOf<EnabledDisabledProbe>();
        MonoManager& manager = LoadUiLibraryScripts();
        manager.AfterLoad(0);
        RegisterTexturePixelInternalCalls();
        RegisterUIInternalCalls();
        // Kept so that the destructor can put it back, which has to be read before the next line
        // replaces it.
        m_PreviousScreen = GetScreenManagerPtr();
        SetScreenManager(new FixedScreen(screenWidth, screenHeight));
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        // Asked for ahead of the flush, so that the registry exists when the canvases are updated.
        OrvexEngine::UI::CanvasUpdateRegistry::get_instance();
        OrvexEngine::Canvas::ForceUpdateCanvases(); // what earlier tests left queued
        // Emptied after the flush, since leftover work may itself reach probes and write entries.
        GraphicCalls().clear();
    }
    ~GraphicWorld()
    {
        // Queued work is run while its objects still exist; after the loop below it would refer to
        // destroyed ones.
        OrvexEngine::Canvas::ForceUpdateCanvases();
        // Newest first, so components go before the object they were added to. Ids are looked up
        // instead of keeping pointers, because destroying one object may take others along, and
        // those are then simply not found and skipped.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_World.reset();
        SetScreenManager(m_PreviousScreen);
        GraphicCalls().clear();
    }
    GraphicWorld(const GraphicWorld&) = delete;
    GraphicWorld& operator=(const GraphicWorld&) = delete;

    // An active object with a RectTransform, under parent when given.
    ::GameObject& Object(const char* name, ::GameObject* parent = nullptr)
    {
        ::GameObject* made = CreateGameObject(name, 1, 0, "RectTransform", nullptr);
        m_Made.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->QueryTransform()->SetParent(parent->QueryTransform(), kParentKeepLocal);
        return *made;
    }
    // A root object with a canvas of renderMode (0 overlay, 1 camera, 2 world).
    ::GameObject& CanvasObject(const char* name, int renderMode = 0, int16_t sortingOrder = 0)
    {
        ::GameObject& made = Object(name);
        // The fields are set before AddComponentEntry, so the canvas joins its object already
        // configured. AddGroup keeps the same order.
        auto& canvas = Make<UI::Canvas>();
        canvas.m_RenderMode = renderMode;
        canvas.m_SortingOrder = sortingOrder;
        made.AddComponentEntry(canvas);
        return made;
    }
    UI::CanvasGroup& AddGroup(::GameObject& gameObject, bool blocksRaycasts, bool ignoreParentGroups = false)
    {
        auto& group = Make<UI::CanvasGroup>();
        group.m_BlocksRaycasts = blocksRaycasts;
        group.m_IgnoreParentGroups = ignoreParentGroups;
        gameObject.AddComponentEntry(group);
        return group;
    }
    // An object with a canvas renderer, sized (width, height) about its pivot, under parent.
    ::GameObject& Element(const char* name, ::GameObject* parent, float width = 100.0f, float height = 50.0f)
    {
        ::GameObject& made = Object(name, parent);
        made.AddComponentEntry(Make<UI::CanvasRenderer>());
        auto* rect = static_cast<::RectTransform*>(made.QueryTransform());
        // With both anchors on the parent's centre, the parent's size contributes nothing and the
        // size delta is the size itself: 100 x 50 by default, whatever the parent measures.
        rect->SetAnchorMin(Vector2f(0.5f, 0.5f));
        rect->SetAnchorMax(Vector2f(0.5f, 0.5f));
        rect->SetSizeDelta(Vector2f(width, height));
        return made;
    }
    // Attaches a script of class T and returns its managed side. The label is stored only after
    // AddBehaviour returns, so anything the script logs during that call does not carry it.
    template <typename T> T* Add(::GameObject& gameObject, const char* label = "", bool enabled = true)
    {
        ::MonoBehaviour& native = m_World->AddBehaviour(gameObject, Managed::ClassOf<T>(), "", enabled);
        auto* wrapper = static_cast<T*>(ScriptingWrapperFor(&native));
        // Checked at compile time, so T may also be a script class without an m_Label; the label
        // argument is then ignored.
        if constexpr (requires { wrapper->m_Label; })
            wrapper->m_Label = Managed::StringNew(label);
        // Remembered for NativeOf, whose lookup with at() throws for a wrapper that did not come
        // from Add.
        m_Natives[wrapper] = &native;
        return wrapper;
    }
    // A graphic on a new element.
    QuadGraphic* Graphic(const char* name, ::GameObject* parent, float width = 100.0f, float height = 50.0f)
    {
        // The name serves both as the object's name and as the graphic's label in the log.
        return Add<QuadGraphic>(Element(name, parent, width, height), name);
    }
    // A material without shader, destroyed with the world.
    OrvexEngine::Material* Material()
    {
        auto& made = Make<::Material>();
        return static_cast<OrvexEngine::Material*>(ScriptingWrapperFor(&made));
    }
    ::MonoBehaviour& NativeOf(Managed::ObjectHeader* wrapper) { return *m_Natives.at(wrapper); }
    // Dereferences the query result, so the object must have a canvas renderer, as those from
    // Element do. CanvasOf asks the same of a canvas.
    static UI::CanvasRenderer& RendererOf(::GameObject& gameObject)
    {
        return *gameObject.QueryComponent<UI::CanvasRenderer>();
    }
    static UI::Canvas& CanvasOf(::GameObject& gameObject) { return *gameObject.QueryComponent<UI::Canvas>(); }
    // Goes from a managed component to its managed game object, and from there through the cached
    // pointer to the native one.
    static ::GameObject& GameObjectOf(Managed::ObjectHeader* component)
    {
        return *static_cast<::GameObject*>(static_cast<OrvexEngine::Component*>(component)->get_gameObject().Get()->m_CachedPtr);
    }

    // The frame's UI work: the canvases' rects (an overlay covers the screen), the update
    // registry's passes, then each canvas's preparation, which gives its renderers their depths.
    void Frame(std::initializer_list<::GameObject*> canvases = {})
    {
        // Two separate loops around the update: every listed canvas has its rect before layout and
        // graphics are rebuilt, and rebuilding is finished before any of them is prepared.
        // Canvases left out of the list get no forced rect and no preparation here, so their
        // renderers' depths should not be relied on.
        for (::GameObject* canvas : canvases)
            CanvasOf(*canvas).UpdateCanvasRect(true);
        OrvexEngine::Canvas::ForceUpdateCanvases();
        for (::GameObject* canvas : canvases)
            UI::PrepareForRendering(CanvasOf(*canvas));
    }

    RecordingScripts::RecordingWorld& World() { return *m_World; }

private:
    // Produces a native object of T's class id, resets it to its defaults and records its id for
    // the destructor. Callers must set fields afterwards, as Reset would overwrite them.
    template <class T> T& Make()
    {
        auto* object = static_cast<T*>(::Object::Produce(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return *object;
    }

    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    // In order of creation, which the destructor relies on when it walks backwards. Scripts from
    // Add are not listed here; they are made through m_World.
    std::vector<int32_t> m_Made;
    std::map<Managed::ObjectHeader*, ::MonoBehaviour*> m_Natives;
    ScreenManager* m_PreviousScreen = nullptr;
};
} // namespace GraphicTest
