/*
 * Makes textures through the object factory, compares the system version, turns C++ strings into
 * script strings and arrays, and finds the native pointer field of a script object. The script
 * helpers attach no thread themselves, so the calling thread must already be attached to the
 * script runtime.
 */
#include "Runtime/IosPlayerGlue/EngineLayerHelpers.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/IosPlayerGlue/Internal/SystemVersionCompare.h"
#include "Runtime/GraphicsResources/Texture2D.h"
#include "Runtime/IosPlayerGlue/ShellServices.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingClasses.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingDomain.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/ObjectModel/ClassIDs.h"
#include "Runtime/ObjectModel/Memory/MemoryHooks.h"
#include "Runtime/ObjectModel/Object.h"

#include <cassert>

namespace
{
} // namespace

Texture2D* CreateTexture2DObject(int afterLoadMode, MemLabelIdentifier label)
{
    // The factory allocates with the label (alignment 16) and constructs; an ID of 0 asks for a
    // fresh runtime instance ID.
    Object* made = ProduceObject(kTexture2DClassID, 0, label, kCreateObjectDefault);
    // The factory may answer with an object of another class; the cast then gives null and the
    // object is destroyed below.
    auto* texture = dynamic_cast<Texture2D*>(made);
    if (texture == nullptr)
    {
        // Only the class table's fallback object could be made: no texture to answer.
        DestroySingleObject(made);
        return nullptr;
    }
    texture->Reset();
    texture->AfterLoad(afterLoadMode);
    return texture;
}

bool SystemVersionAtLeast(const char* version)
{
    return VersionIsAtLeast(QuerySystemVersion(), version);
}

ScriptingStringPtr ScriptingStringFromStdString(const std::string& text)
{
    // The explicit length keeps text with embedded zero bytes whole.
    return ScriptingStringNewLength(text.data(), int(text.size()));
}

ScriptingArrayPtr StringVectorToScriptingArray(const std::vector<std::string>& strings)
{
    ScriptingArrayPtr array = ScriptingArrayNew(Managed::Corlib().m_String, int(strings.size()));
    for (size_t i = 0; i < strings.size(); ++i)
        ScriptingArraySetElement(array, int(i), ScriptingObjectPtr(ScriptingStringFromStdString(strings[i])));
    return array;
}

void** ScriptNativePointerSlot(ScriptingObjectPtr self, const char* fieldName)
{
    if (self == nullptr)
        return nullptr;
    ScriptingFieldPtr field = ScriptingClassGetFieldByName(ScriptingObjectGetClass(self), fieldName);
    // Stops a build with asserts on; without them the check below answers null.
    assert(field != nullptr && "the script class has no native pointer field");
    if (field == nullptr)
        return nullptr;
    // The slot lies inside the script object, so it is valid only while that object is alive.
    return reinterpret_cast<void**>(reinterpret_cast<char*>(self) + ScriptingFieldGetOffset(field));
}
