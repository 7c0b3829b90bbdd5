#pragma once
// The build's registration entries, called by the engine's initialisation.

// The engine's class list (the core classes, then RegisterBuildModuleClasses).
void RegisterBuildClasses();
// The class list of each statically linked module.
void RegisterBuildModuleClasses();
// The registration of each statically linked module (navigation, animation, audio, particle
// systems, legacy particles, physics, 2D physics, terrain, terrain physics, text rendering, scene
// settings); the user interface's runs just before it.
void RegisterStaticModules();
