#pragma once
// The internal call of OrvexEngine.LightmapSettings (1): set_lightmaps replaces the scene's
// lightmap list with the texture pairs of an array of scripted lightmap records. Each record's
// first two fields are the lightmap and its directional (indirect) companion; a reference that is
// null or names a destroyed texture gives no texture. A null element raises NullReferenceException
// "Element %d is null" and the list stays as it was.

// Adds the LightmapSettings internal call to the internal-call table.
void RegisterLightmapSettingsInternalCalls();
