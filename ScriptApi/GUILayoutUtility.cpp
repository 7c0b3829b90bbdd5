#include "ScriptApi/GUILayoutUtility.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/ManagedClass.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/Event.h"
#include "ScriptApi/GUIContent.h"
#include "ScriptApi/GUILayoutEntry.h"
#include "ScriptApi/GUILayoutOption.h"
#include "ScriptApi/GUIStyle.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"
#include "ScriptApi/ScriptHelperClasses.h"

#include <string>

namespace OrvexEngine
{
Managed::IntDictionaryObject* GUILayoutUtility::storedLayouts = nullptr;
Managed::IntDictionaryObject* GUILayoutUtility::storedWindows = nullptr;
LayoutCache* GUILayoutUtility::current = nullptr;
Rect GUILayoutUtility::kDummyRect{0.0f, 0.0f, 1.0f, 1.0f};
GUIStyle* GUILayoutUtility::s_SpaceStyle = nullptr;

namespace
{
bool s_GUILayoutUtilityInitialised = false;

InternalCallSlot<Rectf(int32_t)> s_LayoutGetWindowRect{
    "OrvexEngine.GUILayoutUtility::Internal_GetWindowRect(System.Int32)"};
InternalCallSlot<void(int32_t, Rectf*)> s_LayoutMoveWindow{
    "OrvexEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,OrvexEngine.Rect&)"};

int32_t LayoutUtilityEventType()
{
    Event* current = Event::get_current();
    if (current == nullptr)
        RaiseNullReferenceException();
    return current->get_type();
}

bool LayoutUtilityIsRecording(int32_t type)
{
    return type == static_cast<int32_t>(EventType::Layout) || type == static_cast<int32_t>(EventType::Used);
}

float LayoutUtilityMin(float a, float b)
{
    return a < b ? a : b;
}

float LayoutUtilityClamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Stack.Clear: the items released, the size 0.
void LayoutUtilityStackClear(Managed::StackObject* stack)
{
    for (int32_t index = 0; index < stack->m_Size; ++index)
        static_cast<Managed::Array<Managed::ObjectHeader*>*>(stack->m_Array)->Elements()[index] = nullptr;
    stack->m_Size = 0;
    ++stack->m_Version;
}

GUILayoutGroup* LayoutUtilityGroupOnTop(Managed::StackObject* stack)
{
    Managed::ObjectHeader* top = Managed::StackPeek(stack);
    if (top != nullptr && !Managed::ClassIsSubclassOf(Managed::ObjectGetClass(top), GUILayoutGroup::Class()))
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidCastException, nullptr));
    return static_cast<GUILayoutGroup*>(top);
}
} // namespace

// --- LayoutCache ---------------------------------------------------------------------------------

LayoutCache::LayoutCache()
{
    topLevel = GUILayoutGroup::New();
    layoutGroups = static_cast<Managed::StackObject*>(Managed::ObjectNewConstructed(Managed::StackClass()));
    windows = GUILayoutGroup::New();
    Managed::StackPush(layoutGroups, topLevel);
}

LayoutCache* LayoutCache::New()
{
    return static_cast<LayoutCache*>(Managed::ObjectNewConstructed(Managed::ClassOf<LayoutCache>()));
}

void LayoutCache::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<LayoutCache>(kEngineAssemblyFileName, kEngine, "LayoutCache", nullptr, kSealed)
        .Field("topLevel", &LayoutCache::topLevel, kFieldPublic)
        .Field("layoutGroups", &LayoutCache::layoutGroups, kFieldPublic)
        .Field("windows", &LayoutCache::windows, kFieldPublic)
        .Done();
}

// --- GUILayoutUtility ----------------------------------------------------------------------------

void GUILayoutUtility::EnsureClassInitialised()
{
    if (s_GUILayoutUtilityInitialised)
        return;
    s_GUILayoutUtilityInitialised = true;
    storedLayouts = Managed::IntDictionaryNew();
    storedWindows = Managed::IntDictionaryNew();
    current = LayoutCache::New();
    kDummyRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);
}

LayoutCache* GUILayoutUtility::SelectIDList(int32_t instanceID, bool isWindow)
{
    EnsureClassInitialised();
    Managed::IntDictionaryObject* map = isWindow ? storedWindows : storedLayouts;
    Managed::ObjectHeader* found = nullptr;
    LayoutCache* cache = nullptr;
    if (Managed::IntDictionaryTryGetValue(map, instanceID, &found))
        cache = static_cast<LayoutCache*>(found);
    else
    {
        cache = LayoutCache::New();
        Managed::IntDictionarySet(map, instanceID, cache);
    }
    current->topLevel = cache->topLevel;
    current->layoutGroups = cache->layoutGroups;
    current->windows = cache->windows;
    return cache;
}

void GUILayoutUtility::Begin(int32_t instanceID)
{
    LayoutCache* cache = SelectIDList(instanceID, false);
    if (LayoutUtilityEventType() == static_cast<int32_t>(EventType::Layout))
    {
        cache->topLevel = current->topLevel = GUILayoutGroup::New();
        LayoutUtilityStackClear(current->layoutGroups);
        Managed::StackPush(current->layoutGroups, current->topLevel);
        cache->windows = current->windows = GUILayoutGroup::New();
        return;
    }
    current->topLevel = cache->topLevel;
    current->layoutGroups = cache->layoutGroups;
    current->windows = cache->windows;
}

void GUILayoutUtility::BeginWindow(int32_t windowID, GUIStyle* style, OptionArray* options)
{
    LayoutCache* cache = SelectIDList(windowID, true);
    if (LayoutUtilityEventType() == static_cast<int32_t>(EventType::Layout))
    {
        cache->topLevel = current->topLevel = GUILayoutGroup::New();
        current->topLevel->set_style(style);
        current->topLevel->windowID = windowID;
        if (options != nullptr)
            current->topLevel->ApplyOptions(options);
        LayoutUtilityStackClear(current->layoutGroups);
        Managed::StackPush(current->layoutGroups, current->topLevel);
        cache->windows = current->windows = GUILayoutGroup::New();
        return;
    }
    current->topLevel = cache->topLevel;
    current->layoutGroups = cache->layoutGroups;
    current->windows = cache->windows;
}

void GUILayoutUtility::EndGroup(Managed::StringObject*)
{
}

GUILayoutGroup* GUILayoutUtility::BeginLayoutGroup(GUIStyle* style, OptionArray* options,
                                                   Managed::ObjectHeader* LayoutType)
{
    EnsureClassInitialised();
    const int32_t type = LayoutUtilityEventType();
    GUILayoutGroup* group = nullptr;
    if (LayoutUtilityIsRecording(type))
    {
        group = CreateGUILayoutGroupInstanceOfType(LayoutType);
        group->set_style(style);
        if (options != nullptr)
            group->ApplyOptions(options);
        current->topLevel->Add(group);
    }
    else
    {
        GUILayoutEntry* next = current->topLevel->GetNext();
        if (next == nullptr ||
            !Managed::ClassIsSubclassOf(Managed::ObjectGetClass(next), GUILayoutGroup::Class()))
        {
            const std::string text = "GUILayout: Mismatched LayoutGroup." + EventTypeName(type);
            Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException, text.c_str()));
        }
        group = static_cast<GUILayoutGroup*>(next);
        group->ResetCursor();
    }
    Managed::StackPush(current->layoutGroups, group);
    current->topLevel = group;
    return group;
}

void GUILayoutUtility::EndLayoutGroup()
{
    EnsureClassInitialised();
    (void)LayoutUtilityEventType();
    Managed::StackPop(current->layoutGroups);
    current->topLevel = LayoutUtilityGroupOnTop(current->layoutGroups);
}

GUILayoutGroup* GUILayoutUtility::CreateGUILayoutGroupInstanceOfType(Managed::ObjectHeader* LayoutType)
{
    Managed::ClassRecord* klass = LayoutType != nullptr ? Managed::ClassFromSystemType(LayoutType) : nullptr;
    if (klass == nullptr)
        RaiseNullReferenceException();
    if (!Managed::ClassIsAssignableFrom(GUILayoutGroup::Class(), klass))
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_ArgumentException,
                                             "LayoutType needs to be of type GUILayoutGroup"));
    return static_cast<GUILayoutGroup*>(Managed::ObjectNewConstructed(klass));
}

Rect GUILayoutUtility::GetRect(GUIContent* content, GUIStyle* style, OptionArray* options)
{
    return DoGetRect(content, style, options);
}

Rect GUILayoutUtility::GetRect(GUIContent* content, GUIStyle* style)
{
    return DoGetRect(content, style, nullptr);
}

Rect GUILayoutUtility::GetRect(float width, float height, GUIStyle* style, OptionArray* options)
{
    return DoGetRect(width, width, height, height, style, options);
}

Rect GUILayoutUtility::DoGetRect(GUIContent* content, GUIStyle* style, OptionArray* options)
{
    EnsureClassInitialised();
    GUIUtility::CheckOnGUI();
    const int32_t type = LayoutUtilityEventType();
    if (type == static_cast<int32_t>(EventType::Layout))
    {
        if (style == nullptr)
            RaiseNullReferenceException();
        if (style->get_isHeightDependantOnWidth())
            current->topLevel->Add(GUIWordWrapSizer::New(style, content, options));
        else
        {
            const Vector2 size = style->CalcSize(content);
            current->topLevel->Add(GUILayoutEntry::New(size.x, size.x, size.y, size.y, style, options));
        }
        return kDummyRect;
    }
    if (type == static_cast<int32_t>(EventType::Used))
        return kDummyRect;
    return current->topLevel->GetNext()->rect;
}

Rect GUILayoutUtility::DoGetRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                                 OptionArray* options)
{
    EnsureClassInitialised();
    const int32_t type = LayoutUtilityEventType();
    if (type == static_cast<int32_t>(EventType::Layout))
    {
        current->topLevel->Add(GUILayoutEntry::New(minWidth, maxWidth, minHeight, maxHeight, style, options));
        return kDummyRect;
    }
    if (type == static_cast<int32_t>(EventType::Used))
        return kDummyRect;
    return current->topLevel->GetNext()->rect;
}

GUIStyle* GUILayoutUtility::get_spaceStyle()
{
    EnsureClassInitialised();
    if (s_SpaceStyle == nullptr)
        s_SpaceStyle = GUIStyle::New();
    s_SpaceStyle->set_stretchWidth(false);
    return s_SpaceStyle;
}

void GUILayoutUtility::Layout()
{
    EnsureClassInitialised();
    GUILayoutGroup* root = current->topLevel;
    if (root->windowID == -1)
    {
        root->CalcWidth();
        root->SetHorizontal(0.0f, LayoutUtilityMin(static_cast<float>(Screen::get_width()), root->maxWidth));
        root->CalcHeight();
        root->SetVertical(0.0f, LayoutUtilityMin(static_cast<float>(Screen::get_height()), root->maxHeight));
    }
    else
        LayoutSingleGroup(root);
    LayoutFreeGroup(current->windows);
}

void GUILayoutUtility::LayoutFromEditorWindow()
{
    EnsureClassInitialised();
    GUILayoutGroup* root = current->topLevel;
    root->CalcWidth();
    root->SetHorizontal(0.0f, static_cast<float>(Screen::get_width()));
    root->CalcHeight();
    root->SetVertical(0.0f, static_cast<float>(Screen::get_height()));
    LayoutFreeGroup(current->windows);
}

void GUILayoutUtility::LayoutFreeGroup(GUILayoutGroup* toplevel)
{
    if (toplevel == nullptr)
        RaiseNullReferenceException();
    const int32_t count = toplevel->Count();
    for (int32_t index = 0; index < count; ++index)
    {
        GUILayoutEntry* entry = toplevel->EntryAt(index);
        if (entry != nullptr &&
            !Managed::ClassIsSubclassOf(Managed::ObjectGetClass(entry), GUILayoutGroup::Class()))
            Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidCastException, nullptr));
        LayoutSingleGroup(static_cast<GUILayoutGroup*>(entry));
    }
    toplevel->ResetCursor();
}

void GUILayoutUtility::LayoutSingleGroup(GUILayoutGroup* i)
{
    if (i == nullptr)
        RaiseNullReferenceException();
    if (!i->isWindow)
    {
        const float minWidth = i->minWidth;
        const float maxWidth = i->maxWidth;
        i->CalcWidth();
        i->SetHorizontal(i->rect.m_XMin, LayoutUtilityClamp(i->maxWidth, minWidth, maxWidth));
        const float minHeight = i->minHeight;
        const float maxHeight = i->maxHeight;
        i->CalcHeight();
        i->SetVertical(i->rect.m_YMin, LayoutUtilityClamp(i->maxHeight, minHeight, maxHeight));
        return;
    }
    i->CalcWidth();
    const Rect window = Internal_GetWindowRect(i->windowID);
    i->SetHorizontal(window.m_XMin, LayoutUtilityClamp(window.m_Width, i->minWidth, i->maxWidth));
    i->CalcHeight();
    i->SetVertical(window.m_YMin, LayoutUtilityClamp(window.m_Height, i->minHeight, i->maxHeight));
    Internal_MoveWindow(i->windowID, i->rect);
}

Rect GUILayoutUtility::Internal_GetWindowRect(int32_t windowID)
{
    const Rectf r = s_LayoutGetWindowRect(windowID);
    return Rect(r.x, r.y, r.width, r.height);
}

void GUILayoutUtility::Internal_MoveWindow(int32_t windowID, Rect r)
{
    INTERNAL_CALL_Internal_MoveWindow(windowID, &r);
}

void GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, Rect* r)
{
    Rectf native(r->m_XMin, r->m_YMin, r->m_Width, r->m_Height);
    s_LayoutMoveWindow(windowID, &native);
}

void GUILayoutUtility::RegisterManagedClass()
{
    using namespace Managed;
    ClassOf<LayoutCache>();
    ClassBuilder<GUILayoutUtility>(kEngineAssemblyFileName, kEngine, "GUILayoutUtility", nullptr)
        .StaticField("storedLayouts", &GUILayoutUtility::storedLayouts, kFieldPublic)
        .StaticField("storedWindows", &GUILayoutUtility::storedWindows, kFieldPublic)
        .StaticField("current", &GUILayoutUtility::current, kFieldPublic)
        .StaticField("kDummyRect", &GUILayoutUtility::kDummyRect, kFieldPrivate)
        .StaticField("s_SpaceStyle", &GUILayoutUtility::s_SpaceStyle, kFieldPrivate)
        .Method<&GUILayoutUtility::SelectIDList>("SelectIDList")
        .Method<&GUILayoutUtility::Begin>("Begin")
        .Method<&GUILayoutUtility::BeginWindow>("BeginWindow")
        .Method<&GUILayoutUtility::EndGroup>("EndGroup")
        .Method<&GUILayoutUtility::BeginLayoutGroup>("BeginLayoutGroup")
        .Method<&GUILayoutUtility::EndLayoutGroup>("EndLayoutGroup")
        .Method<static_cast<Rect (*)(GUIContent*, GUIStyle*, OptionArray*)>(&GUILayoutUtility::GetRect)>("GetRect")
        .Method<static_cast<Rect (*)(GUIContent*, GUIStyle*)>(&GUILayoutUtility::GetRect)>("GetRect")
        .Method<static_cast<Rect (*)(float, float, GUIStyle*, OptionArray*)>(&GUILayoutUtility::GetRect)>("GetRect")
        .Method<&GUILayoutUtility::get_spaceStyle>("get_spaceStyle")
        .Method<&GUILayoutUtility::Layout>("Layout")
        .Method<&GUILayoutUtility::LayoutFromEditorWindow>("LayoutFromEditorWindow")
        .Method<&GUILayoutUtility::LayoutFreeGroup>("LayoutFreeGroup")
        .Method<&GUILayoutUtility::Internal_GetWindowRect>("Internal_GetWindowRect", kPrivateStaticMethod)
        .Method<&GUILayoutUtility::Internal_MoveWindow>("Internal_MoveWindow", kPrivateStaticMethod)
        .Done();
}
} // namespace OrvexEngine
