#pragma once
// The internal calls of OrvexEngine.Light (3): the colour setter and the intensity getter and
// setter, on the engine light behind the wrapper; and the one of OrvexEngine.RenderSettings, the
// ambient sky colour of the scene's render settings.

// Adds every Light and RenderSettings internal call to the internal-call table.
void RegisterLightInternalCalls();
