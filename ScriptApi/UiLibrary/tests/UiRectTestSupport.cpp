// The native side of the rect world (UiRectTestSupport.h): kept out of the test files, whose
// unity build the engine's own UI namespace would confuse, and light for the benchmark that
// compiles it too.

#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "ScriptApi/Canvas.h"
#include "Runtime/TextAndCanvas/Canvas.h"
#include "Runtime/TextAndCanvas/UIInternalCalls.h"

namespace UiRectTest
{
OrvexEngine::Canvas* AddNativeCanvas(::GameObject& gameObject, int renderMode)
{
    auto* canvas =
        static_cast<UI::Canvas*>(Object::Produce(UI::Canvas::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    canvas->Reset();
    canvas->m_RenderMode = renderMode;
    gameObject.AddComponentEntry(*canvas);
    return static_cast<OrvexEngine::Canvas*>(ScriptingWrapperFor(canvas));
}

void RegisterCanvasNatives()
{
    RegisterUIInternalCalls();
}
} // namespace UiRectTest
