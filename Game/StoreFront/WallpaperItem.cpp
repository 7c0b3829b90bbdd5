/*
 * Two flows meet here: a wallpaper cell that buys and saves its texture, and one shared preview
 * that shows it. A save runs over two calls: SaveTextureToCameraRoll loads the texture, hands it
 * over and raises a flag, and a later Update unloads it and lowers the flag. The preview is
 * reached through its static instance, and each caller copes with there being none. Opening it
 * finds the raw image and loads a texture into it; closing unloads that texture and drops the
 * image reference, so the next opening searches again.
 */
#include "Game/StoreFront/WallpaperItem.h"

#include "Game/GameClasses.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Run/GameManager.h"
#include "Game/Services/QuilApp.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Game/World/AudioManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "ScriptApi/RenderingClasses.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"

namespace
{
// The button sound, through the game manager's audio manager (none without one).
void WallpaperCellPlay(eSound sound)
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr && game->m_AudioManager != nullptr)
        game->m_AudioManager->TryPlaySound(sound, 0.0f, true);
}
} // namespace

// ---- the cell

cWallpaperItem::cWallpaperItem() : m_PathToWallPaperAsset(Managed::StringNew("")) {}

void cWallpaperItem::Start()
{
    // The base cell's start comes first. The preview outlives scene loads, so a cell that starts
    // also closes one left open.
    cStoreItem::Start();
    if (cWallpaperPreview* preview = cWallpaperPreview::GetInstance())
        preview->SetPreviewObjectActive(false);
}

void cWallpaperItem::Update()
{
    // Most frames stop here. The flag limits the costly unload calls below to one pass per save.
    if (!m_bQueuedForCleanup || !m_Wallpaper)
        return;
    m_bQueuedForCleanup = false;
    OrvexEngine::Resources::UnloadAsset(OrvexEngine::Ref<OrvexEngine::Object>(m_Wallpaper.Get()));
    // The reference is dropped before the sweep for unused assets, so this cell no longer holds
    // the texture when the sweep runs.
    m_Wallpaper = nullptr;
    OrvexEngine::Resources::UnloadUnusedAssets();
}

void cWallpaperItem::ShowPreview()
{
    cWallpaperPreview* preview = cWallpaperPreview::GetInstance();
    if (preview != nullptr && !KestroKit::Internal::IsNullOrEmpty(m_PathToWallPaperAsset))
    {
        // The preview object is activated before the load because LoadAndDisplayImage may search
        // the children for the raw image, and that search skips inactive objects.
        preview->SetPreviewObjectActive(true);
        preview->LoadAndDisplayImage(m_PathToWallPaperAsset);
    }
    WallpaperCellPlay(UI_BUTTON_PRESS);
}

void cWallpaperItem::SaveTextureToCameraRoll()
{
    // A null path is replaced by an empty string, so Load is given a string object either way.
    m_Wallpaper = OrvexEngine::Resources::Load<OrvexEngine::Texture2D>(
        m_PathToWallPaperAsset != nullptr ? m_PathToWallPaperAsset : Managed::StringNew(""));
    if (!m_Wallpaper)
        return;
    // Without the app plugin's front there is no album to save to; the texture is still freed.
    if (QuilApp* app = QuilApp::GetInstance())
        app->SaveTextureToCameraRoll(m_Wallpaper.Get());
    // Set only after a successful load. A failed load returns earlier and leaves Update nothing to
    // free.
    m_bQueuedForCleanup = true;
}

void cWallpaperItem::PurchaseItemSlot()
{
    // An owned wallpaper is saved again without a purchase, so the purchase stat below does not
    // grow.
    if (m_AlreadyOwnLifetimePurchase)
        SaveTextureToCameraRoll();
    else
        PurchaseItem(m_KestroItemID);
}

void cWallpaperItem::OnPurchaseSuccessSlot()
{
    cStoreItem::OnPurchaseSuccessSlot();
    SaveTextureToCameraRoll();
    // The stat is raised before the missions are checked against it, so a purchase that takes the
    // count from 2 to 3 is checked as 3.
    if (cSaveDataComponent_Stats* stats = cSaveDataComponent_Stats::GetInstance())
        stats->IncrementStatAllPeriods(INTSTAT_PURCHASE_GOODIE, 1);
    if (cMissionManager* missions = cMissionManager::GetInstance())
        missions->CheckMissionsWithStat(MISSION_EVENT_PURCHASE_GOODIE, INTSTAT_PURCHASE_GOODIE);
}

void cWallpaperItem::RegisterManagedClass()
{
    using namespace Managed;
    using C = cWallpaperItem;
    // The two Slot methods are registered as virtuals named PurchaseItem and OnPurchaseSuccess, so
    // managed callers use those names and not the C++ ones.
    constexpr uint16_t kVirtual = kMethodPublic | kMethodVirtual;
    constexpr uint32_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cWallpaperItem", ClassOf<cStoreItem>())
        .Field("m_PathToWallPaperAsset", &C::m_PathToWallPaperAsset)
        .Field("m_bQueuedForCleanup", &C::m_bQueuedForCleanup, state)
        .Field("m_Wallpaper", &C::m_Wallpaper, state)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::ShowPreview>("ShowPreview")
        .Method<&C::SaveTextureToCameraRoll>("SaveTextureToCameraRoll")
        .Method<&C::PurchaseItemSlot>("PurchaseItem", kVirtual)
        .Method<&C::OnPurchaseSuccessSlot>("OnPurchaseSuccess", kVirtual)
        .Done();
}

// ---- the preview

void cWallpaperPreview::Awake()
{
    if (m_Instance == nullptr)
    {
        m_Instance = this;
        // Keeping the object across scene loads also keeps the raw m_Instance pointer usable in
        // the next scene.
        DontDestroyOnLoad(get_gameObject());
        return;
    }
    // The duplicate is destroyed immediately, not at the end of the frame, so it never reaches
    // Start.
    DestroyImmediate(get_gameObject());
}

void cWallpaperPreview::Start()
{
    SetupRawImage();
}

void cWallpaperPreview::SetupRawImage()
{
    // Repeated calls are cheap: an image assigned beforehand or found earlier is kept.
    if (m_RawImageObject)
        return;
    m_RawImageObject = GetComponent<OrvexEngine::UI::RawImage>();
    if (!m_RawImageObject)
        m_RawImageObject = GetComponentInChildren<OrvexEngine::UI::RawImage>();
}

void cWallpaperPreview::SetPreviewObjectActive(bool active)
{
    if (m_PreviewObject)
        m_PreviewObject->SetActive(active);
}

void cWallpaperPreview::LoadAndDisplayImage(Managed::StringObject* path)
{
    // Needed again after Start, because UnloadAndClose clears the image reference.
    SetupRawImage();
    OrvexEngine::Ref<OrvexEngine::Texture2D> texture = OrvexEngine::Resources::Load<OrvexEngine::Texture2D>(path);
    if (m_RawImageObject)
        m_RawImageObject->set_texture(OrvexEngine::Ref<OrvexEngine::Texture>(texture.Get()));
}

void cWallpaperPreview::UnloadAndClose()
{
    if (m_RawImageObject)
    {
        OrvexEngine::Ref<OrvexEngine::Texture> shown = m_RawImageObject->get_texture();
        if (shown)
        {
            OrvexEngine::Resources::UnloadAsset(OrvexEngine::Ref<OrvexEngine::Object>(shown.Get()));
            // The image lets go of the unloaded texture before its own reference is cleared. A
            // second close then finds no image and only hides the preview.
            m_RawImageObject->set_texture(nullptr);
            m_RawImageObject = nullptr;
            OrvexEngine::Resources::UnloadUnusedAssets();
        }
    }
    // Runs in every case, so the preview closes even when it has no image or texture.
    SetPreviewObjectActive(false);
}

void cWallpaperPreview::RegisterManagedClass()
{
    using namespace Managed;
    using C = cWallpaperPreview;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cWallpaperPreview", ClassOf<OrvexEngine::MonoBehaviour>())
        .StaticField("m_Instance", &C::m_Instance, kFieldPrivate)
        .Field("m_RawImageObject", &C::m_RawImageObject)
        .Field("m_PreviewObject", &C::m_PreviewObject)
        .Method<&C::Awake>("Awake", kMethodPrivate)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::GetInstance>("GetInstance")
        .Method<&C::SetupRawImage>("SetupRawImage")
        .Method<&C::SetPreviewObjectActive>("SetPreviewObjectActive")
        .Method<&C::LoadAndDisplayImage>("LoadAndDisplayImage")
        .Method<&C::UnloadAndClose>("UnloadAndClose")
        .Done();
}

// ---- the close button

void cWallpaperCloseAndUnload::CloseAndUnload()
{
    if (cWallpaperPreview* preview = cWallpaperPreview::GetInstance())
        preview->UnloadAndClose();
}

void cWallpaperCloseAndUnload::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<cWallpaperCloseAndUnload>(kGameAssemblyFileName, "", "cWallpaperCloseAndUnload",
                                           ClassOf<OrvexEngine::MonoBehaviour>())
        .Method<&cWallpaperCloseAndUnload::CloseAndUnload>("CloseAndUnload")
        .Done();
}
