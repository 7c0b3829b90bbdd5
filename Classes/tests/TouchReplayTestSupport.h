#pragma once
// A recorded run played into the built sample's run (BuiltRunTestSupport.h): each recorded touch
// goes into the touch table, as a finger's would, just before the frame it names is stepped; the
// frames are the shared run's fixed 60ths of a second. Nothing else reaches the game.
//
// A recording is also made here: a Recorder sends touches the same way and keeps them, so a test
// that plays by looking at the game writes out exactly what a replay feeds back.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/TouchRecordingTestSupport.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace TouchReplay
{
using TouchRecording::Phase;
using TouchRecording::RecordedTouch;

// The main view's height in screen pixels, or 0 when the boot has no touch view.
inline float ScreenPixelHeight()
{
    UIKit::View* view = GetTouchMainView();
    if (view == nullptr)
        return 0.0f;
    return view->Bounds().size.height * view->ContentScaleFactor();
}

// The one finger of a recording, in the touch table.
class ReplayFinger
{
public:
    // False when the boot has no touch view.
    bool Send(const RecordedTouch& recorded)
    {
        UIKit::View* view = GetTouchMainView();
        if (view == nullptr || view->Bounds().size.width <= 0.0f)
            return false;
        const float scale = view->ContentScaleFactor();
        // Screen pixels from the bottom left to the view's points from the top left.
        const UIKit::Point at{recorded.x / scale, view->Bounds().size.height - recorded.y / scale};
        m_Touch.m_View = view;
        m_Touch.m_PreviousLocation = recorded.phase == Phase::kBegan ? at : m_Touch.m_Location;
        m_Touch.m_Location = at;
        m_Touch.m_Phase = static_cast<UIKit::TouchPhase>(recorded.phase);
        m_Touch.m_Timestamp = InProcessBootClock();
        UIKit::TouchSet touches;
        touches.Add(&m_Touch);
        TouchSlotUpdate(touches, touches);
        return true;
    }

private:
    UIKit::Touch m_Touch;
};

// Plays the recording for `frames` frames from now: before frame f (0 the first) its touches of
// frame f go into the touch table. After each frame `afterFrame(f)` may look at the game; it
// returns false to stop early. False, with the reason, when a frame was not driven, the touch
// table had no view, or a touch lies beyond the frames played.
inline bool Play(const std::vector<RecordedTouch>& touches, int frames, std::string& problems,
                 const std::function<bool(int)>& afterFrame = {})
{
    ReplayFinger finger;
    size_t next = 0;
    for (int frame = 0; frame < frames; ++frame)
    {
        for (; next < touches.size() && touches[next].frame == frame; ++next)
            if (!finger.Send(touches[next]))
            {
                problems += "no touch view for the recorded touch of frame " + std::to_string(frame) + "\n";
                return false;
            }
        if (!BuiltRun::StepFrames(1, problems))
            return false;
        if (afterFrame && !afterFrame(frame))
            return true;
    }
    if (next < touches.size())
    {
        problems += "the recording's touch of frame " + std::to_string(touches[next].frame) + " lies beyond the " +
                    std::to_string(frames) + " frames played\n";
        return false;
    }
    return true;
}

// Loads the recording and plays it; false with the reason otherwise.
inline bool PlayFile(const std::string& path, int frames, std::string& problems, const std::function<bool(int)>& afterFrame = {})
{
    std::vector<RecordedTouch> touches;
    std::string error;
    if (!TouchRecording::Load(path, touches, error))
    {
        problems += error + "\n";
        return false;
    }
    return Play(touches, frames, problems, afterFrame);
}

// Plays by hand and keeps what it sent: Step steps one frame, sending first the touches asked for
// this frame; the kept touches, written out, replay the same run.
class Recorder
{
public:
    int Frame() const { return m_Frame; }
    const std::vector<RecordedTouch>& Touches() const { return m_Touches; }

    // The touch for the next frame (one a frame; a second one waits for the frame after).
    void Touch(Phase phase, float x, float y) { m_Pending.push_back(RecordedTouch{0, phase, x, y}); }
    // A swipe from (x, y) by (dx, dy) pixels over the next three frames: down, moved, up.
    void Swipe(float x, float y, float dx, float dy)
    {
        Touch(Phase::kBegan, x, y);
        Touch(Phase::kMoved, x + dx, y + dy);
        Touch(Phase::kEnded, x + dx, y + dy);
    }
    bool Idle() const { return m_Pending.empty(); }

    bool Step(std::string& problems)
    {
        if (!m_Pending.empty())
        {
            RecordedTouch touch = m_Pending.front();
            m_Pending.erase(m_Pending.begin());
            touch.frame = m_Frame;
            if (!m_Finger.Send(touch))
            {
                problems += "no touch view to record a touch on\n";
                return false;
            }
            m_Touches.push_back(touch);
        }
        ++m_Frame;
        return BuiltRun::StepFrames(1, problems);
    }

private:
    ReplayFinger m_Finger;
    std::vector<RecordedTouch> m_Touches;
    std::vector<RecordedTouch> m_Pending;
    int m_Frame = 0;
};
} // namespace TouchReplay
