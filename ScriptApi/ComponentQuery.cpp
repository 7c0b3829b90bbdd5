/*
 * Searches game objects for components by managed type and hands the matches back as script
 * wrappers. A query's type is first classified as an engine class ID or a script class, which
 * selects one of two match tests; the walk templates take that test as a parameter and cover the
 * object alone, its descendants or its ancestors. Matches are gathered as native pointers and
 * turned into wrappers at the end, in a new array or in the script's own list. A non-recursive
 * query into a list first tries a stack buffer. Other queries use a match buffer that is shared
 * when free.
 */
#include "ScriptApi/ComponentQuery.h"

#include "Platform/ManagedRuntime/ManagedList.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"

#include <atomic>
#include <cassert>

namespace
{
// Room set aside before a collecting walk; it saves early regrowth and does not limit the number
// of matches.
constexpr size_t kInitialMatchReserve = 10;

// The two match tests, one per key kind.
struct ClassIDMatch
{
    int classID;
    // The component's own class goes first and the class searched for second, so a search for a
    // base class also finds components of derived classes.
    bool operator()(const ComponentPair& pair) const { return IsDerivedFrom(pair.classID, classID); }
};

struct ScriptClassMatch
{
    ScriptingClassPtr klass;
    bool operator()(const ComponentPair& pair) const
    {
        // The class ID test has to come before the cast below, which is valid only for a
        // MonoBehaviour. Engine components therefore never match a script class or an interface.
        if (pair.classID != MonoBehaviour::kClassID || pair.component == nullptr)
            return false;
        ScriptingClassPtr script = static_cast<MonoBehaviour*>(pair.component)->GetScriptClass();
        // A behaviour that has no script class is passed over.
        return script != nullptr && ScriptingClassIsSubclassOf(script, klass);
    }
};

// An inactive game object contributes nothing unless asked; its children are still walked.
bool Searchable(const GameObject& go, bool includeInactive)
{
    return includeInactive || go.IsActiveInHierarchy();
}

// Appends to `out` without clearing it, so the recursive walks can build up one list over many
// objects. Matches keep the order of the component container.
template <typename Match>
bool CollectOn(GameObject& go, bool includeInactive, const Match& match, ComponentList& out)
{
    if (!Searchable(go, includeInactive))
        return false;
    bool added = false;
    for (const ComponentPair& pair : go.GetComponentContainerInternal())
    {
        if (match(pair))
        {
            out.push_back(pair.component);
            added = true;
        }
    }
    return added;
}

template <typename Match>
bool FindOn(GameObject& go, bool includeInactive, const Match& match, Component*& out)
{
    // Cleared before the activity test, so that an inactive object also leaves null and not the
    // caller's old value.
    out = nullptr;
    if (!Searchable(go, includeInactive))
        return false;
    for (const ComponentPair& pair : go.GetComponentContainerInternal())
    {
        if (match(pair))
        {
            out = pair.component;
            return true;
        }
    }
    return false;
}

// Depth first, each object before its children: if A has children B and C, and B has child D, the
// order is A, B, D, C. Script results appear in this order.
template <typename Match>
bool CollectInChildren(GameObject& go, bool includeInactive, const Match& match, ComponentList& out)
{
    bool added = CollectOn(go, includeInactive, match, out);
    if (Transform* transform = go.QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            // A child transform without a game object is skipped together with everything below
            // it. The call stands on the right of |=, so it runs even when a match was already
            // added.
            if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                added |= CollectInChildren(*child, includeInactive, match, out);
        }
    }
    return added;
}

// Same order as CollectInChildren, so the match found here is the one that walk would list first.
// The search stops there and leaves the remaining siblings unvisited.
template <typename Match>
bool FindInChildren(GameObject& go, bool includeInactive, const Match& match, Component*& out)
{
    if (FindOn(go, includeInactive, match, out))
        return true;
    if (Transform* transform = go.QueryTransform())
    {
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            GameObject* child = transform->GetChild(i).GetGameObjectPtr();
            if (child != nullptr && FindInChildren(*child, includeInactive, match, out))
                return true;
        }
    }
    out = nullptr;
    return false;
}

// Null when the object has no transform, the transform has no parent, or the parent has no game
// object. The upward walks take null as their end.
GameObject* ParentGameObject(GameObject& go)
{
    Transform* transform = go.QueryTransform();
    Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
    return father != nullptr ? father->GetGameObjectPtr() : nullptr;
}

template <typename Match>
bool CollectInParents(GameObject& go, bool includeInactive, const Match& match, ComponentList& out)
{
    bool added = false;
    // Starts with the object itself, so its own matches come before those of its ancestors,
    // nearest first. An inactive ancestor may add nothing, but the climb goes on past it.
    for (GameObject* current = &go; current != nullptr; current = ParentGameObject(*current))
        added |= CollectOn(*current, includeInactive, match, out);
    return added;
}

template <typename Match>
bool FindInParents(GameObject& go, bool includeInactive, const Match& match, Component*& out)
{
    for (GameObject* current = &go; current != nullptr; current = ParentGameObject(*current))
    {
        if (FindOn(*current, includeInactive, match, out))
            return true;
    }
    out = nullptr;
    return false;
}

// Runs the walk the query names; `all` receives every match, `first` the first one.
template <typename Match>
void RunQuery(const ComponentQuery& query, const Match& match, ComponentList& all, Component*& first)
{
    GameObject& go = *query.gameObject;
    const bool inactive = query.includeInactive;
    first = nullptr;
    // A recursive query with any other direction finds nothing: `first` is null and `all` stays as
    // it was. The direction is ignored when the query is not recursive.
    if (query.recursive && query.direction != 0 && query.direction != 1)
        return;
    if (query.firstOnly)
    {
        if (!query.recursive)
            FindOn(go, inactive, match, first);
        else if (query.direction == 0)
            FindInChildren(go, inactive, match, first);
        else
            FindInParents(go, inactive, match, first);
        return;
    }
    if (!query.recursive)
        CollectOn(go, inactive, match, all);
    else if (query.direction == 0)
        CollectInChildren(go, inactive, match, all);
    else
        CollectInParents(go, inactive, match, all);
}

ScriptingClassPtr ComponentScriptingClass()
{
    // Null when there is no manager, which leaves the array without a default element class.
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().component : nullptr;
}

ScriptingClassPtr ResultElementClass(const ComponentQuery& query)
{
    return query.typedResult ? ScriptingClassFromSystemType(query.type) : ComponentScriptingClass();
}

// Refills the script's list in place (a long enough items array is kept, so repeated queries
// allocate nothing) with the wrappers of `count` matches.
void FillList(const ComponentQuery& query, Component* const* matches, int count)
{
    auto* list = reinterpret_cast<Managed::ListObject*>(query.resultList);
    ScriptingArrayPtr items = list->m_Items;
    // The array is replaced only when it is too short, and nothing is copied over because every
    // slot is written below. With 8 slots and 3 matches, slots 0 to 2 get wrappers, 3 to 7 get
    // null and the size becomes 3.
    if (ScriptingArrayLength(items) < count)
    {
        items = ScriptingArrayNew(ResultElementClass(query), count);
        list->m_Items = items;
    }
    const int length = ScriptingArrayLength(items);
    for (int i = 0; i < count; ++i)
        ScriptingArraySetElement(items, i, ScriptingWrapperFor(matches[i]));
    // The unused tail is nulled so that wrappers from an earlier, longer result are not kept alive
    // by the list.
    for (int i = count; i < length; ++i)
        ScriptingArraySetElement(items, i, nullptr);
    list->m_Size = count;
    // A generic list's enumerators compare this number, so a loop running over the list notices
    // that it was refilled.
    list->m_Version += 1;
}

ScriptingObjectPtr FillResult(const ComponentQuery& query, const ComponentList& matches)
{
    const int count = int(matches.size());
    if (query.resultList != nullptr)
    {
        FillList(query, matches.data(), count);
        return nullptr;
    }
    // Sized exactly to the matches; a query without matches asks for an array of length 0.
    ScriptingArrayPtr array = ScriptingArrayNew(ResultElementClass(query), count);
    for (int i = 0; i < count; ++i)
        ScriptingArraySetElement(array, i, ScriptingWrapperFor(matches[size_t(i)]));
    return reinterpret_cast<ScriptingObjectPtr>(array);
}

// The commonest query, a game object's own components into a script's list (layout passes run
// thousands a frame): the few matches are gathered on the stack. False when there are more than
// it holds; the caller then runs the general walk (the match tests change nothing).
template <typename Match>
bool CollectOnIntoList(const ComponentQuery& query, const Match& match)
{
    constexpr int kHeld = 16;
    Component* held[kHeld];
    int count = 0;
    GameObject& go = *query.gameObject;
    if (Searchable(go, query.includeInactive))
        for (const ComponentPair& pair : go.GetComponentContainerInternal())
            if (match(pair))
            {
                // Tested before storing, so exactly 16 matches still fit. The 17th gives up before
                // FillList has run, which leaves the script's list untouched for the general walk.
                if (count == kHeld)
                    return false;
                held[count++] = pair.component;
            }
    // Also reached with a count of 0, for an inactive object or one without matches; the list is
    // then emptied, not left with old contents.
    FillList(query, held, count);
    return true;
}

// The matches of one query. Layout passes run thousands of queries a frame, so the first caller
// at a time reuses one long-lived buffer; a nested or concurrent query takes a temporary one.
class MatchBuffer
{
public:
    // exchange returns the previous value, so only the caller that saw false owns the shared list.
    // The acquire pairs with the release in the destructor, so the new owner sees the list as the
    // last one left it. m_Shared is declared first and is therefore set first.
    MatchBuffer() : m_Shared(!InUse().exchange(true, std::memory_order_acquire)), m_Local(kMemTempAlloc)
    {
        if (m_Shared)
            Shared().resize_uninitialized(0); // keeps the storage, unlike clear()
    }
    ~MatchBuffer()
    {
        // Only the owner clears the flag; a temporary buffer doing so would open the shared list
        // to a second user while the first still reads it.
        if (m_Shared)
            InUse().store(false, std::memory_order_release);
    }
    // A copy would clear the flag a second time when destroyed, so copying is ruled out.
    MatchBuffer(const MatchBuffer&) = delete;
    MatchBuffer& operator=(const MatchBuffer&) = delete;

    ComponentList& Get() { return m_Shared ? Shared() : m_Local; }

private:
    static std::atomic<bool>& InUse()
    {
        static std::atomic<bool> s_InUse{false};
        return s_InUse;
    }
    static ComponentList& Shared()
    {
        // Created on first use and never deleted, so its storage outlives every query.
        static ComponentList* const s_Matches = new ComponentList(kMemDynamicArray);
        return *s_Matches;
    }

    bool m_Shared;
    ComponentList m_Local;
};
} // namespace

// A null class and an interface both get -1 without a table lookup and so end up as kind 2. For
// the null class scriptClass stays null too, and callers must test for that before matching.
ComponentQueryType ClassifyComponentQueryType(ScriptingObjectPtr systemType)
{
    ComponentQueryType result;
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    // No engine class is an interface: those skip the manager's class table.
    const int classID = klass != nullptr && !ScriptingClassIsInterface(klass) ? ScriptingClassToClassID(klass) : -1;
    if (classID >= 0)
    {
        result.kind = 0;
        result.classID = classID;
    }
    else
    {
        result.kind = 2;
        result.scriptClass = klass;
    }
    return result;
}

ScriptingObjectPtr GetComponentsImplementation(const ComponentQuery& query)
{
    if (query.type == nullptr)
        RaiseArgumentException("Type cannot be null.");
    // The game object is the caller's responsibility: a null one raises no script exception,
    // unlike a null type.
    assert(query.gameObject != nullptr);

    const ComponentQueryType type = ClassifyComponentQueryType(query.type);
    if (query.resultList != nullptr && !query.recursive && !query.firstOnly)
    {
        // Becomes false only when the stack buffer overflowed; the query then starts afresh below.
        // A type that resolves to no class matches nothing, so the list is simply emptied.
        bool done = true;
        if (type.kind == 0)
            done = CollectOnIntoList(query, ClassIDMatch{type.classID});
        else if (type.scriptClass != nullptr)
            done = CollectOnIntoList(query, ScriptClassMatch{type.scriptClass});
        else
            FillList(query, nullptr, 0);
        if (done)
            return nullptr;
    }
    // Has to live until FillResult returns, since `matches` may refer to the shared list. A query
    // started in the meantime finds the flag set and uses its own storage.
    MatchBuffer buffer;
    ComponentList& matches = buffer.Get();
    if (!query.firstOnly)
        matches.reserve(kInitialMatchReserve);
    // If the type resolved to no class, neither branch below runs, and the answer is built from a
    // null `first` or an empty list.
    Component* first = nullptr;
    if (type.kind == 0)
        RunQuery(query, ClassIDMatch{type.classID}, matches, first);
    else if (type.scriptClass != nullptr)
        RunQuery(query, ScriptClassMatch{type.scriptClass}, matches, first);

    if (query.firstOnly)
        return ScriptingWrapperFor(first);
    return FillResult(query, matches);
}

ScriptingObjectPtr FindComponentOfType(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    const ComponentQueryType type = ClassifyComponentQueryType(systemType);
    // An engine type is answered by the game object's own lookup, without building a query.
    if (type.kind == 0)
        return ScriptingWrapperFor(gameObject.QueryComponentByClassID(type.classID));
    ComponentQuery query;
    query.gameObject = &gameObject;
    query.type = systemType;
    query.firstOnly = true;
    // Set so that a script component is found on an inactive object as well. `recursive` keeps its
    // default of false, which limits the search to this object.
    query.includeInactive = true;
    query.typedResult = true;
    return GetComponentsImplementation(query);
}

// This and the functions below expose the walks to callers that already hold a class ID or script
// class, while the templates and match tests stay local to this file.
bool CollectClassID(GameObject& go, bool includeInactive, int classID, ComponentList& out)
{
    return CollectOn(go, includeInactive, ClassIDMatch{classID}, out);
}
bool CollectClassIDInChildren(GameObject& go, bool includeInactive, int classID, ComponentList& out)
{
    return CollectInChildren(go, includeInactive, ClassIDMatch{classID}, out);
}
bool CollectClassIDInParents(GameObject& go, bool includeInactive, int classID, ComponentList& out)
{
    return CollectInParents(go, includeInactive, ClassIDMatch{classID}, out);
}
bool FindClassID(GameObject& go, bool includeInactive, int classID, Component*& out)
{
    return FindOn(go, includeInactive, ClassIDMatch{classID}, out);
}
bool FindClassIDInChildren(GameObject& go, bool includeInactive, int classID, Component*& out)
{
    return FindInChildren(go, includeInactive, ClassIDMatch{classID}, out);
}
bool FindClassIDInParents(GameObject& go, bool includeInactive, int classID, Component*& out)
{
    return FindInParents(go, includeInactive, ClassIDMatch{classID}, out);
}
// The class is passed to the test as given. The null check in GetComponentsImplementation is not
// repeated in this family, so callers resolve the class first.
bool CollectScriptClass(GameObject& go, bool includeInactive, ScriptingClassPtr klass, ComponentList& out)
{
    return CollectOn(go, includeInactive, ScriptClassMatch{klass}, out);
}
bool CollectScriptClassInChildren(GameObject& go, bool includeInactive, ScriptingClassPtr klass,
                                  ComponentList& out)
{
    return CollectInChildren(go, includeInactive, ScriptClassMatch{klass}, out);
}
bool CollectScriptClassInParents(GameObject& go, bool includeInactive, ScriptingClassPtr klass,
                                 ComponentList& out)
{
    return CollectInParents(go, includeInactive, ScriptClassMatch{klass}, out);
}
bool FindScriptClass(GameObject& go, bool includeInactive, ScriptingClassPtr klass, Component*& out)
{
    return FindOn(go, includeInactive, ScriptClassMatch{klass}, out);
}
bool FindScriptClassInChildren(GameObject& go, bool includeInactive, ScriptingClassPtr klass, Component*& out)
{
    return FindInChildren(go, includeInactive, ScriptClassMatch{klass}, out);
}
bool FindScriptClassInParents(GameObject& go, bool includeInactive, ScriptingClassPtr klass, Component*& out)
{
    return FindInParents(go, includeInactive, ScriptClassMatch{klass}, out);
}
