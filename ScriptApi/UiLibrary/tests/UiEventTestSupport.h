/*
 * Records what the event system does to script components, so that a test can compare the calls
 * and their order. The handler and module probes pass their calls to Record, which appends
 * "Label.Operation" to one shared list and then runs a hook the test may have set under that key.
 * The raycaster probe records nothing and answers with the camera, priorities and hits it was
 * given. UiWorld registers the probe classes, creates the objects and attaches the probes to them.
 * The list, the hooks and the hit function are shared by the whole process, so a test should keep
 * one UiWorld alive at a time.
 */
#pragma once
// Script classes and a world for the event tests: a handler that records its events, an input
// module and a raycaster whose answers the test sets, on game objects of a recording world.

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/tests/UiScriptTestSupport.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/tests/BridgeTestEnvironment.h"
#include "Runtime/Mono/tests/RecordingScripts.h"
#include "Runtime/Mono/tests/ScriptComponentTestSupport.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "ScriptApi/CoreObjectInternalCalls.h"
#include "ScriptApi/CoreServicesInternalCalls.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/TransformInternalCalls.h"
#include "ScriptApi/UiLibrary/EventSystems/BaseInputModule.h"
#include "ScriptApi/UiLibrary/EventSystems/BaseRaycaster.h"
#include "ScriptApi/UiLibrary/EventSystems/EventInterfaces.h"
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"
#include "ScriptApi/UiLibrary/EventSystems/ExecuteEvents.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"
#include "ScriptApi/ValueTypeInternalCalls.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace UiEventTest
{
using namespace OrvexEngine::EventSystems;
using OrvexEngine::Ref;

// A static inside an inline function is a single object however many test sources include this
// header, so the probes and the tests see the same list. UiWorld empties it at both ends of its
// life.
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
// Hooks by "Label.Operation", run after the call is recorded.
inline std::map<std::string, std::function<void()>>& Hooks()
{
    // The key is the exact text that Record builds, such as "A.OnSelect", or "A.OnMove:Left" for a
    // move.
    static std::map<std::string, std::function<void()>> hooks;
    return hooks;
}
// Label "A" with operation "OnSelect" gives "A.OnSelect", and a null label gives "?.OnSelect". The
// entry is added before the hook runs, so calls that the hook itself causes come after it in the
// list.
inline void Record(Managed::StringObject* label, const char* operation)
{
    const std::string key = (label != nullptr ? Managed::StringToUTF8(label) : std::string("?")) + "." + operation;
    Calls().push_back(key);
    // Uses find, as indexing the map would insert an empty function for each key without a hook,
    // and calling an empty std::function throws.
    auto hook = Hooks().find(key);
    if (hook != Hooks().end())
        hook->second();
}

// The pointer data of the last pointer event a probe received.
inline PointerEventData*& LastPointerData()
{
    // Handed out by reference so that the probe can assign to it. Of the pointer handlers only
    // OnPointerClick does so; down, up, enter and exit leave it as it was.
    static PointerEventData* data = nullptr;
    return data;
}

inline AxisEventData*& LastAxisData()
{
    static AxisEventData* data = nullptr;
    return data;
}

// One component that implements all ten handler interfaces, so a single object can receive any of
// these events. The label tells several probes apart in the shared list.
struct HandlerProbe : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_Label;
    void OnPointerClick(PointerEventData* data)
    {
        // Stored before the call is recorded, so a hook on the click can already read the data.
        // OnMove keeps the same order.
        LastPointerData() = data;
        Record(m_Label, "OnPointerClick");
    }
    void OnPointerDown(PointerEventData*) { Record(m_Label, "OnPointerDown"); }
    void OnPointerUp(PointerEventData*) { Record(m_Label, "OnPointerUp"); }
    void OnPointerEnter(PointerEventData*) { Record(m_Label, "OnPointerEnter"); }
    void OnPointerExit(PointerEventData*) { Record(m_Label, "OnPointerExit"); }
    void OnSelect(BaseEventData*) { Record(m_Label, "OnSelect"); }
    void OnMove(AxisEventData* data)
    {
        LastAxisData() = data;
        // The names stand in the order of the move direction's numeric values, 0 to 4, because the
        // value is used directly as the index. A value of 2 is recorded as "OnMove:Right".
        const char* names[] = {"Left", "Up", "Right", "Down", "None"};
        Record(m_Label, (std::string("OnMove:") + names[static_cast<int>(data->m_MoveDir)]).c_str());
    }
    void OnSubmit(BaseEventData*) { Record(m_Label, "OnSubmit"); }
    void OnCancel(BaseEventData*) { Record(m_Label, "OnCancel"); }
    void OnDeselect(BaseEventData*) { Record(m_Label, "OnDeselect"); }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        // A new handler needs its interface and its method both listed below, with the method
        // under the name the interface uses.
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<HandlerProbe>(RecordingScripts::kRecordingImage, "", "UiHandlerProbe",
                                   ClassOf<OrvexEngine::MonoBehaviour>())
            .Interface(ClassOf<IPointerClickHandler>())
            .Interface(ClassOf<IPointerDownHandler>())
            .Interface(ClassOf<IPointerUpHandler>())
            .Interface(ClassOf<IPointerEnterHandler>())
            .Interface(ClassOf<IPointerExitHandler>())
            .Interface(ClassOf<ISelectHandler>())
            .Interface(ClassOf<IDeselectHandler>())
            .Interface(ClassOf<IMoveHandler>())
            .Interface(ClassOf<ISubmitHandler>())
            .Interface(ClassOf<ICancelHandler>())
            .Field("m_Label", &HandlerProbe::m_Label, kFieldPrivate)
            .Method<&HandlerProbe::OnPointerClick>("OnPointerClick", v)
            .Method<&HandlerProbe::OnPointerDown>("OnPointerDown", v)
            .Method<&HandlerProbe::OnPointerUp>("OnPointerUp", v)
            .Method<&HandlerProbe::OnPointerEnter>("OnPointerEnter", v)
            .Method<&HandlerProbe::OnPointerExit>("OnPointerExit", v)
            .Method<&HandlerProbe::OnSelect>("OnSelect", v)
            .Method<&HandlerProbe::OnDeselect>("OnDeselect", v)
            .Method<&HandlerProbe::OnMove>("OnMove", v)
            .Method<&HandlerProbe::OnSubmit>("OnSubmit", v)
            .Method<&HandlerProbe::OnCancel>("OnCancel", v)
            .Done();
    }
};

// An input module whose answers are plain fields that a test can change between updates. The two
// queries are not recorded, so however often they are asked, the list holds just Process,
// ActivateModule and DeactivateModule.
struct ModuleProbe : BaseInputModule
{
    Managed::StringObject* m_Label;
    bool m_Supported = true;
    bool m_Wants = true;
    bool IsModuleSupported() { return m_Supported; }
    bool ShouldActivateModule() { return m_Wants; }
    void Process() { Record(m_Label, "Process"); }
    void ActivateModule() { Record(m_Label, "ActivateModule"); }
    void DeactivateModule() { Record(m_Label, "DeactivateModule"); }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<ModuleProbe>(RecordingScripts::kRecordingImage, "", "UiModuleProbe", ClassOf<BaseInputModule>())
            .Field("m_Label", &ModuleProbe::m_Label, kFieldPrivate)
            .Method<&ModuleProbe::IsModuleSupported>("IsModuleSupported", v)
            .Method<&ModuleProbe::ShouldActivateModule>("ShouldActivateModule", v)
            .Method<&ModuleProbe::Process>("Process", v)
            .Method<&ModuleProbe::ActivateModule>("ActivateModule", v)
            .Method<&ModuleProbe::DeactivateModule>("DeactivateModule", v)
            .Done();
    }
};

// A raycaster that returns the camera and the two priorities a test stored in it. It has no label
// and leaves no entries in the call list.
struct RaycasterProbe : BaseRaycaster
{
    Ref<OrvexEngine::Camera> m_Camera;
    int32_t m_SortOrder;
    int32_t m_RenderOrder;
    Ref<OrvexEngine::Camera> get_eventCamera() { return m_Camera; }
    int32_t get_sortOrderPriority() { return m_SortOrder; }
    int32_t get_renderOrderPriority() { return m_RenderOrder; }
    // What a cast appends, when a test sets it (one test at a time; cleared by the world).
    static inline void (*s_Hits)(RaycasterProbe* self, RaycastResultList* results) = nullptr;
    void Raycast(PointerEventData*, RaycastResultList* results)
    {
        // Without a hit function the cast appends nothing. The function is shared by all raycaster
        // probes and gets the probe as its first argument, so it can give different hits for each.
        if (s_Hits != nullptr)
            s_Hits(this, results);
    }

    static void RegisterManagedClass()
    {
        using namespace Managed;
        const uint16_t v = kMethodPublic | kMethodVirtual;
        ClassBuilder<RaycasterProbe>(RecordingScripts::kRecordingImage, "", "UiRaycasterProbe",
                                     ClassOf<BaseRaycaster>())
            .Method<&RaycasterProbe::get_eventCamera>("get_eventCamera", v)
            .Method<&RaycasterProbe::get_sortOrderPriority>("get_sortOrderPriority", v)
            .Method<&RaycasterProbe::get_renderOrderPriority>("get_renderOrderPriority", v)
            .Method<&RaycasterProbe::Raycast>("Raycast", v)
            .Done();
    }
};

// Owns the recording world and remembers which native behaviour belongs to each wrapper that Add
// returned.
class UiWorld
{
public:
    UiWorld()
    {
        RegisterUiLibraryClasses();
        // The results are dropped: these calls are made for their effect on the class tables,
        // after the library's own classes and before its scripts are loaded.
        Managed::ClassOf<HandlerProbe>();
        Managed::ClassOf<ModuleProbe>();
        Managed::ClassOf<RaycasterProbe>();
        LoadUiLibraryScripts();
        m_World = std::make_unique<RecordingScripts::RecordingWorld>();
        // Comes after the world is made, so a test starts with an empty list whatever the setup
        // recorded.
        Calls().clear();
        Hooks().clear();
    }
    ~UiWorld()
    {
        // Tearing down the world can still call into the probes. The hit function and the hooks go
        // first because they may refer to locals of a test that has already ended, and the list is
        // cleared last to drop what the teardown recorded.
        RaycasterProbe::s_Hits = nullptr;
        Hooks().clear();
        m_World.reset();
        Calls().clear();
    }

    ::GameObject& Native(const char* name, ::GameObject* parent = nullptr, bool active = true)
    {
        ::GameObject& made = m_World->MakeGameObject(name, active);
        if (parent != nullptr)
            made.GetTransform().SetParent(&parent->GetTransform());
        return made;
    }
    static OrvexEngine::GameObject* Wrap(::GameObject& native)
    {
        return static_cast<OrvexEngine::GameObject*>(ScriptingWrapperFor(&native));
    }
    template <typename T>
    T* Add(::GameObject& gameObject, const char* label = nullptr, bool enabled = true)
    {
        ::MonoBehaviour& native = m_World->AddBehaviour(gameObject, Managed::ClassOf<T>(), "", enabled);
        // The native behaviour was created with the class of T, which is what makes this cast
        // valid.
        T* wrapper = static_cast<T*>(ScriptingWrapperFor(&native));
        // Compiled only for types that have a label, so for RaycasterProbe the argument is
        // ignored. The label is set after the behaviour was added, so calls recorded during the
        // adding do not carry it. Without a label argument the text is empty and the keys look
        // like ".OnSelect".
        if constexpr (requires { wrapper->m_Label; })
            wrapper->m_Label = Managed::StringNew(label != nullptr ? label : "");
        m_Natives[wrapper] = &native;
        return wrapper;
    }
    ::MonoBehaviour& NativeOf(Managed::ObjectHeader* wrapper) { return *m_Natives.at(wrapper); }
    RecordingScripts::RecordingWorld& World() { return *m_World; }

private:
    std::unique_ptr<RecordingScripts::RecordingWorld> m_World;
    // Does not own the behaviours; the pointers are good only while the world keeps them. NativeOf
    // looks up with at(), which throws for a wrapper that Add did not return.
    std::map<Managed::ObjectHeader*, ::MonoBehaviour*> m_Natives;
};
} // namespace UiEventTest
