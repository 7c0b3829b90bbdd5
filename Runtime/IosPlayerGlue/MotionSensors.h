#pragma once
// The shell's motion sensors: one motion manager whose accelerometer samples arrive on an
// operation queue of ours and go to the engine's acceleration queue, and a once-per-frame copy of
// the gyroscope and device-motion readings into the engine's motion state. Every vector is turned
// to the orientation in which the main view's content is shown. Main thread, except
// HandleAccelerometerData.

namespace UIKit
{
class MotionManager;
struct AccelerometerData;
} // namespace UIKit

class MotionSensors
{
public:
    // Graphics start-up, before the touch table starts: creates the queue and the manager when
    // absent; a manager made here starts the accelerometer at the player settings' frequency,
    // unless it is below 1 or there is no accelerometer. Gyroscope and device motion stay off.
    static void StartMotionUpdates();
    // Application termination: stops every update and releases the manager, then the queue.
    static void StopMotionUpdates();
    // The accelerometer's handler, on the motion queue's thread.
    static void HandleAccelerometerData(const UIKit::AccelerometerData& data);
    // Once per frame that is not paused, before the touch phases: the readings into the engine's
    // motion state (zero vectors and the identity attitude for whatever is absent).
    static void PollMotionSensors();

    // The main view's content orientation (1..4, 0 unknown; portrait until told), which the shell
    // reports whenever it changes. Each vector reads it anew, also on the motion queue's thread.
    static void SetContentOrientation(int orientation);
    // (x, y) turned by the current content orientation.
    static void TurnByContentOrientation(float& x, float& y);

    // The manager while updates run, else null (tests drive its fake hardware).
    static UIKit::MotionManager* GetMotionManager();
};
