#pragma once
// The internal calls of OrvexEngine.Light (3): the colour setter and the intensity getter and
// setter, on the engine light behind the wrapper.

// Adds every Light internal call to the internal-call table.
void RegisterLightInternalCalls();
