#pragma once
// The tracing step of sprite mesh generation, replaceable so tests can see what reaches it.

#include <cstdint>

class SpriteOutlineGenerator;

using SpriteOutlineTraceFunction = void (*)(SpriteOutlineGenerator& generator, const uint8_t* rgba32, int width,
                                            int height, float tolerance, unsigned alphaTolerance, bool holeDetection,
                                            int extrude, float offset, int mode);

// Null puts the generator's own tracing back.
void SetSpriteOutlineTraceFunction(SpriteOutlineTraceFunction function);
