// The natives of OrvexEngine.Object: cloning, destruction, enumeration, names, hide flags and
// the text form of an object; and those of OrvexEngine.ScriptableObject, which make objects.

#include "ScriptApi/CoreObjectInternalCalls.h"

#include "Runtime/Mono/ScriptableObjectServices.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Mono/ScriptingRuntime/InternalCalls.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/CloneObject.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/PlatformServices/Math/Quaternion.h"
#include "Runtime/PlatformServices/Math/Vector3.h"
#include "Runtime/PlayerAndLoading/Player/LevelLoading.h"

#include <string>

namespace
{
// The lenient counterpart of GetNativeOrThrow: it hands on whatever native pointer the wrapper has
// cached and raises nothing itself, so each caller must accept a null result or pass it to
// something that does.
Object* OptionalObject(ScriptingObjectPtr wrapper)
{
    return static_cast<Object*>(GetCachedNativePointer(wrapper));
}

// GetNativeOrThrow takes the address of the reference and runs before the clone, so a source that
// cannot be resolved raises and nothing is created. The script receives the wrapper of the new
// object, not its native pointer.
ScriptingObjectPtr Object_Internal_CloneSingle(ScriptingObjectPtr data)
{
    Object* source = GetNativeOrThrow<Object>(&data);
    return ScriptingWrapperFor(CloneObject(source));
}

// Position and rotation arrive by address and are dereferenced without a test, so the caller must
// supply both. The source is resolved first, which means a bad reference raises before either is
// read.
ScriptingObjectPtr Object_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data,
                                                                   Vector3f* position, Quaternionf* rotation)
{
    Object* source = GetNativeOrThrow<Object>(&data);
    return ScriptingWrapperFor(InstantiateObject(source, *position, *rotation));
}

// Works from an instance ID, so no native pointer is looked up here and a wrapper whose object is
// gone raises nothing at this point. The delay is passed on unchanged.
void Object_Destroy(ScriptingObjectPtr object, float delay)
{
    // A null reference hands over instance ID 0; the scripting destroy decides what that means.
    DestroyObjectFromScript(ScriptingObjectInstanceID(object), delay);
}

void Object_DestroyImmediate(ScriptingObjectPtr object, bool allowDestroyingAssets)
{
    (void)allowDestroyingAssets;
    // Uses the lenient lookup, so a missing object reaches the destroy call as a null pointer
    // instead of raising here.
    DestroyObjectImmediateFromScript(OptionalObject(object));
}

ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr type)
{
    // The argument is a System.Type object, not the wrapper of an engine object, so it goes on as
    // it is, with no native lookup.
    return FindAllObjectsOfType(type, 1);
}

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    Object* object = GetNativeOrThrow<Object>(&self);
    return ScriptingStringNew(object->GetName());
}

void Object_set_name(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    Object* object = GetNativeOrThrow<Object>(&self);
    // The converted string is a temporary that lives until the end of this statement, so the
    // pointer given to SetName is valid for this call alone.
    object->SetName(ScriptingStringToCpp(value).c_str());
}

void Object_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    Object* object = OptionalObject(target);
    // A null or dead target is ignored quietly, unlike in the name and hide flag setters, which
    // raise.
    if (object != nullptr)
        DontDestroyOnLoad(object);
}

void Object_set_hideFlags(ScriptingObjectPtr self, int32_t value)
{
    // The flags cross as a plain 32-bit integer and are stored without masking or a range check
    // here.
    Object* object = GetNativeOrThrow<Object>(&self);
    object->SetHideFlags(value);
}

ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    // Takes the lenient lookup because describing a destroyed object must not raise; its null
    // pointer is turned into text by ObjectDescription.
    return ScriptingStringNew(ObjectDescription(OptionalObject(self)).c_str());
}

void ScriptableObject_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    // Receives the script wrapper itself and passes it on unresolved, unlike the natives above
    // that need an engine object.
    ScriptableObjectConstructorCheck(self);
}

ScriptingObjectPtr ScriptableObject_CreateInstance(ScriptingStringPtr className)
{
    return CreateScriptableObjectInstanceFromName(ScriptingStringToCpp(className).c_str());
}

ScriptingObjectPtr ScriptableObject_CreateInstanceFromType(ScriptingObjectPtr type)
{
    return CreateScriptableObjectInstanceFromType(type);
}
} // namespace

// The functions above have internal linkage, so this is where their addresses become reachable
// from outside. A new native needs an entry here as well as its function, under the exact class
// and method name that the script side looks up. These names carry no parameter list.
void RegisterObjectInternalCalls()
{
    AddInternalCall("OrvexEngine.Object::Internal_CloneSingle", &Object_Internal_CloneSingle);
    // Registered under its longer INTERNAL_CALL_ name; this is the variant that takes the position
    // and rotation structs by address.
    AddInternalCall("OrvexEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                    &Object_INTERNAL_CALL_Internal_InstantiateSingle);
    AddInternalCall("OrvexEngine.Object::Destroy", &Object_Destroy);
    AddInternalCall("OrvexEngine.Object::DestroyImmediate", &Object_DestroyImmediate);
    AddInternalCall("OrvexEngine.Object::FindObjectsOfType", &Object_FindObjectsOfType);
    AddInternalCall("OrvexEngine.Object::get_name", &Object_get_name);
    AddInternalCall("OrvexEngine.Object::set_name", &Object_set_name);
    AddInternalCall("OrvexEngine.Object::DontDestroyOnLoad", &Object_DontDestroyOnLoad);
    AddInternalCall("OrvexEngine.Object::set_hideFlags", &Object_set_hideFlags);
    AddInternalCall("OrvexEngine.Object::ToString", &Object_ToString);
    AddInternalCall("OrvexEngine.ScriptableObject::Internal_CreateScriptableObject",
                    &ScriptableObject_Internal_CreateScriptableObject);
    AddInternalCall("OrvexEngine.ScriptableObject::CreateInstance", &ScriptableObject_CreateInstance);
    AddInternalCall("OrvexEngine.ScriptableObject::CreateInstanceFromType", &ScriptableObject_CreateInstanceFromType);
}
