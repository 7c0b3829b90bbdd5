#include "Runtime/Mono/ScriptableObjectServices.h"

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <cassert>

namespace
{
MonoBehaviour* NewScriptableObject()
{
    Object* object = ProduceObject(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    assert(object != nullptr && "MonoBehaviour is always registered");
    return static_cast<MonoBehaviour*>(object);
}

// The last step of every creator. A behaviour that ended up without instance is unreachable from
// scripts and would stay in the object table for good, so it goes again.
ScriptingObjectPtr FinishScriptableObject(MonoBehaviour* behaviour)
{
    ScriptingObjectPtr instance = behaviour->GetInstance();
    if (instance == nullptr)
    {
        DestroySingleObject(behaviour);
        return nullptr;
    }
    // The instance is kept before Awake: a script that destroys itself there still gets its
    // (now null-comparing) object back.
    behaviour->CallResetAndAwake();
    return instance;
}
} // namespace

ScriptingObjectPtr CreateScriptableObjectInstanceFromType(ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = NewScriptableObject();
    behaviour->SetScriptClass(klass, nullptr);
    return FinishScriptableObject(behaviour);
}

ScriptingObjectPtr CreateScriptableObjectInstanceFromName(const char* className)
{
    const char* name = className != nullptr ? className : "";
    MonoScript* script = ScriptRegistryFindByClassName(name);
    if (script == nullptr)
    {
        const std::string message = FormatString(
            "Instance of %s couldn't be created because there is no script with that name.", name);
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogError, 0);
        return nullptr;
    }
    if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
    {
        const std::string message = FormatString(
            "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.",
            name);
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogError, 0);
        return nullptr;
    }
    if (script->GetScriptClass() == nullptr)
    {
        const std::string message = FormatString(
            "Instance of %s couldn't be created. All script needs to successfully compile first!", name);
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogError, 0);
        return nullptr;
    }
    MonoBehaviour* behaviour = NewScriptableObject();
    behaviour->SetScript(script->GetInstanceID());
    return FinishScriptableObject(behaviour);
}

void ScriptableObjectConstructorCheck(ScriptingObjectPtr instance)
{
    if (instance == nullptr || ScriptingObjectInstanceID(instance) != 0)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(instance);
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    const std::string message = FormatString(
        "%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
        nameSpace, nameSpace[0] != '\0' ? "." : "", name, name);
    LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogWarning, 0);

    MonoBehaviour* behaviour = NewScriptableObject();
    behaviour->SetScriptClass(klass, instance);
    if (behaviour->GetInstance() != instance)
    {
        // The class could not be bound: nothing refers to the native object.
        DestroySingleObject(behaviour);
        return;
    }
    behaviour->CallResetAndAwake();
}

bool SendMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    if (!gameObject.IsActiveInHierarchy() || gameObject.GetComponentCount() == 0)
        return false;
    const int32_t gameObjectID = gameObject.GetInstanceID();
    bool found = false;
    // The count is read again each step: a script may add or remove components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr || component->GetClassID() != MonoBehaviour::kClassID)
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*component);
        ScriptingClassPtr klass = behaviour.GetInstance() != nullptr ? behaviour.GetScriptClass() : nullptr;
        if (klass == nullptr)
            continue;
        ScriptingMethodPtr method = FindMethod(klass, methodName, kScriptingMethodInstanceOnly);
        if (method == nullptr)
            continue;
        found = true;
        behaviour.CallMethod(method, argument);
        if (FindObjectInMemory(gameObjectID) == nullptr)
            return true;
    }
    return found;
}

bool SendMessageToScripts(GameObject& gameObject, const std::string& methodName, ScriptingObjectPtr argument)
{
    return SendMessageToScripts(gameObject, methodName.c_str(), argument);
}

bool IsScriptableObjectScript(const Object& object)
{
    if (!object.IsDerivedFromClassID(MonoBehaviour::kClassID))
        return false;
    return static_cast<const MonoBehaviour&>(object).GetScriptType() == kScriptTypeScriptableObjectDerived;
}
