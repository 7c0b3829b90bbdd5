#pragma once
// The wallpapers: cWallpaperItem is the cell of one wallpaper good naming a texture of the
// resources; bought (or tapped again once owned) it saves the texture to the photo album through
// the app plugin and frees it on the next frame. cWallpaperPreview is the persistent full-screen
// preview (a raw image under a preview object), cWallpaperCloseAndUnload its close button, which
// also frees the previewed texture. Main thread.

#include "Game/StoreFront/StoreItem.h"

namespace OrvexEngine
{
struct Texture2D;
namespace UI
{
struct RawImage;
}
} // namespace OrvexEngine

struct cWallpaperItem : cStoreItem
{
    Managed::StringObject* m_PathToWallPaperAsset = nullptr;
    bool m_bQueuedForCleanup = false;                 // state
    OrvexEngine::Ref<OrvexEngine::Texture2D> m_Wallpaper; // state: loaded for saving

    cWallpaperItem();

    // Engine messages. Start also does the cell's own start; it hides the preview.
    void Start();
    // Frees the texture a save loaded (one frame after the save).
    void Update();

    // The preview button's action: the preview with this cell's texture; the button sound always.
    void ShowPreview();
    // Loads the texture and hands it to the app plugin; nothing when no texture loads.
    void SaveTextureToCameraRoll();

    static void RegisterManagedClass();

protected:
    void PurchaseItemSlot();
    void OnPurchaseSuccessSlot();
};

struct cWallpaperPreview : OrvexEngine::MonoBehaviour
{
    static inline cWallpaperPreview* m_Instance = nullptr;
    static cWallpaperPreview* GetInstance() { return m_Instance; }

    OrvexEngine::Ref<OrvexEngine::UI::RawImage> m_RawImageObject;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_PreviewObject;

    // The first preview is the instance and survives scene loads; a later one goes at once.
    void Awake();
    void Start();

    // The raw image of this object, else the first of its (active) children, when none is set.
    void SetupRawImage();
    void SetPreviewObjectActive(bool active);
    // A path that loads nothing shows an empty image.
    void LoadAndDisplayImage(Managed::StringObject* path);
    // Frees the shown texture (once: the raw image is forgotten) and hides the preview.
    void UnloadAndClose();

    static void RegisterManagedClass();
};

struct cWallpaperCloseAndUnload : OrvexEngine::MonoBehaviour
{
    // The close button's action.
    void CloseAndUnload();

    static void RegisterManagedClass();
};
