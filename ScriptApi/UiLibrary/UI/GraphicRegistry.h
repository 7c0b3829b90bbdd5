#pragma once
// GraphicRegistry: the graphics of each canvas, for the graphic raycaster. A graphic enters the set
// of its canvas when enabled or moved under a canvas and leaves it when disabled or before it
// moves; a set that empties stays. Null or destroyed canvases are ignored. Main thread only.

#include "Platform/ManagedRuntime/ManagedObject.h"
#include "ScriptApi/Canvas.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/UiLibrary/UI/IndexedSet.h"
#include "ScriptApi/UiLibrary/UI/TracedContainers.h"

#include <memory>

namespace OrvexEngine
{
namespace UI
{
struct Graphic;

struct GraphicRegistry : Managed::ObjectHeader
{
    using GraphicSet = Collections::IndexedSet<Graphic>;

    // Keyed by the canvas's wrapper; the sets live as long as the registry (for good).
    TracedPointerMap<Canvas*, std::unique_ptr<GraphicSet>> m_Graphics;

    static inline GraphicRegistry* s_Instance = nullptr;

    // Made on first use, never destroyed.
    static GraphicRegistry* get_instance();

    static void RegisterGraphicForCanvas(Ref<Canvas> c, Graphic* graphic);
    static void UnregisterGraphicForCanvas(Ref<Canvas> c, Graphic* graphic);
    // The canvas's set itself (callers only read it), or an always empty one.
    static const GraphicSet& GetGraphicsForCanvas(Ref<Canvas> canvas);

    static void RegisterManagedClass();
};
} // namespace UI
} // namespace OrvexEngine
