/*
 * Maps each canvas to the set of graphics registered under it, inside one registry object made on
 * first use. Registering creates a canvas's set when it is missing; unregistering takes out the
 * graphic but leaves the set in the map, even when it is empty.
 */
#include "ScriptApi/UiLibrary/UI/GraphicRegistry.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"
#include "ScriptApi/UiLibrary/UiLibrary.h"

namespace OrvexEngine
{
namespace UI
{
namespace
{
// One shared set that is never filled, so a lookup can return a reference even for a canvas
// without an entry.
const GraphicRegistry::GraphicSet& EmptyGraphicList()
{
    static const GraphicRegistry::GraphicSet s_EmptyList;
    return s_EmptyList;
}
} // namespace

GraphicRegistry* GraphicRegistry::get_instance()
{
    if (s_Instance == nullptr)
        s_Instance = static_cast<GraphicRegistry*>(Managed::ObjectNewConstructed(Managed::ClassOf<GraphicRegistry>()));
    return s_Instance;
}

void GraphicRegistry::RegisterGraphicForCanvas(Ref<Canvas> c, Graphic* graphic)
{
    if (!c)
        return;
    auto& graphics = get_instance()->m_Graphics;
    auto found = graphics.find(c.Get());
    // The map owns each set through a pointer, so adding another canvas does not move the existing
    // sets.
    if (found == graphics.end())
        found = graphics.emplace(c.Get(), std::make_unique<GraphicSet>()).first;
    found->second->Add(graphic);
}

void GraphicRegistry::UnregisterGraphicForCanvas(Ref<Canvas> c, Graphic* graphic)
{
    if (!c)
        return;
    auto& graphics = get_instance()->m_Graphics;
    auto found = graphics.find(c.Get());
    // Unregistering under a canvas that has no entry does nothing.
    if (found != graphics.end())
        found->second->Remove(graphic);
}

// Returns the live set, not a copy: graphics registered or unregistered while a caller walks it
// change what the caller sees.
const GraphicRegistry::GraphicSet& GraphicRegistry::GetGraphicsForCanvas(Ref<Canvas> canvas)
{
    auto& graphics = get_instance()->m_Graphics;
    auto found = graphics.find(canvas.Get());
    return found != graphics.end() ? *found->second : EmptyGraphicList();
}

void GraphicRegistry::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<GraphicRegistry>(kUiAssemblyFileName, kUiNamespace, "GraphicRegistry", nullptr,
                                  kTypeAttrPublic)
        .StaticField("s_Instance", &GraphicRegistry::s_Instance, kFieldPrivate)
        .Method<&GraphicRegistry::get_instance>("get_instance")
        .Method<&GraphicRegistry::RegisterGraphicForCanvas>("RegisterGraphicForCanvas")
        .Method<&GraphicRegistry::UnregisterGraphicForCanvas>("UnregisterGraphicForCanvas")
        .Done();
}
} // namespace UI
} // namespace OrvexEngine
