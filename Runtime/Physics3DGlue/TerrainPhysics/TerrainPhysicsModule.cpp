/*
 * Gives game objects their terrain collider and keeps one module instance for the terrain system.
 * A static initialiser hands over the registration function, which enters create and destroy in
 * the global callback table; create publishes the instance through SetTerrainPhysicsModule, and
 * destroy fetches it from there.
 */
#include "Runtime/Physics3DGlue/TerrainPhysics/TerrainPhysicsModule.h"

#include "Runtime/ObjectModel/GameObjectUtility.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ModuleCallbackTable.h"
#include "Runtime/ObjectModel/ModuleInterfaces.h"
#include "Runtime/Physics3DGlue/TerrainPhysics/TerrainCollider.h"
#include "Runtime/TerrainSystem/TerrainData.h"

void TerrainPhysicsModule::AddTerrainCollider(GameObject& gameObject, TerrainData* terrainData)
{
    Component* added = AddComponentByScriptType(gameObject, "TerrainCollider", nullptr);
    // The class is checked before the cast; after a failed add the data is simply not set.
    if (added != nullptr && added->IsDerivedFromClassID(TerrainCollider::kClassID))
        static_cast<TerrainCollider*>(added)->SetTerrainData(terrainData);
}

void CreateTerrainPhysicsModule()
{
    SetTerrainPhysicsModule(ORVEX_NEW(TerrainPhysicsModule, kMemTerrainPhysics));
}

void DestroyTerrainPhysicsModule()
{
    auto* module = static_cast<TerrainPhysicsModule*>(GetTerrainPhysicsModule());
    // Unpublished before the delete, so that nobody can fetch a destroyed module.
    SetTerrainPhysicsModule(nullptr);
    ORVEX_DELETE(module, kMemTerrainPhysics);
}

namespace
{
void EmptyTerrainPhysicsModuleFunction() {}
} // namespace

void RegisterTerrainPhysicsModule()
{
    ModuleCallbackTable& table = GetGlobalCallbackTable();
    table.initialize.Register(&CreateTerrainPhysicsModule);
    table.perModule.Register(&EmptyTerrainPhysicsModuleFunction);
    table.cleanup.Register(&DestroyTerrainPhysicsModule);
}

namespace
{
const bool s_TerrainPhysicsModuleProvided = ProvideStaticModuleRegistration("TerrainPhysics", &RegisterTerrainPhysicsModule);
} // namespace
