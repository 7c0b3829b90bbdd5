#pragma once
// The GUI layer's hit test in its least form: this player has no legacy overlay elements yet, so
// the test finds none and answers null.

// Adds "OrvexEngine.GUILayer::INTERNAL_CALL_HitTest" to the internal-call table.
void RegisterGUILayerInternalCalls();
