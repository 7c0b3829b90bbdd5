#pragma once
// The internal calls of OrvexEngine.Canvas, CanvasGroup, CanvasRenderer and RectTransformUtility:
// registered by one function that the player's registration table calls.

void RegisterUIInternalCalls();
