#pragma once
// The terrain-collider module: the object the terrain system reaches through
// GetTerrainPhysicsModule to give a new terrain game object its collider, installed by the
// "TerrainPhysics" line of the static-module table from engine start-up to shutdown.

#include "Runtime/ObjectModel/TerrainModuleInterface.h"

class TerrainPhysicsModule final : public ITerrainPhysics
{
public:
    // Adds a TerrainCollider and gives it the data (null allowed).
    void AddTerrainCollider(GameObject& gameObject, TerrainData* terrainData) override;
};

void CreateTerrainPhysicsModule();
void DestroyTerrainPhysicsModule();
// Appends the module's start-up and shutdown functions to the global callback table.
void RegisterTerrainPhysicsModule();
