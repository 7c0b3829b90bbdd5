#pragma once
// The light attenuation curve over the squared distance normalised to the light's range (0 at
// the light, 1 at the range): 1 / (1 + 25 d), faded linearly to 0 between d = 0.64 and 1. The
// built-in attenuation texture samples it; lighting and the GI fall-off table use it too.

float LightAttenuation(float normalizedSquaredDistance);
