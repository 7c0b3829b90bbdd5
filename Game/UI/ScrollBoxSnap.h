#pragma once
// cScrollBoxSnap: a scroll view whose content is a row (or column) of equally spaced screens
// becomes a paged list. The screens' positions are measured once per reset by setting the view's
// normalised position to each screen's fraction; after a drag the content glides to the nearest
// screen, one screen onwards when that one lies against the flick; code moves it by screen number;
// m_OnScreenSelected reports each screen a glide ends on. cScrollBoxApplySettings applies fixed
// scroll permissions to a view whenever it is enabled.

#include "Platform/ManagedRuntime/ManagedList.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine
{
struct Transform;
namespace Events
{
struct OrvexEvent;
}
namespace UI
{
struct ScrollRect;
}
} // namespace OrvexEngine

enum eScrollType : int32_t
{
    SCROLL_VERTICAL = 0,
    SCROLL_HORIZONTAL = 1,
};
void RegisterManagedClass(eScrollType*);

struct cScrollBoxSnap : OrvexEngine::MonoBehaviour
{
    // Set in the scene.
    OrvexEngine::Ref<OrvexEngine::Transform> m_ScreensContainer; // the moving content
    int32_t m_NumScreens = 1;
    int32_t m_StartingScreen = 0;
    eScrollType m_ScrollType = SCROLL_VERTICAL;
    bool m_NoManualScrolling = true;
    OrvexEngine::Events::OrvexEvent* m_OnScreenSelected = nullptr;
    float m_VelocityBoundary = 50.0f; // content units per second below which a released list snaps
    float m_DecelerationRate = 0.001f;

    // Run-time state.
    Managed::List<OrvexEngine::Vector3>* m_Positions = nullptr; // content position per screen
    OrvexEngine::Ref<OrvexEngine::UI::ScrollRect> m_ScrollRect;
    OrvexEngine::Vector3 m_LerpTarget{0.0f, 0.0f, 0.0f};
    bool m_Lerp = false;
    float m_LerpDistance = 0.0f;
    int32_t m_MoveToScreen = 0;
    int32_t m_CurrentScreen = 0;
    bool m_bDoAction = true; // whether the next glide's end raises m_OnScreenSelected
    bool isDragging = false;

    cScrollBoxSnap();

    void Start();
    void Update();
    // Measures the screens' positions and rests on the starting screen.
    void ResetToDefault(int32_t numScreens);
    // doAction false keeps the next glide's end from raising the event.
    void MoveToScreen(int32_t screenNo, bool doAction);
    void StartScroll(int32_t screenNo);
    void OnDrag();
    void DragEnd();
    int32_t GetCurrentScreen() const { return m_CurrentScreen; }
    // The screen's recorded position; the current screen's for a number outside the record.
    OrvexEngine::Vector3 FindScreenPos(int32_t screenNum) const;
    // The recorded position nearest to start (the lower screen on a tie); sets m_MoveToScreen and
    // m_LerpDistance.
    OrvexEngine::Vector3 FindClosestFrom(OrvexEngine::Vector3 start);
    float GetItemDistance(int32_t index) const;
    float GetItemXDistance(int32_t index) const;

    static void RegisterManagedClass();

private:
    void AllowListAxisScrolling();
    // A snap against the flick's direction goes one screen onwards instead.
    void ApplyVelocityChoice();
};

struct cScrollBoxApplySettings : OrvexEngine::MonoBehaviour
{
    bool m_Vertical = false;   // scene
    bool m_Horizontal = false; // scene
    OrvexEngine::Ref<OrvexEngine::UI::ScrollRect> m_ScrollRect; // the object's own when not set

    void OnEnable();

    static void RegisterManagedClass();
};
