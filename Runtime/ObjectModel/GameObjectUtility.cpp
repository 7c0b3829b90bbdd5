/*
 * Decides whether a component may be added to a game object, plans the components it requires,
 * then creates and attaches them. Entry points by name, by scripting type and for new game objects
 * lead to AddComponentWithRequirements, which first lets CheckCanAddComponent fill a plan without
 * touching the object and then runs AddComponentChecked for each entry. The required and
 * conflicting class tables are shared state, filled by the first query and kept until
 * CleanupComponentRules. That query must come after class registration, as rows for unknown
 * classes are skipped. Script matters go through optional hooks, with a default answer where one
 * is absent.
 */
#include "Runtime/ObjectModel/GameObjectUtility.h"

#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StaticInitializers.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstring>
#include <strings.h>

namespace
{
constexpr int kHideFlagNotEditable = 8;
constexpr int kMaxRequiredScriptTypes = 64;

struct RuleRow
{
    std::vector<int32_t> classes;
    std::vector<int32_t> rule;
};

// The rows as entered; each applies to its classes and to every class derived from them.
const std::vector<RuleRow>& GetRequiredRowList()
{
    // Each rule entry is a requirement of its own, met by any component derived from it. A class
    // named in several rows collects them all: 183 stands in the row for 4 and in the row for 137,
    // so it needs both.
    static const std::vector<RuleRow> rows = {
        {{25, 33, 12, 15, 76, 198, 199, 20, 108, 212, 54, 50, 53, 230, 133, 82, 81, 167, 102, 56, 122, 183},
         {4}},
        {{230, 247}, {50}},
        {{169, 168, 170, 164, 165, 166}, {180}},
        {{102}, {23}},
        {{57, 75}, {54}},
        {{124, 92}, {20}},
        {{223}, {224}},
        {{183}, {137}},
    };
    return rows;
}

const std::vector<RuleRow>& GetConflictRowList()
{
    // Rows work one way: only the conflicts of the class being added are looked up, not those of
    // the components already there. To exclude a pair in either order, each side needs a row, as
    // 33 and 102 have. 248 names itself, which refuses a second one.
    static const std::vector<RuleRow> rows = {
        {{33}, {102, 212}},
        {{102}, {33}},
        {{23}, {212}},
        {{212}, {33, 23}},
        {{54, 56, 57, 75}, {50, 53, 230}},
        {{50, 53, 230}, {54, 56, 57, 75}},
        {{246}, {54, 56, 57}},
        {{248}, {54, 56, 248}},
    };
    return rows;
}

// Matched by exact ID, so a class derived from one of these is not covered unless it is listed
// too.
constexpr int32_t kMultipleAllowed[] = {231, 232, 233, 234, 235, 247, 59,  138, 144, 153, 145, 82,
                                        191, 45,  114, 148, 65,  135, 136, 64,  58,  61,  68,  60};

struct ComponentRules
{
    bool built = false;
    std::vector<int32_t> required[kClassIDCount];
    std::vector<int32_t> conflicts[kClassIDCount];
};

// Owned here: created by InitializeComponentRules, freed by CleanupComponentRules, null before and
// after.
ComponentRules* s_Rules = nullptr;

// Spreads each row over its classes and their subclasses, merging with what earlier rows left. For
// 230 the first row gives 4 and the second adds 50, so its set holds both.
void FillTable(std::vector<int32_t> (&table)[kClassIDCount], const std::vector<RuleRow>& rows)
{
    std::vector<int32_t> derived;
    for (const RuleRow& row : rows)
    {
        for (int32_t base : row.classes)
        {
            derived.clear();
            // A class that is not registered is passed over, and since the tables are filled once,
            // registering it later does not bring its rows in.
            if (ClassInfoById(base) == nullptr)
                continue;
            FindAllDerivedClasses(base, derived, false);
            for (int32_t classID : derived)
            {
                if (classID < 0 || classID >= kClassIDCount)
                    continue;
                std::vector<int32_t>& set = table[classID];
                set.insert(set.end(), row.rule.begin(), row.rule.end());
                // std::unique drops only neighbouring duplicates, so the sort has to come first.
                // It also fixes the order in which requirements are planned: ascending class ID.
                std::sort(set.begin(), set.end());
                set.erase(std::unique(set.begin(), set.end()), set.end());
            }
        }
    }
}

ComponentRules& Rules()
{
    // Tests and tools that skip the static initialisers still get the tables on first use.
    if (s_Rules == nullptr)
        InitializeComponentRules();
    if (!s_Rules->built)
    {
        FillTable(s_Rules->required, GetRequiredRowList());
        FillTable(s_Rules->conflicts, GetConflictRowList());
        s_Rules->built = true;
    }
    return *s_Rules;
}

const std::vector<int32_t>& EmptyRule()
{
    static const std::vector<int32_t> empty;
    return empty;
}

void QueryConflicts(int classID, std::vector<int32_t>& out)
{
    const std::vector<int32_t>& conflicts = GetConflictingComponents(classID);
    out.assign(conflicts.begin(), conflicts.end());
}

// Installed as the way EnsureSingleTransform adds a missing Transform. AddComponentChecked calls
// EnsureSingleTransform in turn, but only after the new Transform is in the list, so that inner
// call finds one.
Component* AddMissingTransform(GameObject& gameObject)
{
    return AddComponentChecked(gameObject, kTransformClassID, nullptr, nullptr, nullptr);
}

// Does its work in the constructor, during static initialisation: registers the set-up and
// clean-up of the tables and installs the two callbacks through which GameObject code reaches this
// one.
struct ComponentRulesStartup
{
    ComponentRulesStartup()
    {
        RegisterStaticInitCleanup(&InitializeComponentRules, &CleanupComponentRules, 0);
        SetConflictingClassesQuery(&QueryConflicts);
        SetAddTransformFunction(&AddMissingTransform);
    }
};
ComponentRulesStartup s_ComponentRulesStartup;

void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
}

const char* ClassName(int classID)
{
    return ClassNameOfID(classID).c_str();
}

// ---- what adding asks of scripts; each hook falls back to the answer of a runtime without scripts ----

Object* FindScriptObject(Managed::ClassRecord* scriptClass)
{
    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    return (scriptClass != nullptr && hooks.findScriptObject != nullptr) ? hooks.findScriptObject(scriptClass)
                                                                         : nullptr;
}

const char* ScriptClassName(Managed::ClassRecord* scriptClass)
{
    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    const char* name = (scriptClass != nullptr && hooks.scriptClassName != nullptr)
                           ? hooks.scriptClassName(scriptClass)
                           : nullptr;
    return name != nullptr ? name : "";
}

const char* ScriptClassNamespace(Managed::ClassRecord* scriptClass)
{
    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    const char* name = (scriptClass != nullptr && hooks.scriptClassNamespace != nullptr)
                           ? hooks.scriptClassNamespace(scriptClass)
                           : nullptr;
    return name != nullptr ? name : "";
}

// A null on either side never matches, not even another null. Without the hook only identical
// records do.
bool ScriptClassIsSubclassOf(Managed::ClassRecord* c, Managed::ClassRecord* base)
{
    if (c == nullptr || base == nullptr)
        return false;
    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    return hooks.isSubclassOf != nullptr ? hooks.isSubclassOf(c, base) : c == base;
}

Managed::ClassRecord* ScriptClassOfComponent(const Component& component)
{
    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    return hooks.scriptClassOfComponent != nullptr ? hooks.scriptClassOfComponent(component) : nullptr;
}

// The scripting class an entry or component answers to: its script class for script components,
// the scripting class of its engine class otherwise.
Managed::ClassRecord* ScriptingClassOfEntry(int classID, Managed::ClassRecord* scriptClass)
{
    if (IsDerivedFrom(classID, kScriptComponentClassID))
        return scriptClass;
    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    return hooks.scriptingClassOfClassID != nullptr ? hooks.scriptingClassOfClassID(classID) : nullptr;
}

bool IsConcreteClass(int classID)
{
    const ClassInfo* info = ClassInfoById(classID);
    return info != nullptr && !info->isAbstract;
}

bool HasComponentDerivedFrom(const GameObject& gameObject, int classID)
{
    return gameObject.CountDerivedComponents(classID) > 0;
}

bool PendingHasDerivedFrom(const ComponentPlan& pending, int classID)
{
    for (size_t i = 0; i < pending.size(); ++i)
    {
        if (IsDerivedFrom(pending[i].classID, classID))
            return true;
    }
    return false;
}

// Step 8's two tests for one required class: concrete, and itself addable (which plans it first).
bool PlanRequiredComponent(GameObject& gameObject, int requiredClassID, Managed::ClassRecord* scriptClass,
                           ComponentPlan& toAdd, ComponentPlan& pending, std::string* error)
{
    if (!IsConcreteClass(requiredClassID))
    {
        if (error != nullptr)
        {
            // The text offers the concrete subclasses to choose from, as in "'A' or 'B'", because
            // the check does not pick one itself. It is built only if the caller wants it.
            std::vector<int32_t> concrete;
            FindAllDerivedClasses(requiredClassID, concrete, true);
            std::string names;
            for (size_t i = 0; i < concrete.size(); ++i)
            {
                if (i != 0)
                    names += " or ";
                names += "'" + ClassNameOfID(concrete[i]) + "'";
            }
            *error = FormatString("Adding component failed. Add required component of type %s to the game "
                                  "object '%s' first.",
                                  names.c_str(), gameObject.GetName());
        }
        return false;
    }
    return CheckCanAddComponent(gameObject, requiredClassID, scriptClass, toAdd, pending, error);
}

// A class without a script object passes, as there is nothing to ask about; so does a script when
// the status hook is missing. Status 0 means the script can be added, and other values choose the
// message.
bool CheckScriptValidity(Managed::ClassRecord* scriptClass, std::string* error)
{
    Object* scriptObject = FindScriptObject(scriptClass);
    if (scriptObject == nullptr)
        return true;
    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    const int status = hooks.scriptValidityStatus != nullptr ? hooks.scriptValidityStatus(*scriptObject) : 0;
    if (status == 0)
        return true;
    if (error == nullptr)
        return false;
    const char* name = ScriptClassName(scriptClass);
    const bool editorOnly = hooks.isEditorOnlyScript != nullptr && hooks.isEditorOnlyScript(*scriptObject);
    // The order of the tests matters: -3 wins over the editor test, and the editor test wins over
    // the remaining codes. An editor-only script with status -5 is therefore reported as an editor
    // script, not as an interface.
    if (status == -3)
        *error = FormatString(
            "Can't add script behaviour %s. The scripts file name does not match the name of the "
            "class defined in the script!",
            name);
    else if (editorOnly)
        *error = FormatString(
            "Can't add script behaviour %s because it is an editor script. To attach a script it "
            "needs to be outside the 'Editor' folder.",
            name);
    else if (status == -5)
        *error = FormatString("Can't add script behaviour %s. The script can't be an interface!", name);
    else if (status == -4)
        *error = FormatString("Can't add script behaviour %s. The script class can't be abstract!", name);
    else if (status == -1)
        *error =
            FormatString("Script %s has not finished compilation yet. Please wait until compilation of the "
                         "script has finished and try again.",
                         name);
    else if (status == -6)
        *error =
            FormatString("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
    else
        *error = FormatString("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!",
                              name);
    return false;
}

// The hook names the class, if any, of which one game object may hold a single component. A script
// component on the object whose class equals or derives from that base refuses the new one, even
// when the two are different subclasses.
bool CheckSingleInstanceRule(const GameObject& gameObject, Managed::ClassRecord* scriptClass,
                             std::string* error)
{
    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    Managed::ClassRecord* base =
        hooks.singleInstanceBaseOf != nullptr ? hooks.singleInstanceBaseOf(scriptClass) : nullptr;
    if (base == nullptr)
        return true;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr ||
            !IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), kScriptComponentClassID))
            continue;
        Managed::ClassRecord* existing = ScriptClassOfComponent(*component);
        if (existing == nullptr || !ScriptClassIsSubclassOf(existing, base))
            continue;
        if (error != nullptr)
        {
            *error =
                FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!",
                             ScriptClassName(scriptClass), gameObject.GetName(), ScriptClassName(existing));
            if (existing != base)
                *error +=
                    FormatString("\nA GameObject can only contain one '%s' component", ScriptClassName(base));
        }
        return false;
    }
    return true;
}

// The planned entries are searched as well as the attached components, and the script being
// checked is already among them. Two scripts that require each other therefore do not plan each
// other forever.
bool ScriptRequirementSatisfied(const GameObject& gameObject, const ComponentPlan& pending,
                                Managed::ClassRecord* type)
{
    for (size_t i = 0; i < pending.size(); ++i)
    {
        if (ScriptClassIsSubclassOf(ScriptingClassOfEntry(pending[i].classID, pending[i].scriptClass), type))
            return true;
    }
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        const int classID = gameObject.GetComponentClassIDAtIndex(i);
        Managed::ClassRecord* scriptClass =
            IsDerivedFrom(classID, kScriptComponentClassID) ? ScriptClassOfComponent(*component) : nullptr;
        if (ScriptClassIsSubclassOf(ScriptingClassOfEntry(classID, scriptClass), type))
            return true;
    }
    return false;
}

// Turns each required scripting type into a class ID, and a script class where needed, then plans
// it unless something on the object or in pending satisfies it. One requirement that cannot be
// planned makes the whole check fail.
bool CheckScriptRequirements(GameObject& gameObject, Managed::ClassRecord* scriptClass, ComponentPlan& toAdd,
                             ComponentPlan& pending, std::string* error)
{
    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    if (hooks.requiredTypesOf == nullptr)
        return true;
    Managed::ClassRecord* types[kMaxRequiredScriptTypes] = {};
    // The hook's count is forced into 0 to 64, so a count of 70 reads 64 entries and a negative
    // one reads none.
    const int count = std::clamp(hooks.requiredTypesOf(scriptClass, types, kMaxRequiredScriptTypes), 0,
                                 kMaxRequiredScriptTypes);
    for (int i = 0; i < count; ++i)
    {
        Managed::ClassRecord* type = types[i];
        if (type == nullptr || ScriptRequirementSatisfied(gameObject, pending, type))
            continue;
        int requiredClassID = -1;
        Managed::ClassRecord* requiredScript = nullptr;
        const int engineClassID = ClassIDFromName(ScriptClassName(type));
        // An engine type must match in three ways: its namespace, without regard to case, a
        // registered class name, and descent from Component. A script class that merely shares an
        // engine class's name fails the first and is looked up as a script.
        if (strcasecmp(ScriptClassNamespace(type), "OrvexEngine") == 0 && engineClassID >= 0 &&
            IsDerivedFrom(engineClassID, kComponentClassID))
            requiredClassID = engineClassID;
        else if (FindScriptObject(type) != nullptr)
        {
            requiredClassID = kScriptComponentClassID;
            requiredScript = type;
        }
        else
            continue; // neither an engine component nor a known script: nothing to plan
        if (!PlanRequiredComponent(gameObject, requiredClassID, requiredScript, toAdd, pending, error))
            return false;
    }
    return true;
}

// Reads names until a null pointer, so the argument list must end with one; a null firstName adds
// nothing. A failure is logged and the loop goes on. The result belongs to the last name alone:
// null if that one failed, even when earlier ones were added.
Component* AddComponentsByNamesV(GameObject& gameObject, const char* firstName, va_list names)
{
    Component* last = nullptr;
    for (const char* name = firstName; name != nullptr; name = va_arg(names, const char*))
    {
        std::string error;
        last = AddComponentByScriptType(gameObject, name, &error);
        if (last == nullptr)
            ErrorString(error.c_str());
    }
    return last;
}

// Hide flags and active state are settled before the components go on, because AddComponentEntry
// hands the object's hide flags to each component and chooses AfterLoad mode 8 or 0 by whether the
// object is active. A component that cannot be added does not stop the object from being returned.
GameObject* CreateGameObjectV(const char* name, bool activate, bool setHideFlags, int hideFlags,
                              const char* firstComponent, va_list names)
{
    Object* object = ProduceObject(kGameObjectClassID, 0, kMemBaseObject, kCreateObjectDefault);
    assert(object != nullptr && "GameObject is always registered");
    GameObject* gameObject = static_cast<GameObject*>(object);
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name != nullptr ? name : "");
    gameObject->AfterLoad(4);
    if (activate)
        gameObject->Activate();
    AddComponentsByNamesV(*gameObject, firstComponent, names);
    return gameObject;
}
} // namespace

void InitializeComponentRules()
{
    if (s_Rules == nullptr)
        s_Rules = ORVEX_NEW(ComponentRules, kMemBaseObject);
}

// Ends the life of the sets that the lookups return by reference. The pointer is cleared so that a
// later query allocates and fills the tables afresh.
void CleanupComponentRules()
{
    if (s_Rules != nullptr)
        ORVEX_DELETE(s_Rules, kMemBaseObject);
    s_Rules = nullptr;
}

// The reference points into the tables and holds until CleanupComponentRules. An ID outside them
// gets a shared empty set.
const std::vector<int32_t>& GetRequiredComponents(int classID)
{
    if (classID < 0 || classID >= kClassIDCount)
        return EmptyRule();
    return Rules().required[classID];
}

const std::vector<int32_t>& GetConflictingComponents(int classID)
{
    if (classID < 0 || classID >= kClassIDCount)
        return EmptyRule();
    return Rules().conflicts[classID];
}

bool AllowsMultipleComponents(int classID)
{
    return std::find(std::begin(kMultipleAllowed), std::end(kMultipleAllowed), classID) !=
           std::end(kMultipleAllowed);
}

// Checks one component and, recursively, what it requires, without changing the game object.
// pending records a class as soon as its own tests pass; toAdd receives it only after its
// requirements, so entries can be created in list order. For class 102 the rows give 4 and 23: if
// the object has neither, both are planned ahead of 102. On failure both lists may hold leftovers
// and must be thrown away.
bool CheckCanAddComponent(GameObject& gameObject, int classID, Managed::ClassRecord* scriptClass,
                          ComponentPlan& toAdd, ComponentPlan& pending, std::string* error)
{
    const char* className = ClassName(classID);
    if (gameObject.IsDestroying())
    {
        SetError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!IsDerivedFrom(classID, kComponentClassID))
    {
        SetError(error,
                 FormatString("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }

    const std::vector<int32_t>& conflicts = GetConflictingComponents(classID);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        const int existing = gameObject.GetComponentClassIDAtIndex(i);
        for (int32_t conflict : conflicts)
        {
            if (!IsDerivedFrom(existing, conflict))
                continue;
            SetError(error, FormatString(
                                "Can't add component '%s' to %s because it conflicts with the existing '%s' "
                                "derived component!",
                                className, gameObject.GetName(), ClassName(existing)));
            return false;
        }
    }
    // A requirement can conflict with something that is only planned, including the component that
    // asked for it, so the plan is tested as well as the object.
    for (size_t i = 0; i < pending.size(); ++i)
    {
        for (int32_t conflict : conflicts)
        {
            if (!IsDerivedFrom(pending[i].classID, conflict))
                continue;
            SetError(error,
                     FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived "
                                  "component!",
                                  className, gameObject.GetName(), ClassName(conflict)));
            return false;
        }
    }
    // Works downwards only: an existing component of a derived class blocks its base class, but an
    // existing base does not block a derived one. The plan is not consulted here, as requirements
    // already pending are skipped before they get this far.
    if (HasComponentDerivedFrom(gameObject, classID) && !AllowsMultipleComponents(classID))
    {
        SetError(error, FormatString(
                            "Can't add component '%s' to %s because such a component is already added to the "
                            "game object!",
                            className, gameObject.GetName()));
        return false;
    }
    if ((gameObject.GetHideFlags() & kHideFlagNotEditable) != 0 && gameObject.IsPersistent())
    {
        SetError(
            error,
            FormatString("Can't add component '%s' to %s because the game object is a generated prefab and "
                         "can only be modified through an AssetPostprocessor.",
                         className, gameObject.GetName()));
        return false;
    }
    if (!IsConcreteClass(classID))
    {
        SetError(error, FormatString(
                            "Cannot add component of type '%s' because it is abstract. Add component of type "
                            "that is derived from '%s' instead.",
                            className, className));
        return false;
    }

    // Must come before the requirements are walked. A requirement that needs this class back then
    // finds it pending, which ends the recursion, and its conflict test sees this class too.
    pending.push_back(PlannedComponent{classID, scriptClass});
    // Copied: a nested check may grow the tables' users, never the tables themselves, but stay safe.
    const std::vector<int32_t> required = GetRequiredComponents(classID);
    for (int32_t requiredClassID : required)
    {
        if (HasComponentDerivedFrom(gameObject, requiredClassID) ||
            PendingHasDerivedFrom(pending, requiredClassID))
            continue;
        if (!PlanRequiredComponent(gameObject, requiredClassID, nullptr, toAdd, pending, error))
            return false;
    }

    if (classID != kScriptComponentClassID)
    {
        toAdd.push_back(PlannedComponent{classID, scriptClass});
        return true;
    }

    // Script tests come last, yet still before anything is created, so a refusal here leaves the
    // game object as it was.
    if (!CheckScriptValidity(scriptClass, error))
        return false;
    if (!CheckSingleInstanceRule(gameObject, scriptClass, error))
        return false;
    if (!CheckScriptRequirements(gameObject, scriptClass, toAdd, pending, error))
        return false;
    toAdd.push_back(PlannedComponent{kScriptComponentClassID, scriptClass});
    return true;
}

// Plans everything first and creates only if the whole plan passed, so a refused component does
// not leave its requirements behind. Returns the last entry's component, which is the one asked
// for.
Component* AddComponentWithRequirements(GameObject& gameObject, int classID,
                                        Managed::ClassRecord* scriptClass, std::string* error)
{
    ComponentPlan toAdd(kMemTempAlloc);
    ComponentPlan pending(kMemTempAlloc);
    if (!CheckCanAddComponent(gameObject, classID, scriptClass, toAdd, pending, error))
        return nullptr;
    Component* last = nullptr;
    for (size_t i = 0; i < toAdd.size(); ++i)
    {
        std::string addError;
        last = AddComponentByScriptClass(gameObject, toAdd[i].classID, toAdd[i].scriptClass, &addError);
        // Appended, not assigned, so that texts from several entries survive. A failing entry does
        // not stop those after it, so error can hold text although the result is not null.
        if (error != nullptr)
            *error += addError;
    }
    return last;
}

Component* AddComponentByScriptClass(GameObject& gameObject, int classID, Managed::ClassRecord* scriptClass,
                                     std::string* error)
{
    return AddComponentChecked(gameObject, classID, scriptClass, FindScriptObject(scriptClass), error);
}

// Creates and attaches one component without looking at the rule tables; apart from a second
// Transform, refusing is the job of CheckCanAddComponent beforehand.
Component* AddComponentChecked(GameObject& gameObject, int classID, Managed::ClassRecord* scriptClass,
                               Object* scriptObject, std::string* error)
{
    if (classID == kTransformClassID && gameObject.QueryComponentExactClass(kTransformClassID) != nullptr)
    {
        SetError(error, FormatString("Can't add a %s component because one is already added.", "Transform"));
        return nullptr;
    }
    Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
    {
        SetError(error, FormatString("Can't add component because the component '%s' can't be produced.",
                                     ClassName(classID)));
        return nullptr;
    }
    assert(object->IsDerivedFromClassID(kComponentClassID) && "only components go on game objects");
    Component* component = static_cast<Component*>(object);
    // Reset once before attaching, because AddComponentEntry already calls AfterLoad and
    // OnDidAddComponent on the component.
    component->Reset();
    gameObject.AddComponentEntry(*component);

    if (IsDerivedFrom(classID, kScriptComponentClassID))
    {
        // Taken before the hook runs: afterwards the pointer may be dangling and only the ID can
        // be asked about. A component lost this way returns null without an error text.
        const int32_t instanceID = component->GetInstanceID();
        const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
        if (hooks.setUpScriptComponent != nullptr)
            hooks.setUpScriptComponent(*component, scriptClass, scriptObject);
        // The script's awake code may have destroyed its own component.
        if (!InstanceIDExists(instanceID))
            return nullptr;
    }

    // Repeated now that the component has its game object and, for a script, has been set up, so
    // AfterLoad below runs on the values these two calls leave.
    component->Reset();
    component->ResetWithContext();
    // Attaching one kind of transform may leave the object with both; the first argument, true for
    // Transform and false for RectTransform, settles which is kept.
    if (classID == kTransformClassID || classID == kRectTransformClassID)
        gameObject.EnsureSingleTransform(classID == kTransformClassID, true);
    component->AfterLoad(4);
    return component;
}

// Accepts names with or without the engine prefix: "OrvexEngine.Transform" loses its first 12
// characters and is looked up as "Transform". An engine component wins over a script class of the
// same name, since scripts are searched only afterwards.
Component* AddComponentByScriptType(GameObject& gameObject, const char* className, std::string* error)
{
    static constexpr char kEnginePrefix[] = "OrvexEngine.";
    const char* name = className != nullptr ? className : "";
    if (std::strncmp(name, kEnginePrefix, sizeof(kEnginePrefix) - 1) == 0)
        name += sizeof(kEnginePrefix) - 1;

    const int classID = ClassIDFromName(name);
    if (classID >= 0 && IsDerivedFrom(classID, kComponentClassID))
        return AddComponentWithRequirements(gameObject, classID, nullptr, error);

    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    Managed::ClassRecord* scriptClass =
        hooks.findScriptClassByName != nullptr ? hooks.findScriptClassByName(name) : nullptr;
    if (scriptClass != nullptr)
        return AddComponentWithRequirements(gameObject, kScriptComponentClassID, scriptClass, error);

    if (classID < 0)
        SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    else
        SetError(error,
                 FormatString("Can't add component because '%s' is not derived from Component.", name));
    return nullptr;
}

// Takes the managed type object, not a name, and returns the managed wrapper of the new component.
// Null covers an invalid type, a refused component and a missing wrapper hook; the first two are
// also reported in the log.
Managed::ObjectHeader* AddComponentByClassName(GameObject& gameObject, Managed::ObjectHeader* systemType)
{
    const SceneScriptingHooks& hooks = GetSceneScriptingHooks();
    Managed::ClassRecord* type = (systemType != nullptr && hooks.classFromSystemType != nullptr)
                                     ? hooks.classFromSystemType(systemType)
                                     : nullptr;
    if (type == nullptr)
    {
        WarningString("AddComponent asking for invalid type");
        return nullptr;
    }

    std::string error;
    Component* component = nullptr;
    if (hooks.isScriptComponentClass != nullptr && hooks.isScriptComponentClass(type))
    {
        // Registered first because the validity check and AddComponentByScriptClass both find the
        // script object through its class.
        if (FindScriptObject(type) == nullptr && hooks.registerScriptClass != nullptr)
            hooks.registerScriptClass(type);
        component = AddComponentWithRequirements(gameObject, kScriptComponentClassID, type, &error);
    }
    else
    {
        // Goes by the bare class name, without the namespace. An engine class that is not a
        // component gets past this lookup and is refused by CheckCanAddComponent.
        const int classID = ClassIDFromName(ScriptClassName(type));
        if (classID < 0)
        {
            const std::string warning = FormatString(
                "AddComponent asking for \"%s\" which is not a Orvex engine type.", ScriptClassName(type));
            WarningString(warning.c_str());
            return nullptr;
        }
        component = AddComponentWithRequirements(gameObject, classID, nullptr, &error);
    }

    if (component == nullptr)
    {
        LogMessage(error.c_str(), 0, __FILE__, __LINE__, kLogPlain, gameObject.GetInstanceID());
        return nullptr;
    }
    return hooks.scriptingWrapperFor != nullptr ? hooks.scriptingWrapperFor(component) : nullptr;
}

void AddComponentsByNames(GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsByNamesV(gameObject, firstName, names);
    va_end(names);
}

// Activates the object and sets no hide flags. The component names must end with a null pointer.
GameObject* CreateGameObjectWithComponents(const char* name, const char* firstComponent, ...)
{
    va_list names;
    va_start(names, firstComponent);
    GameObject* gameObject = CreateGameObjectV(name, true, false, 0, firstComponent, names);
    va_end(names);
    return gameObject;
}

// Only the value 1 activates; 0, 2 or -1 leave the object inactive. The hide flags are set even
// when they are 0.
GameObject* CreateGameObject(const char* name, int activate, int hideFlags, const char* firstComponent, ...)
{
    va_list names;
    va_start(names, firstComponent);
    GameObject* gameObject = CreateGameObjectV(name, activate == 1, true, hideFlags, firstComponent, names);
    va_end(names);
    return gameObject;
}

// The nullptr ends the component list. A null name becomes "New Game Object" here, where
// CreateGameObjectV would have used an empty one.
GameObject* CreateGameObjectWithTransform(const char* name)
{
    return CreateGameObjectWithComponents(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}
