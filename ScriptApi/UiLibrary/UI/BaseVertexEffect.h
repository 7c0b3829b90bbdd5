#pragma once
// BaseVertexEffect: the base of the components that edit a graphic's vertex list after the graphic
// has made it and before the canvas renderer takes it (IVertexModifier). The graphic runs the
// modifiers of its object in component order at each rebuild, so effects stack in that order.
// Enabling and disabling an effect dirties the graphic's vertices.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"

namespace OrvexEngine
{
namespace UI
{
struct Graphic;

struct BaseVertexEffect : EventSystems::UIBehaviour
{
    // Run-time cache of the graphic on the same object (not saved).
    Ref<Graphic> m_Graphic;

    // The cached graphic, looked up again while the cache is empty or destroyed.
    Ref<Graphic> get_graphic();
    void OnEnable();
    void OnDisable();

protected:
    // Nothing without a graphic.
    void SetGraphicVerticesDirty();

public:
    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
