#pragma once
// The internal calls of OrvexEngine.Sprite (6: creation and the field getters) and of
// OrvexEngine.Sprites.DataUtility (4: the UV rectangles, padding and minimum size).

void RegisterSpriteInternalCalls();
