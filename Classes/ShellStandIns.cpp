// The controller's calls into the keyboard delegate, motion sensors and game controllers: each is
// counted, then passed on to the glue (see ShellStandIns.h).

#include "Classes/ShellStandIns.h"

#include "Classes/OrvexAppController.h"
#include "Classes/OrvexShellState.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/IosPlayerGlue/GameControllers.h"
#include "Runtime/IosPlayerGlue/KeyboardDelegate.h"
#include "Runtime/IosPlayerGlue/MotionSensors.h"
#include "Runtime/IosPlayerGlue/PlayerInterface.h"

namespace
{
// One set of counts for the whole process, with no lock, so it is for the main thread alone.
ShellStandInCounters s_StandInCounters;
KeyboardReorientationObserver s_KeyboardObserver = nullptr;
} // namespace

// Answers a live reference, not a snapshot: a count read through it changes with the next call,
// and a reset shows through it too.
ShellStandInCounters& GetShellStandInCounters()
{
    return s_StandInCounters;
}

// Assigning a fresh value puts each count back to its default of 0; the observer stays set.
void ResetShellStandInCounters()
{
    s_StandInCounters = ShellStandInCounters();
}

// --- Keyboard, motion, game controllers ---

void InitKeyboardDelegate()
{
    KeyboardDelegate::Initialize();
}

void KeyboardStartReorientation()
{
    ++s_StandInCounters.keyboardStartReorientation;
    KeyboardDelegate::StartReorientation();
    // Called after the delegate, so an observer that hears true finds the delegate's start call
    // already returned. Null means nobody listens.
    if (s_KeyboardObserver)
        s_KeyboardObserver(true);
}

void KeyboardFinishReorientation()
{
    ++s_StandInCounters.keyboardFinishReorientation;
    KeyboardDelegate::FinishReorientation();
    if (s_KeyboardObserver)
        s_KeyboardObserver(false);
}

// Holds one observer: a second call replaces the first, and nullptr turns it off.
void SetKeyboardReorientationObserver(KeyboardReorientationObserver observer)
{
    s_KeyboardObserver = observer;
}

void StopMotionUpdates()
{
    ++s_StandInCounters.stopMotionUpdates;
    MotionSensors::StopMotionUpdates();
}

void LoadGameControllerFramework()
{
    ++s_StandInCounters.loadGameControllerFramework;
    GameControllers::LoadGameControllerFramework();
}
