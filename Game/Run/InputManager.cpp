/*
 * Turns raw touch, mouse and key state into moves, shots and answers to tutorial prompts. Update
 * first decides whether input counts at all, then takes the tutorial path or the run path, by
 * platform. Touch and mouse are each judged into a swipe or a tap; swipes end in TryMove and taps
 * in TryShoot, while at a prompt a match also goes through AcceptPrompt. The open gesture lives in
 * fields between frames, and both paths share it. Start must have run before Update, which uses
 * the game manager it stores.
 */
#include "Game/Run/InputManager.h"

#include "Game/GameClasses.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/Tweakables.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"


using OrvexEngine::Input;
using OrvexEngine::KeyCode;
using OrvexEngine::TouchPhase;
using OrvexEngine::Vector3;

namespace
{
// The awaited prompt that a swipe in that direction satisfies.
cTutorialManager::eInput InputManagerPromptFor(cInputManager::eDirection direction)
{
    switch (direction)
    {
    case cInputManager::DIRECTION_LEFT: return cTutorialManager::SWIPE_LEFT;
    case cInputManager::DIRECTION_RIGHT: return cTutorialManager::SWIPE_RIGHT;
    case cInputManager::DIRECTION_UP: return cTutorialManager::SWIPE_UP;
    case cInputManager::DIRECTION_DOWN: return cTutorialManager::SWIPE_DOWN;
    }
    // Reached only by a value outside the four directions.
    return cTutorialManager::NOT_SET;
}
} // namespace

void RegisterManagedClass(cInputManager::eDirection*)
{
    // The slash in the name marks the enum as nested in cInputManager.
    Managed::ClassBuilder<cInputManager::eDirection>(kGameAssemblyFileName, "", "cInputManager/eDirection", nullptr,
                                                     Managed::kTypeAttrPublic | Managed::kTypeAttrSealed).Done();
}

void cInputManager::ClearRequests()
{
    for (int32_t& count : m_Requests)
        count = 0;
}

void cInputManager::Start()
{
    const OrvexEngine::RuntimePlatform platform = OrvexEngine::Application::get_platform();
    // Decided once: phones read touches, every other platform reads keys and mouse.
    m_bMobilePlatform =
        platform == OrvexEngine::RuntimePlatform::IPhonePlayer || platform == OrvexEngine::RuntimePlatform::Android;
    // The scene must already hold an object tagged Player; its animation controller receives every
    // move.
    OrvexEngine::Ref<OrvexEngine::GameObject> player = OrvexEngine::GameObject::FindGameObjectWithTag(Managed::StringNew("Player"));
    m_AnimationController = player->GetComponent<cAnimationController>();
    m_GameManager = cGameManager::GetInstance();
    m_GameManager->RegisterInputManager(this);
}

// The value is compared with squared lengths, so it is in squared screen units. With a threshold
// of 2500, a drag of (30, 40) gives 900 + 1600 = 2500: the mouse fires on it, a moving touch needs
// a little more.
float cInputManager::SwipeThreshold() const
{
    return cTweakables::GetMinimalSwipeLength();
}

cTutorialManager& cInputManager::Tutorial() const
{
    return *m_GameManager->m_TutorialManager;
}

void cInputManager::Update()
{
    cGameManager& game = *m_GameManager;
    // The player's own pause comes before the tutorial branch, so a prompt cannot be answered
    // behind the pause.
    if (game.m_bGamePausedByPlayer)
        return;
    cTutorialManager& tutorial = *game.m_TutorialManager;
    // Tested before m_bGamePaused, so a prompt can still be answered while that flag is set.
    if (tutorial.m_bTutorialEnabled && tutorial.m_bInputLocked)
    {
        ProcessTutorialInput();
        return;
    }
    if (game.m_bGamePaused || game.m_bRunnerDead)
        return;
    if (!game.m_bRunnerMode)
        return;
    cBoostsManager* boosts = game.m_BoostsManager;
    if (boosts == nullptr)
        OrvexEngine::Binding::RaiseNullReference();
    if (boosts->IsBoostActive(BOOST_JETPACK) || game.m_bStartInAirDrop || game.m_bGamePausedByPlayer)
    {
        // With both gestures closed, a finger or button still held when the flight ends cannot
        // fire a move; a fresh press is needed.
        m_bTouchBegun = false;
        m_bMousePressed = false;
        return;
    }
    if (m_bMobilePlatform)
    {
        ProcessTouchInput();
    }
    else
    {
        // Keys and mouse are both read, so one frame can ask for a key's move and a swipe's move.
        ProcessKeyboardInput();
        ProcessMouseInput();
    }
}

void cInputManager::ResetInput()
{
    m_bTouchBegun = false;
    m_bMousePressed = false;
}

void cInputManager::ProcessTouchInput()
{
    OrvexEngine::Touch first{};
    const bool any = Input::get_touchCount() > 0;
    // Touch 0 exists only when the count is above zero. Without one, null goes on to JudgeTouch,
    // which then closes and judges a gesture left open.
    if (any)
        first = Input::GetTouch(0);
    Vector3 swipe{};
    switch (JudgeTouch(any ? &first : nullptr, true, SwipeThreshold(), swipe))
    {
    case GESTURE_NONE: break;
    case GESTURE_SWIPE: ProcessSwipe(swipe); break;
    case GESTURE_TAP: TryShoot(); break;
    }
}

void cInputManager::ProcessKeyboardInput()
{
    // One key per frame: with two pressed in the same frame, the earlier test wins, so left beats
    // right and any arrow beats the space bar.
    if (Input::GetKeyDown(KeyCode::LeftArrow))
        TryMove(DIRECTION_LEFT);
    else if (Input::GetKeyDown(KeyCode::RightArrow))
        TryMove(DIRECTION_RIGHT);
    else if (Input::GetKeyDown(KeyCode::UpArrow))
        TryMove(DIRECTION_UP);
    else if (Input::GetKeyDown(KeyCode::DownArrow))
        TryMove(DIRECTION_DOWN);
    else if (Input::GetKeyDown(KeyCode::Space))
        TryShoot();
}

cInputManager::eGesture cInputManager::JudgeMouse(Vector3& vSwipe)
{
    // A press does not return: the frame goes on to the release test, so a click that goes down
    // and up within one frame still counts as a tap.
    if (Input::GetMouseButtonDown(0))
    {
        m_StartPosition = Input::get_mousePosition();
        m_bMousePressed = true;
    }
    else if (!m_bMousePressed)
    {
        return GESTURE_NONE;
    }
    const Vector3 position = Input::get_mousePosition();
    vSwipe = Swipe(position, m_StartPosition);
    if (SquaredLength(vSwipe) >= SwipeThreshold())
    {
        m_EndPosition = position;
        // Closing the gesture here makes the rest of the drag, and its release, do nothing until
        // the next press.
        m_bMousePressed = false;
        return GESTURE_SWIPE;
    }
    if (Input::GetMouseButtonUp(0))
    {
        m_bMousePressed = false;
        return GESTURE_TAP;
    }
    if (!Input::GetMouseButton(0))
        m_bMousePressed = false; // the release was missed
    return GESTURE_NONE;
}

void cInputManager::ProcessMouseInput()
{
    Vector3 swipe;
    const eGesture gesture = JudgeMouse(swipe);
    if (gesture == GESTURE_SWIPE)
        ProcessSwipe(swipe);
    else if (gesture == GESTURE_TAP)
        TryShoot();
}

void cInputManager::ProcessSwipe(Vector3 vSwipe)
{
    // Set only when SwipeDirection returns true; a swipe of zero length has none and moves
    // nothing.
    eDirection direction;
    if (SwipeDirection(vSwipe, direction))
        TryMove(direction);
}

// The request is counted before the animation controller is asked, so a move it refuses is counted
// as well.
void cInputManager::TryMove(eDirection direction)
{
    switch (direction)
    {
    case DIRECTION_UP:
        ++m_Requests[REQUEST_UP];
        m_AnimationController->TryJump();
        break;
    case DIRECTION_DOWN:
        ++m_Requests[REQUEST_DOWN];
        m_AnimationController->TrySlide();
        break;
    case DIRECTION_LEFT:
        ++m_Requests[REQUEST_LEFT];
        m_AnimationController->TryMoveLeft();
        break;
    case DIRECTION_RIGHT:
        ++m_Requests[REQUEST_RIGHT];
        m_AnimationController->TryMoveRight();
        break;
    }
}

void cInputManager::TryShoot()
{
    ++m_Requests[REQUEST_TAP];
    cShootingManager& shooting = *m_GameManager->m_pShootingManager;
    if (shooting.IsShootingAllowed())
        shooting.TryMakeShot();
}

// Called once the awaited gesture has matched; it releases the prompt by setting the stage to
// RUNNING.
void cInputManager::AcceptPrompt()
{
    ++m_Requests[REQUEST_PROMPT];
    Tutorial().SetTutorialStage(cTutorialManager::RUNNING);
}

void cInputManager::ProcessTutorialInput()
{
    if (m_bMobilePlatform)
    {
        ProcessTutorialTouchInput(Tutorial().m_WaitForInput);
    }
    else
    {
        ProcessTutorialKeyboardInput(Tutorial().m_WaitForInput);
        // Read again: an accepted key has cleared the awaited input.
        ProcessTutorialMouseInput(Tutorial().m_WaitForInput);
    }
}

void cInputManager::TutorialTap(cTutorialManager::eInput waitingForInput)
{
    if (Tutorial().m_Stage == cTutorialManager::WAIT_FOR_INPUT)
    {
        if (waitingForInput == cTutorialManager::TAP)
            AcceptPrompt();
        // Any other tap at a prompt ends here, so it never fires a shot.
        return;
    }
    TryShoot();
}

void cInputManager::ProcessTutorialTouchInput(cTutorialManager::eInput waitingForInput)
{
    // Unlike the run's path, a gesture whose finger vanished is not judged here.
    if (Input::get_touchCount() <= 0)
        return;
    const OrvexEngine::Touch first = Input::GetTouch(0);
    Vector3 swipe{};
    switch (JudgeTouch(&first, false, SwipeThreshold(), swipe))
    {
    case GESTURE_NONE: break;
    case GESTURE_SWIPE: ProcessTutorialSwipe(swipe, waitingForInput); break;
    case GESTURE_TAP: TutorialTap(waitingForInput); break;
    }
}

void cInputManager::ProcessTutorialSwipe(Vector3 vSwipe, cTutorialManager::eInput waitingForInput)
{
    // Between prompts a swipe does nothing on this path, while a tap may still shoot.
    if (Tutorial().m_Stage != cTutorialManager::WAIT_FOR_INPUT)
        return;
    eDirection direction;
    // With SWIPE_LEFT awaited, (-60, 20) is horizontal and negative, so it matches; (20, 60) reads
    // as up and is dropped. The gesture is closed by then, so another try needs a new press.
    if (!SwipeDirection(vSwipe, direction) || InputManagerPromptFor(direction) != waitingForInput)
        return;
    TryMove(direction);
    AcceptPrompt();
}

void cInputManager::ProcessTutorialKeyboardInput(cTutorialManager::eInput waitingForInput)
{
    if (Tutorial().m_Stage == cTutorialManager::WAIT_FOR_INPUT)
    {
        static constexpr struct
        {
            KeyCode key;
            eDirection direction;
        } kInputManagerArrows[] = {{KeyCode::LeftArrow, DIRECTION_LEFT},
                                   {KeyCode::RightArrow, DIRECTION_RIGHT},
                                   {KeyCode::UpArrow, DIRECTION_UP},
                                   {KeyCode::DownArrow, DIRECTION_DOWN}};
        // Keys that do not match are passed over, unlike in the run's path: with left and up
        // pressed in one frame and SWIPE_UP awaited, left is skipped and up accepted. The return
        // keeps it to one acceptance per frame.
        for (const auto& arrow : kInputManagerArrows)
        {
            if (Input::GetKeyDown(arrow.key) && waitingForInput == InputManagerPromptFor(arrow.direction))
            {
                TryMove(arrow.direction);
                AcceptPrompt();
                return;
            }
        }
        if (Input::GetKeyDown(KeyCode::Space) && waitingForInput == cTutorialManager::TAP)
            AcceptPrompt();
        return;
    }
    // Between prompts only the space bar acts; the arrows are ignored.
    if (Input::GetKeyDown(KeyCode::Space))
        TryShoot();
}

// Uses the same JudgeMouse state as the run's path, so a drag begun at a prompt can finish as a
// move once the run takes input again.
void cInputManager::ProcessTutorialMouseInput(cTutorialManager::eInput waitingForInput)
{
    Vector3 swipe;
    const eGesture gesture = JudgeMouse(swipe);
    if (gesture == GESTURE_SWIPE)
        ProcessTutorialSwipe(swipe, waitingForInput);
    else if (gesture == GESTURE_TAP)
        TutorialTap(waitingForInput);
}

void cInputManager::RegisterManagedClass()
{
    using namespace Managed;
    using T = cInputManager;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    // The enum's class is requested before the class that uses it is built. The request counters
    // are left out of the field list below, so they belong to native code alone.
    ClassOf<eDirection>();
    ClassBuilder<T>(kGameAssemblyFileName, "", "cInputManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bMobilePlatform", &T::m_bMobilePlatform, state)
        .Field("m_bTouchBegun", &T::m_bTouchBegun, state)
        .Field("m_StartPosition", &T::m_StartPosition, state)
        .Field("m_EndPosition", &T::m_EndPosition, state)
        .Field("m_GameManager", &T::m_GameManager, state)
        .Field("m_AnimationController", &T::m_AnimationController, state)
        .Field("m_bMousePressed", &T::m_bMousePressed, state)
        .Method<&T::Start>("Start", kMethodPrivate)
        .Method<&T::Update>("Update", kMethodPrivate)
        .Method<&T::ResetInput>("ResetInput")
        .Method<&T::ProcessSwipe>("ProcessSwipe")
        .Method<&T::TryMove>("TryMove")
        .Method<&T::TryShoot>("TryShoot")
        .Done();
}
