/*
 * Answers the questions that the scene graph, object destruction and loading ask about scripts,
 * through function pointers handed to those layers. InstallSceneScriptingBridge hands them over
 * and RemoveSceneScriptingBridge takes them back. Most of the functions first narrow a general
 * object to a script component or script asset and then ask it, or call into managed code by name.
 * An object of another kind is an ordinary case here, answered with null, zero, false or no
 * action.
 */
#include "Runtime/Mono/SceneScriptingBridge.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptableObjectServices.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingManagerHooks.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/Component.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/ObjectModel/RectTransform.h"
#include "Runtime/ObjectModel/SceneScriptingHooks.h"
#include "Runtime/PlayerAndLoading/PersistentManager.h"
#include "Runtime/PlayerAndLoading/RuntimeInitializeOnLoadManager.h"

#include "Platform/ManagedRuntime/ManagedClass.h"

namespace
{
// Checks the class ID before the cast, since static_cast itself checks nothing. Null means the
// object is no script component, and callers rely on that instead of testing the class themselves.
MonoBehaviour* AsScriptComponent(Object& object)
{
    return object.IsDerivedFromClassID(MonoBehaviour::kClassID) ? static_cast<MonoBehaviour*>(&object)
                                                                : nullptr;
}

const MonoBehaviour* AsScriptComponent(const Object& object)
{
    return object.IsDerivedFromClassID(MonoBehaviour::kClassID) ? static_cast<const MonoBehaviour*>(&object)
                                                                : nullptr;
}

// The same narrowing for script assets; null for any other object.
MonoScript* AsScript(Object& object)
{
    return object.IsDerivedFromClassID(MonoScript::kClassID) ? static_cast<MonoScript*>(&object) : nullptr;
}

// Loading: a produced script behaviour gets its script and instance before its fields are read.
void BindProducedScriptBehaviour(Object& behaviour, int32_t scriptInstanceID, Object* script)
{
    // The instance ID is passed on even when the script is null or is not a script asset, in which
    // case the component receives the ID with a null script.
    if (MonoBehaviour* component = AsScriptComponent(behaviour))
        component->BindProducedScript(scriptInstanceID, script != nullptr ? AsScript(*script) : nullptr);
}

// Run-on-load: the class library first, then the build's assemblies in load order.
void* FindRunOnLoadClass(const char* /*assemblyName*/, const char* namespaceName, const char* className)
{
    // The assembly name is not used: a null goes to FindClass in its place, so the class is found
    // by namespace and name alone. Without a script manager no class is found.
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->FindClass(nullptr, namespaceName, className) : nullptr;
}

void InvokeRunOnLoadMethod(void* scriptingClass, const char* methodName)
{
    ScriptingInvocation invocation =
        ScriptingInvocation::FromClassAndName(static_cast<ScriptingClassPtr>(scriptingClass), methodName);
    // A class without a method of this name is skipped quietly.
    if (invocation.m_Method != nullptr)
        invocation.InvokeSimple();
}

int ExecutionOrderOf(Object& behaviour)
{
    const MonoBehaviour* script = AsScriptComponent(behaviour);
    MonoScript* asset = script != nullptr ? script->GetScript() : nullptr;
    // Objects that are no scripts, and scripts without an asset, get 0, the same answer as an
    // asset whose order is 0.
    return asset != nullptr ? asset->GetExecutionOrder() : 0;
}

void SendReapplyDrivenProperties(RectTransform* rectTransform)
{
    // This can be asked while no script manager exists; there is then no managed side to tell.
    if (rectTransform == nullptr || GetMonoManagerPtr() == nullptr)
        return;
    ScriptingInvocation invocation = ScriptingInvocation::FromMethodName(
        kEngineAssembly, kEngineNamespace, "RectTransform", "SendReapplyDrivenProperties");
    // The managed method is looked up by name on each call, and a class library without it turns
    // this into a no-op.
    if (invocation.m_Method == nullptr)
        return;
    invocation.m_Arguments.AddObject(ScriptingWrapperFor(rectTransform));
    // Ties whatever the call logs to this transform.
    invocation.m_LogObject = rectTransform->GetInstanceID();
    // The call is made only when the arguments pass the check against the method.
    if (invocation.CheckArguments())
        invocation.InvokeSimple();
}

Object* FindScriptObject(ScriptingClassPtr scriptClass)
{
    return ScriptRegistryFindByClass(scriptClass);
}

void RegisterScriptClass(ScriptingClassPtr scriptClass)
{
    // Looks first, so a class that already has a script object does not get a second one.
    if (scriptClass != nullptr && ScriptRegistryFindByClass(scriptClass) == nullptr)
        CreateMonoScriptForClass(scriptClass);
}

// The add-component statuses are the script type codes, except that the two scriptable-object
// kinds are valid scripts but no component classes.
int ScriptValidityStatus(Object& scriptObject)
{
    MonoScript* script = AsScript(scriptObject);
    // An object that is no script asset at all gets the same status as a class with the wrong
    // base.
    if (script == nullptr)
        return kScriptTypeClassIsNotDerived;
    const int type = script->GetScriptType();
    // Zero is the status for a usable component class, so this type code must not be passed
    // through as it is.
    if (type == kScriptTypeMonoBehaviourDerived)
        return 0;
    if (type == kScriptTypeScriptableObjectDerived || type == kScriptTypeEditorScriptableObjectDerived)
        return kScriptTypeClassIsNotDerived;
    // What remains are the codes that already name the reason for refusal.
    return type;
}

bool IsEditorOnlyScript(Object& scriptObject)
{
    MonoScript* script = AsScript(scriptObject);
    // False for an object that is no script asset, so this alone does not prove a script usable in
    // the player.
    return script != nullptr && script->IsEditorScript();
}

const char* ScriptClassName(ScriptingClassPtr scriptClass)
{
    return ScriptingClassGetName(scriptClass);
}

const char* ScriptClassNamespace(ScriptingClassPtr scriptClass)
{
    return ScriptingClassGetNamespace(scriptClass);
}

bool IsSubclassOf(ScriptingClassPtr c, ScriptingClassPtr base)
{
    return ScriptingClassIsSubclassOf(c, base);
}

// Asks the attribute helper; a helper without a body yet answers nothing rather than raising.
ScriptingClassPtr SingleInstanceBaseOf(ScriptingClassPtr scriptClass)
{
    ScriptingInvocation invocation =
        ScriptingInvocation::FromMethodName(kEngineAssembly, kEngineNamespace, "AttributeHelperEngine",
                                            "GetParentTypeDisallowingMultipleInclusion");
    // Both pointers are tested before the call: the method may be missing, or be present without
    // an invoker.
    if (invocation.m_Method == nullptr || invocation.m_Method->m_Invoker == nullptr)
        return nullptr;
    invocation.m_Arguments.AddObject(ScriptingClassGetSystemType(scriptClass));
    // The helper takes and returns managed type objects, so the class is converted on the way in
    // and the result on the way out.
    return ScriptingClassFromSystemType(invocation.InvokeSimple());
}

int RequiredTypesOf(ScriptingClassPtr scriptClass, ScriptingClassPtr* out, int capacity)
{
    // The array holds managed type objects; null means nothing is required.
    ScriptingArrayPtr types = ScriptingObjectAsArray(MonoBehaviour::GetRequiredComponents(scriptClass));
    if (types == nullptr)
        return 0;
    const int count = ScriptingArrayLength(types);
    int written = 0;
    // Stops at the caller's capacity: with five required types and room for three, three are
    // written and 3 is returned. The result is the number of entries filled in `out`, not the
    // number required.
    for (int i = 0; i < count && written < capacity; ++i)
        out[written++] = ScriptingClassFromSystemType(ScriptingArrayGetElement(types, i));
    return written;
}

ScriptingClassPtr ScriptClassOfComponent(const Component& component)
{
    const MonoBehaviour* script = AsScriptComponent(component);
    // Null for a built-in component; a script component may also answer null if it has no class.
    return script != nullptr ? script->GetScriptClass() : nullptr;
}

ScriptingClassPtr FindScriptClassByName(const char* name)
{
    // Takes a bare class name with no namespace. A null name is answered here and never reaches
    // the registry.
    MonoScript* script = name != nullptr ? ScriptRegistryFindByClassName(name) : nullptr;
    return script != nullptr ? script->GetScriptClass() : nullptr;
}

bool IsScriptComponentClass(ScriptingClassPtr scriptClass)
{
    // The base class is looked up on each call. If it cannot be found, no class counts as a script
    // component class.
    ScriptingClassPtr monoBehaviour = FindScriptingClass(kEngineAssembly, kEngineNamespace, "MonoBehaviour");
    return monoBehaviour != nullptr && scriptClass != nullptr &&
           ScriptingClassIsSubclassOf(scriptClass, monoBehaviour);
}

void SetUpScriptComponent(Component& component, ScriptingClassPtr scriptClass, Object* scriptObject)
{
    MonoBehaviour* behaviour = AsScriptComponent(component);
    if (behaviour == nullptr)
        return;
    // A real script asset wins over the class, and is passed by instance ID. Without one, or with
    // an object of another kind, the component is set up from the class alone.
    if (scriptObject != nullptr && AsScript(*scriptObject) != nullptr)
        behaviour->SetScript(scriptObject->GetInstanceID());
    else
        behaviour->SetScriptClass(scriptClass, nullptr);
}

void GiveCloneSourceScript(const Component& source, Component& clone)
{
    const MonoBehaviour* from = AsScriptComponent(source);
    MonoBehaviour* to = AsScriptComponent(clone);
    // Both sides must be script components; for a pair of built-in ones there is nothing to copy.
    if (from != nullptr && to != nullptr)
        to->CopyScriptFrom(*from);
}

bool ScriptWillDestroyRan(const Component& scriptComponent)
{
    const MonoBehaviour* script = AsScriptComponent(scriptComponent);
    // Answered from the component's own destroying state; a component that is no script is always
    // false.
    return script != nullptr && script->IsDestroying();
}
} // namespace

void InstallSceneScriptingBridge()
{
    // Some entries point to the functions above and others directly at the scripting layer, where
    // its function already has the needed form. A new question needs a field in
    // SceneScriptingHooks and an assignment here.
    SceneScriptingHooks hooks;
    hooks.scriptExecutionOrderOf = &ExecutionOrderOf;
    hooks.sendReapplyDrivenProperties = &SendReapplyDrivenProperties;
    hooks.findScriptObject = &FindScriptObject;
    hooks.registerScriptClass = &RegisterScriptClass;
    hooks.scriptValidityStatus = &ScriptValidityStatus;
    hooks.isEditorOnlyScript = &IsEditorOnlyScript;
    hooks.scriptClassName = &ScriptClassName;
    hooks.scriptClassNamespace = &ScriptClassNamespace;
    hooks.isSubclassOf = &IsSubclassOf;
    hooks.singleInstanceBaseOf = &SingleInstanceBaseOf;
    hooks.requiredTypesOf = &RequiredTypesOf;
    hooks.scriptClassOfComponent = &ScriptClassOfComponent;
    hooks.scriptingClassOfClassID = &ClassIDToScriptingClass;
    hooks.findScriptClassByName = &FindScriptClassByName;
    hooks.classFromSystemType = &ScriptingClassFromSystemType;
    hooks.isScriptComponentClass = &IsScriptComponentClass;
    hooks.setUpScriptComponent = &SetUpScriptComponent;
    hooks.scriptingWrapperFor = &ScriptingWrapperFor;
    hooks.giveCloneSourceScript = &GiveCloneSourceScript;
    SetSceneScriptingHooks(&hooks);
    SetScriptWillDestroyQuery(&ScriptWillDestroyRan);
    SetScriptableObjectQuery(&IsScriptableObjectScript);
    SetScriptBindingHook(&BindProducedScriptBehaviour);
    // Static, so the address handed over stays valid after this function returns.
    static constexpr RuntimeInitializeOnLoadHooks kRunOnLoad = {&FindRunOnLoadClass, &InvokeRunOnLoadMethod};
    SetRuntimeInitializeOnLoadHooks(&kRunOnLoad);
}

void RemoveSceneScriptingBridge()
{
    // Takes the hooks back in the reverse order of their installation, one call for each one made
    // there. A hook added to the installer needs its counterpart here, or its layer would go on
    // calling into the bridge after removal.
    SetRuntimeInitializeOnLoadHooks(nullptr);
    SetScriptBindingHook(nullptr);
    SetScriptableObjectQuery(nullptr);
    SetScriptWillDestroyQuery(nullptr);
    SetSceneScriptingHooks(nullptr);
}
