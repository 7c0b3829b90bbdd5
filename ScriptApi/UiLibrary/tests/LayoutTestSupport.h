#pragma once
// The layout tests' rect trees built in code under the recording world, laid out by
// Canvas.ForceUpdateCanvases (the registry's layout stage). A probe element of priority 0 stands in
// for the graphics that answer sizes; recording group and self-controller probes show pass order.

#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/tests/UiScriptTestSupport.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "Runtime/IMGUI/GUIStyleInternalCalls.h"
#include "Runtime/IMGUI/RectOffsetScriptCalls.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace LayoutTestSupport
{
using UiRect = OrvexEngine::RectTransform;
using OrvexEngine::Ref;
using namespace OrvexEngine::UI;

// The calls the probes record, as "label.call".
extern std::vector<std::string> s_Calls;
void RecordCall(Managed::StringObject* label, const char* what);

// A graphic-like element of priority 0 with settable answers (negative: no opinion).
struct ProbeElement : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Label;
    float m_Min = -1.0f;
    float m_Preferred = -1.0f;
    float m_Flexible = -1.0f;

    void CalculateLayoutInputHorizontal() { RecordCall(m_Label, "CalcH"); }
    void CalculateLayoutInputVertical() { RecordCall(m_Label, "CalcV"); }
    float get_min() const { return m_Min; }
    float get_preferred() const { return m_Preferred; }
    float get_flexible() const { return m_Flexible; }
    int32_t get_layoutPriority() const { return 0; }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        using P = ProbeElement;
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<P>(RecordingScripts::kRecordingImage, "", "LayoutProbeElement",
                        ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<ILayoutElement>())
            .Field("m_Label", &P::m_Label, kFieldPrivate)
            .Field("m_Min", &P::m_Min, kFieldPrivate)
            .Field("m_Preferred", &P::m_Preferred, kFieldPrivate)
            .Field("m_Flexible", &P::m_Flexible, kFieldPrivate)
            .Method<&P::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", v)
            .Method<&P::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", v)
            .Method<&P::get_min>("get_minWidth", v)
            .Method<&P::get_preferred>("get_preferredWidth", v)
            .Method<&P::get_flexible>("get_flexibleWidth", v)
            .Method<&P::get_min>("get_minHeight", v)
            .Method<&P::get_preferred>("get_preferredHeight", v)
            .Method<&P::get_flexible>("get_flexibleHeight", v)
            .Method<&P::get_layoutPriority>("get_layoutPriority", v)
            .Done();
    }
};

// A layout group that records its calculation and control calls.
struct ProbeGroup : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Label;

    void CalculateLayoutInputHorizontal() { RecordCall(m_Label, "CalcH"); }
    void CalculateLayoutInputVertical() { RecordCall(m_Label, "CalcV"); }
    float get_none() const { return -1.0f; }
    int32_t get_layoutPriority() const { return 0; }
    void SetLayoutHorizontal() { RecordCall(m_Label, "SetH"); }
    void SetLayoutVertical() { RecordCall(m_Label, "SetV"); }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        using P = ProbeGroup;
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<P>(RecordingScripts::kRecordingImage, "", "LayoutProbeGroup",
                        ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<ILayoutElement>())
            .Interface(ClassOf<ILayoutController>())
            .Interface(ClassOf<ILayoutGroup>())
            .Field("m_Label", &P::m_Label, kFieldPrivate)
            .Method<&P::CalculateLayoutInputHorizontal>("CalculateLayoutInputHorizontal", v)
            .Method<&P::CalculateLayoutInputVertical>("CalculateLayoutInputVertical", v)
            .Method<&P::get_none>("get_minWidth", v)
            .Method<&P::get_none>("get_preferredWidth", v)
            .Method<&P::get_none>("get_flexibleWidth", v)
            .Method<&P::get_none>("get_minHeight", v)
            .Method<&P::get_none>("get_preferredHeight", v)
            .Method<&P::get_none>("get_flexibleHeight", v)
            .Method<&P::get_layoutPriority>("get_layoutPriority", v)
            .Method<&P::SetLayoutHorizontal>("SetLayoutHorizontal", v)
            .Method<&P::SetLayoutVertical>("SetLayoutVertical", v)
            .Done();
    }
};

// A controller of its own rect (as a fitter is) that records its calls.
struct ProbeSelfController : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Label;
    void SetLayoutHorizontal() { RecordCall(m_Label, "SetH"); }
    void SetLayoutVertical() { RecordCall(m_Label, "SetV"); }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        using P = ProbeSelfController;
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<P>(RecordingScripts::kRecordingImage, "", "LayoutProbeSelfController",
                        ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<ILayoutController>())
            .Interface(ClassOf<ILayoutSelfController>())
            .Field("m_Label", &P::m_Label, kFieldPrivate)
            .Method<&P::SetLayoutHorizontal>("SetLayoutHorizontal", v)
            .Method<&P::SetLayoutVertical>("SetLayoutVertical", v)
            .Done();
    }
};

// A rectangle from the parent's top-left corner, rightwards and downwards.
struct Placement
{
    float x, y, width, height;
};

// The scripting world of the layout tests (and the layout benchmark): the library's classes and the
// natives the layout code calls, a recording world to hold script components, and the rects made,
// destroyed with the scene.
class LayoutScene
{
public:
    LayoutScene()
    {
        RegisterUiLibraryClasses();
        Managed::ClassOf<ProbeElement>();
        Managed::ClassOf<ProbeGroup>();
        Managed::ClassOf<ProbeSelfController>();
        LoadUiLibraryScripts();
        RegisterRectOffsetInternalCalls();
        RegisterGUIStyleInternalCalls();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        CanvasUpdateRegistry::get_instance();
        Update(); // requests that earlier teardowns made (a destroyed parent re-drives its children)
        s_Calls.clear();
    }
    ~LayoutScene()
    {
        Update(); // nothing stays queued for the next scene
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            if (::Object* object = FindObjectInMemory(*it))
                DestroyObjectChecked(object, false);
        m_World.reset();
    }
    LayoutScene(const LayoutScene&) = delete;
    LayoutScene& operator=(const LayoutScene&) = delete;

    UiRect* Rect(const char* name, UiRect* parent = nullptr, bool active = true)
    {
        ::GameObject* made = CreateGameObject(name, active ? 1 : 0, 0, "RectTransform", nullptr);
        m_Made.push_back(made->GetInstanceID());
        if (parent != nullptr)
            made->GetTransform().SetParent(&NativeOf(parent)->GetTransform());
        auto* rect = static_cast<UiRect*>(ScriptingWrapperFor(&made->GetTransform()));
        m_Rects.push_back({rect, made});
        return rect;
    }
    ::GameObject* NativeOf(UiRect* rect) const
    {
        for (const auto& [wrapper, gameObject] : m_Rects)
            if (wrapper == rect)
                return gameObject;
        return nullptr;
    }
    template <typename T> T* Add(UiRect* rect, const char* label = "", bool enabled = true)
    {
        ::MonoBehaviour& native = m_World->AddBehaviour(*NativeOf(rect), Managed::ClassOf<T>(), "", enabled);
        auto* made = static_cast<T*>(ScriptingWrapperFor(&native));
        if constexpr (requires { made->m_Label; })
            made->m_Label = Managed::StringNew(label);
        return made;
    }

    static void Update() { OrvexEngine::Canvas::ForceUpdateCanvases(); }
    // A rect without a rect parent (or with meeting anchors) is as large as its size delta.
    static void Size(UiRect* rect, float width, float height) { rect->set_sizeDelta({width, height}); }
    // A child's rectangle measured from its parent's left and top edges rightwards and downwards.
    static Placement PlacementOf(UiRect* child)
    {
        auto* parent = static_cast<UiRect*>(child->get_parent().Get());
        const OrvexEngine::Rect r = child->get_rect();
        const OrvexEngine::Rect p = parent->get_rect();
        const OrvexEngine::Vector3 local = child->get_localPosition();
        return {local.x + r.get_xMin() - p.get_xMin(), p.get_yMax() - (local.y + r.get_yMax()), r.get_width(),
                r.get_height()};
    }
    static Collections::IndexedSet<ICanvasElement>& Queue()
    {
        return CanvasUpdateRegistry::get_instance()->m_LayoutRebuildQueue;
    }
    // The roots of the queued requests, in queue order.
    static std::vector<OrvexEngine::Transform*> QueuedRoots()
    {
        std::vector<OrvexEngine::Transform*> roots;
        for (int32_t i = 0; i < Queue().get_Count(); ++i)
            roots.push_back(ICanvasElement::GetTransform(Queue().get_Item(i)).Get());
        return roots;
    }

protected:
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    std::vector<int> m_Made;
    std::vector<std::pair<UiRect*, ::GameObject*>> m_Rects;
};

class LayoutTest : public ::testing::Test, public LayoutScene
{
};

} // namespace LayoutTestSupport
