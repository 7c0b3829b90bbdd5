#pragma once
// The one 2D world: the library world, its static ground body, the contact listener and filter,
// and the module object. Created by InitPhysics2D at class initialisation, re-created after a
// scene unload that leaves it empty, destroyed by ShutdownPhysics2D. Main thread only.

#include "Runtime/PlatformServices/Math/Vector2.h"

class b2Body;
class b2World;
class Physics2DManager;

// A world with the gravity, the listener and filter installed, and a static ground body.
void CreateWorld(const Vector2f& gravity);
// The ground body, then the world.
void DestroyWorld();
// A world holding at most one body and no joint, whose ground body has no fixture and no joint,
// is made anew with the settings' gravity.
void RecreateWorldIfEmpty();
// Takes the installed module, creates the world with (0, -9.81) and installs the player-loop hooks.
void InitPhysics2D();
// Destroys the world and forgets the module.
void ShutdownPhysics2D();
// The module start-up may run after the class initialisation (the engine's start does it in
// that order): a world created without a module takes the one installed later; null forgets it.
void SetWorldModule(Physics2DManager* module);

b2World* GetWorld();
b2Body* GetGroundBody();
Physics2DManager* GetPhysics2DManager();

// The player-loop hooks: nothing unless the world plays and a module is installed.
void Physics2DFixedStepHook();
void Physics2DFrameHook();
