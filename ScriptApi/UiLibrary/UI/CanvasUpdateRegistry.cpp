/*
 * Collects elements that need rebuilding and processes them in one batch when the canvases are
 * about to render. Static entry points forward to a single lazily made instance with two queues,
 * one for layout and one for graphics. PerformUpdate purges both, runs the layout stages from
 * shallow to deep elements, then the graphic stages, emptying each queue after its stages. A flag
 * per queue marks the running phase and makes the register and unregister methods refuse changes
 * that would disturb the walk. Elements are called through the method records that
 * ICanvasElement's registration fills in.
 */
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include <string>

namespace OrvexEngine
{
namespace UI
{
namespace
{
// Null until ICanvasElement::RegisterManagedClass has run, so the wrappers below ask for the class
// before using them.
const Managed::MethodRecord* s_Rebuild = nullptr;
const Managed::MethodRecord* s_GetTransform = nullptr;
const Managed::MethodRecord* s_IsDestroyed = nullptr;

// The element's text form in place of "{0}".
void LogElementError(const char* format, ICanvasElement* element)
{
    std::string text = format;
    // The format must contain "{0}": without it find returns npos and the replace below throws
    // std::out_of_range. A null element becomes empty text.
    const size_t at = text.find("{0}");
    Managed::StringObject* form = element != nullptr ? Managed::ObjectToString(element) : nullptr;
    text.replace(at, 3, form != nullptr ? Managed::StringToUTF8(form) : std::string());
    Debug::LogError(Managed::StringNew(text.c_str()));
}

bool NullOrDestroyed(ICanvasElement* element)
{
    // Null is tested first, because the second test calls a method on the element.
    return element == nullptr || ICanvasElement::IsDestroyed(element);
}
} // namespace

void RegisterManagedClass(CanvasUpdate*)
{
    Managed::ClassBuilder<CanvasUpdate>(kUiAssemblyFileName, kUiNamespace, "CanvasUpdate", nullptr,
                                        Managed::kTypeAttrPublic | Managed::kTypeAttrSealed)
        .Done();
}

Managed::ExceptionObject* ICanvasElement::Rebuild(ICanvasElement* element, CanvasUpdate executing)
{
    // Called for its side effect of registering the interface, which sets s_Rebuild.
    Managed::ClassOf<ICanvasElement>();
    void* args[] = {&executing};
    Managed::ExceptionObject* exception = nullptr;
    // The exception is handed back to the caller instead of being raised, so one failing element
    // does not stop the queue. The other two wrappers use the raising form.
    CallOverride(element, s_Rebuild, args, &exception);
    return exception;
}

Ref<Transform> ICanvasElement::GetTransform(ICanvasElement* element)
{
    Managed::ClassOf<ICanvasElement>();
    return static_cast<Transform*>(CallOverrideOrRaise(element, s_GetTransform, nullptr));
}

bool ICanvasElement::IsDestroyed(ICanvasElement* element)
{
    Managed::ClassOf<ICanvasElement>();
    Managed::ObjectHeader* boxed = CallOverrideOrRaise(element, s_IsDestroyed, nullptr);
    // The result arrives as a boxed bool; no box counts as not destroyed.
    return boxed != nullptr && Managed::UnboxAs<bool>(boxed);
}

void ICanvasElement::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t abstractMethod = kMethodPublic | kMethodVirtual | kMethodAbstract;
    ClassBuilder<ICanvasElement> builder(kUiAssemblyFileName, kUiNamespace, "ICanvasElement", nullptr,
                                         kTypeAttrPublic | kTypeAttrInterface | kTypeAttrAbstract);
    builder.MethodDeclaration("Rebuild", abstractMethod, false, {TypeOf<CanvasUpdate>()}, TypeOf<void>())
        .MethodDeclaration("get_transform", abstractMethod, false, {}, TypeOf<Transform*>())
        .MethodDeclaration("IsDestroyed", abstractMethod, false, {}, TypeOf<bool>());
    ClassRecord* record = builder.Done();
    // These lookups need the record from Done, and their names must match the declarations above
    // exactly.
    s_Rebuild = DeclaredMethod(record, "Rebuild");
    s_GetTransform = DeclaredMethod(record, "get_transform");
    s_IsDestroyed = DeclaredMethod(record, "IsDestroyed");
}

CanvasUpdateRegistry* CanvasUpdateRegistry::get_instance()
{
    if (s_Instance == nullptr)
    {
        Managed::ClassRecord* klass = Managed::ClassOf<CanvasUpdateRegistry>();
        s_Instance = static_cast<CanvasUpdateRegistry*>(Managed::ObjectNewConstructed(klass));
        // Subscribing only on creation gives a single PerformUpdate call per event. The method is
        // found by its registered name, so a rename has to be made in both places.
        Canvas::add_willRenderCanvases(WillRenderCanvases::New(s_Instance, DeclaredMethod(klass, "PerformUpdate")));
    }
    return s_Instance;
}

void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    get_instance()->InternalRegisterCanvasElementForLayoutRebuild(element);
}

void CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    get_instance()->InternalRegisterCanvasElementForGraphicRebuild(element);
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(ICanvasElement* element)
{
    CanvasUpdateRegistry* instance = get_instance();
    // The two removals are refused independently: during a layout pass this one logs an error,
    // while the graphic queue still lets the element go.
    instance->InternalUnRegisterCanvasElementForLayoutRebuild(element);
    instance->InternalUnRegisterCanvasElementForGraphicRebuild(element);
}

bool CanvasUpdateRegistry::IsRebuildingLayout()
{
    return get_instance()->m_PerformingLayoutUpdate;
}

bool CanvasUpdateRegistry::IsRebuildingGraphics()
{
    return get_instance()->m_PerformingGraphicUpdate;
}

void CanvasUpdateRegistry::InternalRegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    // No phase test here. An element added during a layout stage is reached by the running walk,
    // but it is appended unsorted and misses earlier stages; one added during the graphic phase
    // waits for the next PerformUpdate.
    m_LayoutRebuildQueue.Add(element);
}

void CanvasUpdateRegistry::InternalRegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    // Refused only in the graphic phase. A request made during layout is accepted and served later
    // in the same PerformUpdate.
    if (m_PerformingGraphicUpdate)
    {
        LogElementError("Trying to add {0} for graphic rebuild while we are already inside a graphic rebuild loop. "
                        "This is not supported.",
                        element);
        return;
    }
    m_GraphicRebuildQueue.Add(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForLayoutRebuild(ICanvasElement* element)
{
    // Removing an entry now could shift the indexes that RebuildQueue is walking.
    if (m_PerformingLayoutUpdate)
    {
        LogElementError("Trying to remove {0} from rebuild list while we are already inside a rebuild loop. This is "
                        "not supported.",
                        element);
        return;
    }
    m_LayoutRebuildQueue.Remove(element);
}

void CanvasUpdateRegistry::InternalUnRegisterCanvasElementForGraphicRebuild(ICanvasElement* element)
{
    if (m_PerformingGraphicUpdate)
    {
        LogElementError("Trying to remove {0} from rebuild list while we are already inside a rebuild loop. This is "
                        "not supported.",
                        element);
        return;
    }
    m_GraphicRebuildQueue.Remove(element);
}

bool CanvasUpdateRegistry::ObjectValidForUpdate(ICanvasElement* element)
{
    if (element == nullptr)
        return false;
    // An engine object can be destroyed while its managed part still exists, so it is tested
    // through Ref; for other elements being non-null is enough.
    if (Managed::ClassIsSubclassOf(Managed::ObjectGetClass(element), Managed::ClassOf<Object>()))
        return static_cast<bool>(Ref<Object>(reinterpret_cast<Object*>(element)));
    return true;
}

int32_t CanvasUpdateRegistry::ParentCount(Ref<Transform> child)
{
    if (!child)
        return 0;
    int32_t count = 0;
    // Counts ancestors: a root gives 0 and its grandchild 2.
    for (Ref<Transform> parent = child->get_parent(); parent; parent = parent->get_parent())
        ++count;
    return count;
}

int32_t CanvasUpdateRegistry::SortLayoutList(ICanvasElement* x, ICanvasElement* y)
{
    // Negative when x is nearer the root, so parents sort before their children: depths 1 and 3
    // give -2. Equal depths compare as 0.
    return ParentCount(ICanvasElement::GetTransform(x)) - ParentCount(ICanvasElement::GetTransform(y));
}

namespace
{
// Walks the queue by index, reading its count again at every step: what a rebuild appends is
// rebuilt in the same stage.
void RebuildQueue(Collections::IndexedSet<ICanvasElement>& queue, CanvasUpdate stage)
{
    for (int32_t j = 0; j < queue.get_Count(); ++j)
    {
        ICanvasElement* element = queue.get_Item(j);
        // Tested at each step despite the purge in PerformUpdate, since an earlier rebuild may
        // have destroyed this element.
        if (!CanvasUpdateRegistry::ObjectValidForUpdate(element))
            continue;
        if (Managed::ExceptionObject* exception = ICanvasElement::Rebuild(element, stage))
        {
            // The rebuild may have shortened the queue before failing, so the index is checked
            // again before it is used for the log's context.
            Ref<Transform> context = j < queue.get_Count() ? ICanvasElement::GetTransform(queue.get_Item(j)) : nullptr;
            Debug::LogException(exception, context.Get());
        }
    }
}
} // namespace

void CanvasUpdateRegistry::PerformUpdate()
{
    // The purge has to precede the sort, whose comparison asks each element for its transform.
    m_LayoutRebuildQueue.RemoveAll(&NullOrDestroyed);
    m_GraphicRebuildQueue.RemoveAll(&NullOrDestroyed);

    m_PerformingLayoutUpdate = true;
    m_LayoutRebuildQueue.Sort(&SortLayoutList);
    // The whole queue finishes one stage before the next begins, so an element in Layout can count
    // on Prelayout being done for those queued at the start.
    for (CanvasUpdate stage : {CanvasUpdate::Prelayout, CanvasUpdate::Layout, CanvasUpdate::PostLayout})
        RebuildQueue(m_LayoutRebuildQueue, stage);
    // Emptied while the flag is still up; requests made from here on belong to the next batch.
    m_LayoutRebuildQueue.Clear();
    m_PerformingLayoutUpdate = false;

    // Graphics come second, so they are rebuilt from the sizes that layout has just settled.
    m_PerformingGraphicUpdate = true;
    for (CanvasUpdate stage : {CanvasUpdate::PreRender, CanvasUpdate::LatePreRender})
        RebuildQueue(m_GraphicRebuildQueue, stage);
    m_GraphicRebuildQueue.Clear();
    m_PerformingGraphicUpdate = false;
}

void CanvasUpdateRegistry::RegisterManagedClass()
{
    using namespace Managed;
    // PerformUpdate is private to scripts but must stay registered, because get_instance looks it
    // up here to build its delegate.
    ClassBuilder<CanvasUpdateRegistry>(kUiAssemblyFileName, kUiNamespace, "CanvasUpdateRegistry")
        .Field("m_PerformingLayoutUpdate", &CanvasUpdateRegistry::m_PerformingLayoutUpdate, kFieldPrivate)
        .Field("m_PerformingGraphicUpdate", &CanvasUpdateRegistry::m_PerformingGraphicUpdate, kFieldPrivate)
        .StaticField("s_Instance", &CanvasUpdateRegistry::s_Instance, kFieldPrivate)
        .Method<&CanvasUpdateRegistry::get_instance>("get_instance")
        .Method<&CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild>("RegisterCanvasElementForLayoutRebuild")
        .Method<&CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild>(
            "RegisterCanvasElementForGraphicRebuild")
        .Method<&CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild>("UnRegisterCanvasElementForRebuild")
        .Method<&CanvasUpdateRegistry::IsRebuildingLayout>("IsRebuildingLayout")
        .Method<&CanvasUpdateRegistry::IsRebuildingGraphics>("IsRebuildingGraphics")
        .Method<&CanvasUpdateRegistry::PerformUpdate>("PerformUpdate", kMethodPrivate)
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
