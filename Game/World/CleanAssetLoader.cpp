/*
 * Ties a resource picture's lifetime to its scene object: Awake loads the sprite into the Image
 * beside it and OnDestroy unloads that sprite's texture. Both do nothing when no name is set, so
 * an Image with its own sprite is left alone.
 */
#include "Game/World/CleanAssetLoader.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

void cCleanAssetLoader::Awake()
{
    if (Managed::IsNullOrEmpty(m_SpriteAsset))
        return;
    m_Image = GetComponent<OrvexEngine::UI::Image>();
    if (!m_Image)
        return;
    Managed::StringObject* path = Managed::StringNew(("2D/Loading Screen/" + Managed::StringToUTF8(m_SpriteAsset)).c_str());
    m_Image->set_sprite(OrvexEngine::Resources::Load<OrvexEngine::Sprite>(path));
}

void cCleanAssetLoader::OnDestroy()
{
    // m_Image is still null if Awake found no Image or never ran.
    if (Managed::IsNullOrEmpty(m_SpriteAsset) || !m_Image)
        return;
    // Read back from the Image, so a sprite swapped in since Awake is the one whose texture goes.
    OrvexEngine::Ref<OrvexEngine::Sprite> sprite = m_Image->get_sprite();
    if (!sprite)
        return;
    OrvexEngine::Resources::UnloadAsset(OrvexEngine::Ref<OrvexEngine::Object>(sprite->get_texture()));
    m_Image->set_sprite(nullptr);
}

void cCleanAssetLoader::RegisterManagedClass()
{
    using namespace Managed;
    // m_Image is not serialized; Awake is what fills it.
    ClassBuilder<cCleanAssetLoader>(kGameAssemblyFileName, "", "cCleanAssetLoader",
                                    ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_SpriteAsset", &cCleanAssetLoader::m_SpriteAsset)
        .Field("m_Image", &cCleanAssetLoader::m_Image, kFieldPrivate | kFieldNotSerialized)
        .Method<&cCleanAssetLoader::Awake>("Awake", kMethodPrivate)
        .Method<&cCleanAssetLoader::OnDestroy>("OnDestroy", kMethodPrivate)
        .Done();
}

// Covers all unused assets, where OnDestroy above unloads one known texture.
void cUnloadResources::UnloadResources()
{
    OrvexEngine::Resources::UnloadUnusedAssets();
}

void cUnloadResources::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cUnloadResources>(kGameAssemblyFileName, "", "cUnloadResources", ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cUnloadResources::UnloadResources>("UnloadResources")
        .Done();
}
