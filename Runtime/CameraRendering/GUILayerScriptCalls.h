#pragma once
// The scripts' GUILayer.HitTest: the topmost registered GUI element under a screen position, as
// its managed wrapper, or null; a destroyed layer raises the null-reference exception.

// Adds "OrvexEngine.GUILayer::INTERNAL_CALL_HitTest" to the internal-call table.
void RegisterGUILayerInternalCalls();
