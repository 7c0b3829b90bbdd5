#pragma once
// The controller's calls into the keyboard delegate, motion updates and game controllers: each
// counts what the controller asked for (tests read the counters) and passes on to the glue; and the
// main view's surface checks. Main thread.

namespace UIKit
{
class Screen;
class View;
class Window;
} // namespace UIKit
class OrvexView;

// The display manager and its connections are in Classes/Orvex/DisplayManager.h, the OpenGL ES
// surface in Classes/Orvex/GlesHelper.h, the Metal surface in Classes/Orvex/MetalHelper.h (included here for the controller's files).
#include "Classes/Orvex/DisplayManager.h"
#include "Classes/Orvex/GlesHelper.h"
#include "Classes/Orvex/MetalHelper.h"

// The main view's surface checks, defined with the view (Classes/UI/OrvexView.h); declared here
// for the frame driver, which does not include the view.
void RecreateGLESSurfaceIfNeeded(OrvexView* view);
void RecreateGLESSurface(OrvexView* view);

// Keyboard, motion, game controllers: each counted, then passed to the glue's keyboard delegate,
// motion sensors and game controllers.
void InitKeyboardDelegate();
// The keyboard's reorientation calls: counted, an observer (tests) hears each call (true: start,
// false: finish), then the keyboard delegate lays itself out.
void KeyboardStartReorientation();
void KeyboardFinishReorientation();
using KeyboardReorientationObserver = void (*)(bool starting);
void SetKeyboardReorientationObserver(KeyboardReorientationObserver observer);
void StopMotionUpdates();
void LoadGameControllerFramework();

// What the controller asked for since the last reset.
struct ShellStandInCounters
{
    int stopMotionUpdates = 0;
    int loadGameControllerFramework = 0;
    int keyboardStartReorientation = 0;
    int keyboardFinishReorientation = 0;
};
ShellStandInCounters& GetShellStandInCounters();
void ResetShellStandInCounters();
