#pragma once
// The small scripts of the screens around a run: the continue countdown with its bar
// (cCountdownTimer), the area where a tap hurries it (cContinueSkip), the run pages' pause switch
// (cPauseGame), a page that closes itself after a while (cClosePageTimer) and the pulsing radial
// loading indicator (cLoadingSprite). Their public steps are wired in the scene.

#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector2.h"

#include <cstdint>

namespace OrvexEngine
{
struct Camera;
struct RectTransform;
namespace Events
{
struct OrvexEvent;
}
namespace UI
{
struct Image;
struct Slider;
} // namespace UI
} // namespace OrvexEngine

struct cContinueButtonChoice;
struct cUIPage;

struct cCountdownTimer : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TextMeshComponent;
    OrvexEngine::Ref<OrvexEngine::UI::Slider> m_Slider;
    float m_MinSlideValue = 0.0f; // added to the time left on the bar
    int32_t m_StartingNumber = 3;
    int32_t m_CurrentNumber = 3; // whole seconds left, rounded up
    float m_SkipAmount = 1.0f;
    float m_CantSkipIfBarMoreThanPercentageFull = 70.0f;
    bool m_PauseWhenPopupsOpen = true;
    Managed::Array<Managed::StringObject*>* m_PauseWhenPagesOpen = nullptr;
    OrvexEngine::Ref<cContinueButtonChoice> m_ContinueButtonChoiceController;
    float m_Timer = 0.0f; // seconds left
    OrvexEngine::Events::OrvexEvent* m_ActionOnCompletion;
    bool m_Completed = false;

    cCountdownTimer();

    void OnEnable();
    void Update();
    // Takes m_SkipAmount off the time unless a popup is open or the bar is still that full.
    void SkipPressed();
    bool IsPopupOpen() const;
    bool IsPageScreenOpen() const;

    static void RegisterManagedClass();

private:
    void ShowNumber();
};

struct cContinueSkip : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_ScreenRectTransform; // unset: the own one
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_ContinueButtonRectTransform_OneButton;
    OrvexEngine::Ref<OrvexEngine::RectTransform> m_ContinueButtonRectTransform_TwoButton;
    OrvexEngine::Ref<cCountdownTimer> m_CountdownTimerComponent;
    OrvexEngine::Ref<OrvexEngine::Camera> m_UICamera; // unset: the UI manager's

    void Start();
    void Update();
    void ProcessTouchInput();
    // Kept for the editor's mouse; the player uses touches.
    void ProcessMouseInput();
    // A tap on the screen outside the visible continue button skips.
    void ProcessInput(OrvexEngine::Vector2 inputPos);

    static void RegisterManagedClass();
};

struct cPauseGame : OrvexEngine::MonoBehaviour
{
    // true: pauses a run (or the intro run) and the start counter; false: resumes unless the player
    // or the tutorial holds the pause.
    void PauseGame(bool pause);

    static void RegisterManagedClass();
};

struct cClosePageTimer : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<cUIPage> m_Page;
    float m_TimeTillClose = 5.0f;
    float m_Timer = 0.0f;
    bool m_ActionTaken = false;

    void OnEnable();
    // The page's group is hidden once the time is up and the game is not paused.
    void Update();

    static void RegisterManagedClass();
};

struct cLoadingSprite : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_Image; // unset: the own one
    float m_FillSpeed = 2.0f;                         // fill per second

    void OnEnable();
    void Start();
    // A radial 360 fill, clockwise, empty.
    void ResetToDefault();
    // Fills clockwise to full, then empties anticlockwise, and again.
    void Update();

    static void RegisterManagedClass();
};
