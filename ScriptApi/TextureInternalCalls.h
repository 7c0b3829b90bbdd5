#pragma once
// The internal calls of OrvexEngine.Texture (3: the two size getters and the filter-mode setter)
// and of OrvexEngine.Texture2D's creation and Apply; Texture2D's pixel, image-file and built-in
// texture calls are registered by their own target.

// Adds the Texture and Texture2D calls above to the internal-call table.
void RegisterTextureInternalCalls();
