#pragma once
// cInputManager: turns the player's fingers (off the phone, the arrow keys, the space bar and the
// left mouse button) into the runner's moves during a run. Each frame it reads the first touch of
// the input system only, recognises a swipe (its squared length against the tweakables' squared
// threshold, no square root) or a tap, and asks the animation controller for the move, which
// decides whether the runner can do it now; a tap shoots when the shooting manager allows it.
// While the tutorial holds the game at a prompt only the awaited gesture is taken.
//
// Two gestures, touch and mouse, each open or closed. Pauses and death leave an open gesture
// alone, so a touch begun before a pause is judged when input resumes; the jetpack and the air-drop
// start drop it. Main thread, no allocation per frame.

#include "Game/Run/TutorialManager.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Ref.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

struct cAnimationController;
struct cGameManager;

struct cInputManager : OrvexEngine::MonoBehaviour
{
    enum eDirection : int32_t
    {
        DIRECTION_UP = 0,
        DIRECTION_DOWN = 1,
        DIRECTION_LEFT = 2,
        DIRECTION_RIGHT = 3,
    };

    // Fields in declaration order.
    bool m_bMobilePlatform = false;
    bool m_bTouchBegun = false;
    OrvexEngine::Vector3 m_StartPosition{};
    OrvexEngine::Vector3 m_EndPosition{};
    OrvexEngine::Ref<cGameManager> m_GameManager;
    OrvexEngine::Ref<cAnimationController> m_AnimationController;
    bool m_bMousePressed = false;

    // What the judgement asked for since the last clear: moves by eDirection, then taps (a tap asks
    // the shooting manager, which may refuse), then accepted tutorial prompts. The run's own state
    // does not read it; tests and the benchmark do.
    enum eRequest : int32_t
    {
        REQUEST_UP = 0,
        REQUEST_DOWN = 1,
        REQUEST_LEFT = 2,
        REQUEST_RIGHT = 3,
        REQUEST_TAP = 4,
        REQUEST_PROMPT = 5,
        REQUEST_COUNT = 6,
    };
    int32_t m_Requests[REQUEST_COUNT] = {};
    void ClearRequests();

    void Start();
    void Update();
    // Closes both gestures (the pause button, the tutorial's wait for input).
    void ResetInput();
    void ProcessTouchInput();
    void ProcessKeyboardInput();
    void ProcessMouseInput();
    void ProcessSwipe(OrvexEngine::Vector3 vSwipe);
    void TryMove(eDirection direction);
    void TryShoot();
    void ProcessTutorialInput();
    void ProcessTutorialTouchInput(cTutorialManager::eInput waitingForInput);
    void ProcessTutorialKeyboardInput(cTutorialManager::eInput waitingForInput);
    void ProcessTutorialMouseInput(cTutorialManager::eInput waitingForInput);
    void ProcessTutorialSwipe(OrvexEngine::Vector3 vSwipe, cTutorialManager::eInput waitingForInput);

    // What one frame of the touch gesture fired.
    enum eGesture : int32_t
    {
        GESTURE_NONE = 0,
        GESTURE_SWIPE = 1, // vSwipe holds the swipe
        GESTURE_TAP = 2,
    };
    // One frame of the touch gesture given the frame's first touch (null: no touch at all): opens,
    // follows and closes it against the squared threshold. judgeVanished: a gesture whose finger
    // vanished is judged with the end last stored (the run's path; the tutorial's drops nothing and
    // judges nothing then). Touches no engine object, so the benchmark calls it on recorded touches.
    eGesture JudgeTouch(const OrvexEngine::Touch* touch, bool judgeVanished, float threshold, OrvexEngine::Vector3& vSwipe);

    // The swipe's dominant axis: |x| > |y| is horizontal, otherwise (a diagonal too) vertical; the
    // zero vector has no direction (false).
    static bool SwipeDirection(OrvexEngine::Vector3 vSwipe, eDirection& direction);

    static void RegisterManagedClass();

private:
    // Positions are widened with z = 0, so a swipe's length lies in x and y.
    static float SquaredLength(OrvexEngine::Vector3 v) { return v.x * v.x + v.y * v.y; }
    static OrvexEngine::Vector3 Widen(OrvexEngine::Vector2 p) { return OrvexEngine::Vector3{p.x, p.y, 0.0f}; }
    static OrvexEngine::Vector3 Swipe(OrvexEngine::Vector3 end, OrvexEngine::Vector3 start)
    {
        return OrvexEngine::Vector3{end.x - start.x, end.y - start.y, end.z - start.z};
    }
    float SwipeThreshold() const;
    // One frame of the mouse that touches drive, for both paths: a drag fires at the threshold
    // itself (unlike a touch move), a release short of it is a tap.
    eGesture JudgeMouse(OrvexEngine::Vector3& vSwipe);
    cTutorialManager& Tutorial() const;
    // A tap of the tutorial path: at a prompt only an awaited TAP counts (no shot); between
    // prompts it shoots when allowed.
    void TutorialTap(cTutorialManager::eInput waitingForInput);
    void AcceptPrompt();
};
void RegisterManagedClass(cInputManager::eDirection*);

// The per-frame judgement, inline: it runs once a frame and on every recorded touch of the benchmark.
inline cInputManager::eGesture cInputManager::JudgeTouch(const OrvexEngine::Touch* touch, bool judgeVanished, float threshold,
                                                 OrvexEngine::Vector3& vSwipe)
{
    if (touch == nullptr)
    {
        if (!judgeVanished || !m_bTouchBegun)
            return GESTURE_NONE;
        // The finger left between frames: judge the gesture with the end last stored.
        m_bTouchBegun = false;
        vSwipe = Swipe(m_EndPosition, m_StartPosition);
        return SquaredLength(vSwipe) < threshold ? GESTURE_TAP : GESTURE_SWIPE;
    }
    switch (touch->get_phase())
    {
    case OrvexEngine::TouchPhase::Began:
        // An open gesture simply restarts.
        m_StartPosition = Widen(touch->get_position());
        m_bTouchBegun = true;
        return GESTURE_NONE;
    case OrvexEngine::TouchPhase::Moved:
    case OrvexEngine::TouchPhase::Stationary:
        if (!m_bTouchBegun)
            return GESTURE_NONE;
        m_EndPosition = Widen(touch->get_position());
        vSwipe = Swipe(m_EndPosition, m_StartPosition);
        // Fires during the move, strictly past the threshold; the rest of the touch does nothing.
        if (SquaredLength(vSwipe) > threshold)
        {
            m_bTouchBegun = false;
            return GESTURE_SWIPE;
        }
        return GESTURE_NONE;
    case OrvexEngine::TouchPhase::Ended:
    case OrvexEngine::TouchPhase::Canceled:
        if (!m_bTouchBegun)
            return GESTURE_NONE;
        m_EndPosition = Widen(touch->get_position());
        m_bTouchBegun = false;
        vSwipe = Swipe(m_EndPosition, m_StartPosition);
        // A tap needs strictly less than the threshold.
        return SquaredLength(vSwipe) < threshold ? GESTURE_TAP : GESTURE_SWIPE;
    }
    return GESTURE_NONE;
}

inline bool cInputManager::SwipeDirection(OrvexEngine::Vector3 vSwipe, eDirection& direction)
{
    if ((vSwipe.x < 0.0f ? -vSwipe.x : vSwipe.x) > (vSwipe.y < 0.0f ? -vSwipe.y : vSwipe.y))
    {
        direction = vSwipe.x > 0.0f ? DIRECTION_RIGHT : DIRECTION_LEFT;
        return true;
    }
    if (vSwipe.y > 0.0f)
    {
        direction = DIRECTION_UP;
        return true;
    }
    if (vSwipe.y < 0.0f)
    {
        direction = DIRECTION_DOWN;
        return true;
    }
    return false;
}
