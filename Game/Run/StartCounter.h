#pragma once
// cStartCounter: the 3-2-1-GO countdown on "ingame_321GO_Page", before a run and when a paused run
// resumes (the game then stays paused until the count is over); one tick per repeating invocation
// in game time. cStartCounterImageScale: each digit's fade and zoom.

#include "Platform/ManagedRuntime/ManagedArray.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>

namespace OrvexEngine::UI
{
struct Image;
}

// The countdown's steps, in the order the ticks walk them.
enum class e321GO : int32_t
{
    DELAYED_START = 0,
    THREE = 1,
    TWO = 2,
    ONE = 3,
    GO = 4,
    IDLE = 5,
    OFF = 6,
};
void RegisterManagedClass(e321GO*);

struct cStartCounterImageScale : OrvexEngine::MonoBehaviour
{
    enum eImage : int32_t
    {
        IMAGE_3 = 0,
        IMAGE_2 = 1,
        IMAGE_1 = 2,
        IMAGE_GO = 3,
    };
    // Fade units per second of frame time: each fade lasts 0.2 s.
    static constexpr float kFadeSpeed = 5.0f;
    // The hold between the fade-in and the fade-out.
    static constexpr float kHoldTime = 0.2f;

    eImage m_ImageType = IMAGE_3;
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_pImage;
    OrvexEngine::Color m_NewColor{1.0f, 1.0f, 1.0f, 1.0f};
    OrvexEngine::Color COLOR_TRANSPARENT{1.0f, 1.0f, 1.0f, 0.0f};
    OrvexEngine::Vector3 m_NewScale{1.0f, 1.0f, 1.0f};
    bool m_bFadeOut = false;
    bool m_bFadeIn = false;
    float m_fFadeTimer = 0.0f;
    float m_fDelay = 0.0f;

    // Transparent, six times the size, then shrinking to 1 while it fades in over 0.2 s.
    void FadeIn();
    // Growing from 1 to 3 while it fades out over 0.2 s, then Disable.
    void FadeOut();
    // Transparent, no fade.
    void Disable();
    void Update();

    static void RegisterManagedClass();

private:
    void Apply(float alpha, float scale);
};
void RegisterManagedClass(cStartCounterImageScale::eImage*);

struct cStartCounter : OrvexEngine::MonoBehaviour
{
    static constexpr float kGameStartDelay = 0.8f;
    static constexpr float kResumeDelay = 0.5f;
    static constexpr float kTickInterval = 0.4f;

    e321GO m_CounterPausedState = e321GO::OFF; // OFF: not paused; otherwise the step to resume
    e321GO m_StartCounterState = e321GO::OFF;  // the next step; OFF when no count runs
    float m_fStartCounterTimer = 0.0f;         // the delay before the first tick
    bool m_bGamePaused = false;                // the count resumes a paused game and unpauses it at its end
    // "3", "2", "1" and "GO", in this order (scene references; four empty slots at construction).
    Managed::Array<cStartCounterImageScale*>* m_pImage = nullptr;

    cStartCounter();

    // Registers itself as the game manager's countdown.
    void Start();
    // A resume (bGamePaused) counts from "3" after 0.5 s, a run start (gameStart) waits 0.8 s
    // first; with both false the step and delay stay as they are. Nothing during a tutorial prompt.
    void StartCounter(bool bGamePaused, bool gameStart);
    // Stops at once: the page hidden, the images off and a resumed game unpaused.
    void CancelCounter();
    // True parks the count (ticks then do nothing); false resumes it at the step it stopped at.
    void PauseCounter(bool bPaused);
    bool IsPaused() const { return m_CounterPausedState != e321GO::OFF; }
    bool IsShowing() const { return m_StartCounterState != e321GO::OFF; }
    // One tick; none acts while paused or while an advertisement is on screen.
    void CountDown();

    static void RegisterManagedClass();

private:
    void ShowImage(int32_t index, bool go);
};
