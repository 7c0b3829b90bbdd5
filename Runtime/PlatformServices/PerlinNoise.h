#pragma once
// Two-dimensional gradient noise (improved noise with the third coordinate 0), mirrored about both
// axes. Terrain detail meshes and tree wind sample it.

// About within [-1, 1]; 0 at every integer point; PerlinNoise2D(-x, y) == PerlinNoise2D(x, y).
float PerlinNoise2D(float x, float y);
