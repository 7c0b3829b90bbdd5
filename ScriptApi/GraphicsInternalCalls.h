#pragma once
// The blit internal calls of OrvexEngine.Graphics (2): a plain copy and a copy through a material
// pass into a render texture or the screen.

// Adds the Graphics blit internal calls to the internal-call table.
void RegisterGraphicsInternalCalls();
