#pragma once
// The two GUI controls drawn natively: the label and the button. Both read and write the GUI
// state of the running OnGUI call. Main thread only.

#include "Runtime/PlatformServices/Math/Rect.h"

// Qualified where used: the scripting API has classes of the same names.
class GUIContent;
class GUIState;
class GUIStyle;

// Draws the content in the style (no hover, active, on or focus), only on a Repaint; takes no
// control ID.
void DoLabel(::GUIState& state, const Rectf& rect, const ::GUIContent& content, const ::GUIStyle& style);
// A push button: a press inside makes it the hot control, the release while hot frees it and
// answers true when the mouse is still inside (a release outside answers false); the space key
// answers true while it has the keyboard control. Each answer of true sets the state's changed
// flag. Takes one control ID in every pass; draws on a Repaint.
bool DoButton(::GUIState& state, const Rectf& rect, const ::GUIContent& content, const ::GUIStyle& style);
