#pragma once
// cTapToPlay: the hub's free tap area. A touch that begins inside it, and on none of the hub's
// buttons, starts a run as the play button does, but only while nothing else claims the screen:
// the runner stands idle at the start, no advertisement, overlay or popup (active or queued) is
// up and the UI is not waiting for pages. The point tested is the input system's mouse position,
// which the touches drive. Acts only while the game manager is not in runner mode.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector2.h"

namespace Managed
{
template <typename T> struct List;
}

namespace OrvexEngine
{
struct Camera;
struct RectTransform;
namespace Events
{
struct OrvexEvent;
}
} // namespace OrvexEngine

struct cTapToPlay : OrvexEngine::MonoBehaviour
{
    // Fields in declaration order; all set in the scene.
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_TapArea; // unset: the component's own rectangle
    OrvexEngine::Ref<OrvexEngine::GameObject> m_TopBarGameObject; // its buttons are excluded too
    OrvexEngine::Ref<OrvexEngine::Camera> m_UICamera;             // unset: the UI manager's camera
    OrvexEngine::Events::OrvexEvent* m_TapToPlayAction;           // serialized, never raised
    // Rectangles on which a tap must not start a run; filled in Start unless the scene did.
    Managed::List<OrvexEngine::RectTransform*>* m_Buttons;

    cTapToPlay();

    void Start();
    void Update();
    void ProcessTouchInput();
    // Not called by Update: only touches start a run from here.
    void ProcessMouseInput();
    // inputPos is not consulted: the tests read the mouse position.
    void ProcessInput(OrvexEngine::Vector2 inputPos);

    static void RegisterManagedClass();

private:
    void AddButtonsUnder(OrvexEngine::Component& root);
};
