#pragma once
// The lights of the terrain's tree shaders: up to four directional lights, published as global
// shader vectors ("_TerrainTreeLightDirections0".."3", "_TerrainTreeLightColors0".."3") before a
// terrain's trees are queued, rather than through the per-object light set-up. Main thread only.

#include <vector>

class Light;

// The enabled directional lights whose culling mask has the layer's bit, in active-light order.
std::vector<Light*> ChooseTreeLights(int layer);

// The first four lights' directions (towards the light) and final colours; the colour slots past
// the last light become zero, their directions keep what an earlier call left.
void PublishTreeLights(const std::vector<Light*>& lights);
