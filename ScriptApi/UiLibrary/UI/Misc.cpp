/*
 * Wraps the engine's two ways of destroying an object and picks one by the running mode: Destroy
 * asks whether the application is playing, DestroyImmediate whether it runs in the editor.
 */
#include "ScriptApi/UiLibrary/UI/Misc.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ObjectMethods.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
void Misc::Destroy(Ref<Object> obj)
{
    if (!obj)
        return;
    if (Application::get_isPlaying())
    {
        // The instance test gives null for anything but a game object, so a component is destroyed
        // without detaching its object.
        auto* gameObject =
            static_cast<GameObject*>(Managed::ObjectIsInstance(obj.Get(), Managed::ClassOf<GameObject>()));
        // Destruction is deferred, so without this the parent would still list the child until it
        // happens.
        if (gameObject != nullptr)
            gameObject->get_transform()->set_parent(nullptr);
        Object::Destroy(obj);
    }
    else
        Object::DestroyImmediate(obj);
}

void Misc::DestroyImmediate(Ref<Object> obj)
{
    if (!obj)
        return;
    if (Application::get_isEditor())
        Object::DestroyImmediate(obj);
    else
        Object::Destroy(obj);
}

void Misc::RegisterManagedClass()
{
    using namespace Managed;
    // Abstract and sealed together is how .NET metadata marks a static class.
    ClassBuilder<Misc>(kUiAssemblyFileName, kUiNamespace, "Misc", nullptr,
                       kTypeAttrPublic | kTypeAttrAbstract | kTypeAttrSealed)
        .Method<&Misc::Destroy>("Destroy")
        .Method<&Misc::DestroyImmediate>("DestroyImmediate")
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
