#pragma once
// The navigation module's start-up: its classes' registrations (replacing the class table's
// placeholders) and the module's line of the static-module table, whose start-up entry hooks the
// scene loads: the name of a level being loaded, and the hand-over of an additive level's
// NavMeshSettings to the current one.

#include <string>

class AfterLoadQueue;

void RegisterNavigationClasses();
void InitializeNavigationModule();
// Additive loads (mode 1): the loaded level's settings give their data to the current settings
// under the level's name, then are destroyed.
void NavigationOnLevelLoaded(const char* path, AfterLoadQueue& loadedObjects, int loadMode);
// The level name of a path: its file name without folders and extension.
std::string NavigationLevelName(const char* path);
