#pragma once
// The mouse the input manager and the GUI's event queue expect, made from the touch table once per
// input frame: the position is the average of the frame's touches, buttons 0, 1 and 2 are down
// while at least one, two or three touches are, and down, up, move and drag events go to the input
// event queue (button 2 drives only its key). Main thread, inside the frame's input step.

struct InputEvent;

// Right after the touch table published the frame's touches.
void UpdateMouseEmulation();
// A reset event filled from the emulated mouse: input manager position (y flipped to the top
// edge), delta, pressure 1 and the largest tap count of the active touches (at least 1).
void InitMouseEvent(InputEvent& event);
// One down (pressed) or up event; an up is followed by a reset up event at the largest float.
void PostMouseButtonEvent(int button, bool pressed);

// Program-start state (previous count, last average, button states all 0).
void ResetMouseEmulationForTesting();
