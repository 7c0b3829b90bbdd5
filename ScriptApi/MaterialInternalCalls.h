#pragma once
// The 19 internal calls of OrvexEngine.Material: shader, properties by id, pass count and the
// pass set-up for immediate drawing, render queue, creation and keywords.

// Adds the Material calls to the internal-call table.
void RegisterMaterialInternalCalls();
