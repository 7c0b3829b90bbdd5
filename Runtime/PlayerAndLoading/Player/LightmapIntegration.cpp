/*
 * Joins the lightmaps of a freshly loaded level to those of the current scene. The after-load
 * queue is searched for the level's own LightmapSettings; if the scene already has another one,
 * the queued renderers' indices are moved first, then the loaded lightmaps are appended, and the
 * loaded settings object is destroyed. Level integration reaches this through a function pointer
 * in its hook table, so the install function must have run before a level joins.
 */
#include "Runtime/PlayerAndLoading/Player/LightmapIntegration.h"

#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/AfterLoadQueue.h"
#include "Runtime/ObjectModel/Object.h"
#include "Runtime/ObjectModel/ObjectDestruction.h"
#include "Runtime/PlayerAndLoading/Player/LevelIntegration.h"
#include "Runtime/SceneLighting/LightmapSettings.h"

namespace
{
// The batch's object behind a record: the cached pointer, else the live object of its ID.
Object* LoadedObjectOf(const AfterLoadQueue::Record& record)
{
    return record.object != nullptr ? record.object : FindObjectInMemory(record.instanceID);
}

// The first loaded object derived from LightmapSettings, or null.
LightmapSettings* FindLoadedLightmapSettings(AfterLoadQueue& loadedObjects)
{
    for (int bucket = 0; bucket < AfterLoadQueue::kBucketCount; ++bucket)
        for (size_t i = 0; i < loadedObjects.GetBucketSize(bucket); ++i)
        {
            Object* object = LoadedObjectOf(loadedObjects.GetRecord(bucket, i));
            if (object != nullptr && object->IsDerivedFromClassID(LightmapSettings::kClassID))
                return static_cast<LightmapSettings*>(object);
        }
    return nullptr;
}

void OffsetLoadedRendererLightmaps(AfterLoadQueue& loadedObjects, int currentCount)
{
    for (int bucket = 0; bucket < AfterLoadQueue::kBucketCount; ++bucket)
        for (size_t i = 0; i < loadedObjects.GetBucketSize(bucket); ++i)
        {
            Object* object = LoadedObjectOf(loadedObjects.GetRecord(bucket, i));
            // A record may yield neither a cached pointer nor a live object, so null is skipped
            // like any object that is not a renderer.
            if (object == nullptr || !object->IsDerivedFromClassID(Renderer::kClassID))
                continue;
            Renderer& renderer = *static_cast<Renderer*>(object);
            for (int which = 0; which < 2; ++which)
                renderer.SetLightmapIndex(
                    which, OffsetLoadedLightmapIndex(renderer.GetLightmapIndexRaw(which), currentCount));
        }
}
} // namespace

void IntegrateLoadedLightmapSettings(AfterLoadQueue& loadedObjects)
{
    LightmapSettings* loaded = FindLoadedLightmapSettings(loadedObjects);
    if (loaded == nullptr)
        return;
    LightmapSettings* current = GetLightmapSettingsPtr();
    // The scene's own manager is never merged into itself nor destroyed.
    if (loaded == current)
        return;
    if (current != nullptr && !loaded->GetLightmaps().empty())
    {
        // The count is taken before the append: with 3 current and 2 loaded lightmaps the
        // renderers are offset by 3, whereas afterwards the list could already hold 5.
        OffsetLoadedRendererLightmaps(loadedObjects, int(current->GetLightmaps().size()));
        current->AppendLightmaps(loaded->GetLightmaps());
    }
    // Also reached when the loaded list is empty or the scene has no settings; nothing was merged
    // then.
    DestroyObjectChecked(loaded, false);
}

void InstallLightmapIntegrationHook()
{
    GetLevelIntegrationHooks().integrateLightmapSettings = &IntegrateLoadedLightmapSettings;
}
