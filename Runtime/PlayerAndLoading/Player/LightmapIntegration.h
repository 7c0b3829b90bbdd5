#pragma once
// The lightmaps of an additively loaded level joined to the current scene's: the level's renderers
// move their lightmap indices past the current lightmaps, the level's lightmaps are appended (up to
// the lightmap limit) and the level's own lightmap settings go. Installed as the level
// integration's lightmap hook. Main thread only.

class AfterLoadQueue;

void IntegrateLoadedLightmapSettings(AfterLoadQueue& loadedObjects);
// Fills LevelIntegrationHooks::integrateLightmapSettings.
void InstallLightmapIntegrationHook();
