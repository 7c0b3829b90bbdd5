#pragma once
// cCleanAssetLoader: a loading-screen picture loaded from the resources when its object wakes and
// handed back when the object goes, so the pictures hold no memory outside the loading screen.
// cUnloadResources: asks the engine to drop the assets nothing uses any more.

#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/Ref.h"

namespace Managed
{
struct StringObject;
}

namespace OrvexEngine::UI
{
struct Image;
}

struct cCleanAssetLoader : OrvexEngine::MonoBehaviour
{
    Managed::StringObject* m_SpriteAsset = nullptr; // scene: the picture's name under "2D/Loading Screen/"

    // With a name, the object's Image shows the sprite at "2D/Loading Screen/" + m_SpriteAsset.
    void Awake();
    // With a name, unloads the texture of the sprite the Image shows and clears the sprite.
    void OnDestroy();

    static void RegisterManagedClass();

private:
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_Image;
};

struct cUnloadResources : OrvexEngine::MonoBehaviour
{
    void UnloadResources();

    static void RegisterManagedClass();
};
