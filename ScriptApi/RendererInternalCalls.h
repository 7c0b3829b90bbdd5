#pragma once
// The internal calls of OrvexEngine.Renderer (17): enabled, shadows, materials (shared and the
// renderer's own instances), the lightmap index and scale-offset, the property block, sorting.

// Adds every Renderer internal call to the internal-call table.
void RegisterRendererInternalCalls();
