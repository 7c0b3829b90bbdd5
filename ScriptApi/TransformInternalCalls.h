#pragma once
// The internal calls of OrvexEngine.Transform (30) and OrvexEngine.RectTransform (11): thin natives
// that read and write the engine's transforms for scripts. Value types arrive as pointers to the
// caller's packed floats; `this` and transform arguments arrive as managed wrappers.

// Adds every Transform and RectTransform internal call to the internal-call table.
void RegisterTransformInternalCalls();
