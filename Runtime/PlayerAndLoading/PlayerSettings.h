#pragma once
// PlayerSettings: the global manager (slot 0) with the project's player options: identity, screen
// and orientation defaults, rendering choices, the default cursor, the audio-session switches and
// the hardware-survey switch, plus many options of other platforms that this player keeps as read
// and writes back unchanged. Loaded with the global managers before the graphics device exists;
// the shell, the screen manager, the cameras, the audio system and the hardware survey read single
// fields. Main thread only, except the colour-space answer, which loading threads may ask.

#include "Runtime/ObjectModel/GameManager.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <cstdint>
#include <string>

// Reference tag for "PPtr<Texture2D>": the texture class lives in a higher layer.
struct PlayerSettingsTextureRef
{
    static const char* GetClassStringStatic() { return "Texture2D"; }
};

class PlayerSettings : public GlobalGameManager
{
    ORVEX_OBJECT_CLASS(PlayerSettings, GlobalGameManager, 129, false)
public:
    // Held Others first; stored as "4:3", "5:4", "16:10", "16:9", "Others".
    struct AspectRatios
    {
        bool others = true;
        bool aspect4by3 = true;
        bool aspect5by4 = true;
        bool aspect16by10 = true;
        bool aspect16by9 = true;
    };

    PlayerSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PlayerSettings() override;

    // Leaves the colour-space query before the object goes.
    void PrepareForDestroy() override;
    // Modes 1 and 2 apply the default cursor when a graphics device exists.
    void AfterLoad(int mode) override;
    // Clamps "m_RenderingPath" to 0..3 and "m_ActiveColorSpace" to 0..1.
    void CheckConsistency() override;
    ORVEX_DECLARE_TRANSFER

    // Registers the field renames (before any data is read).
    static void InitializeClass();
    // Applies the default cursor once graphics exist.
    static void PostInitializeClass();
    static void CleanupClass();

    // Index 0..3: the autorotation switch of portrait, portrait upside down, landscape right,
    // landscape left. Any other index logs "orientation out of range" and answers false.
    bool IsOrientationAllowed(int orientation) const;
    // "m_ActiveColorSpace" when the device reads and writes sRGB, else 0 (gamma).
    int GetColorSpaceInUse() const;
    int GetMobileRenderingPath() const { return m_MobileRenderingPath; }
    // The download cache's key suffix (nothing sets it: always empty).
    const std::string& GetCacheKeySuffix() const { return m_CacheKeySuffix; }

    // What the consumers derive from single fields, kept beside the fields:
    // the screen manager's orientation code for "defaultScreenOrientation" (4 -> 5 automatic
    // rotation; 0, 1, 2, 3 -> 1, 2, 4, 3); -1 for a value outside 0..4.
    int GetScreenManagerOrientation() const;
    // Whether the shell may select the rendering-API code: "targetIOSGraphics" -1 accepts every
    // code, else codes up to it (3 refuses 4 and takes 3).
    bool AcceptsGraphicsAPI(int apiCode) const;
    // The audio session mode: 4 with "Prepare IOS For Recording", else 2 with "Override IPod
    // Music", else 1.
    int GetAudioSessionMode() const;

    // Resolves "defaultCursor"; a live texture becomes the default and current cursor with
    // "cursorHotspot". A null or missing texture leaves the cursor state as it is.
    void ApplyDefaultCursor() const;

    // The serialized fields, in transfer order (plain field reads by their consumers).
    bool AndroidProfiler = false;
    int defaultScreenOrientation = 4; // 0..3 portrait, upside down, landscape right, left; 4 auto
    int targetDevice = 2;
    int targetGlesGraphics = -1;      // a stored 0 reads as -1
    int targetIOSGraphics = -1;       // -1 accepts every API; a stored 9000 reads as 4
    int targetResolution = 0;         // a stored 2 reads as 0, 1 as 6
    int accelerometerFrequency = 60;
    std::string companyName;
    std::string productName;
    std::string cloudProjectId;
    PPtr<PlayerSettingsTextureRef> defaultCursor;
    Vector2f cursorHotspot{0.0f, 0.0f};
    bool m_ShowOrvexSplashScreen = false; // the start-up splash is drawn only when set
    int defaultScreenWidth = 1024;
    int defaultScreenHeight = 768;
    int defaultScreenWidthWeb = 960;
    int defaultScreenHeightWeb = 600;
    int m_RenderingPath = 1;
    int m_MobileRenderingPath = 1;
    int m_ActiveColorSpace = 0; // 0 gamma, 1 linear
    bool m_MTRendering = true;
    bool m_MobileMTRendering = false;
    bool m_UseDX11 = true;
    bool m_Stereoscopic3D = false;
    int iosShowActivityIndicatorOnLoading = -1;
    int androidShowActivityIndicatorOnLoading = -1;
    int iosAppInBackgroundBehavior = 0;
    int displayResolutionDialog = 1;
    bool allowedAutorotateToPortrait = true;
    bool allowedAutorotateToPortraitUpsideDown = true;
    bool allowedAutorotateToLandscapeRight = true;
    bool allowedAutorotateToLandscapeLeft = true;
    bool useOSAutorotation = true;
    bool use32BitDisplayBuffer = true;
    bool disableDepthAndStencilBuffers = false;
    bool defaultIsFullScreen = true;
    bool defaultIsNativeResolution = true;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool overrideIPodMusic = false;      // "Override IPod Music"
    bool prepareIOSForRecording = false; // "Prepare IOS For Recording"
    bool submitAnalytics = true;
    bool usePlayerLog = true;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool m_SettingsFlag47 = false; // unnamed in the data: kept as read
    bool gpuSkinning = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    int macFullscreenMode = 2;
    int d3d9FullscreenMode = 1;
    int d3d11FullscreenMode = 1;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    int xboxOneResolution = 0;
    PPtr<PlayerSettingsTextureRef> ps3SplashScreen;
    int videoMemoryForVertexBuffers = 0;
    int psp2PowerMode = 0;
    bool psp2AcquireBGM = true;
    AspectRatios m_SupportedAspectRatios;
    std::string bundleIdentifier = "com.Company.ProductName";
    std::string bundleVersion = "1.0";
    dynamic_array<PPtr<Object>> preloadedAssets{kMemDynamicArray};
    bool metroEnableIndependentInputSource = false;
    bool metroEnableLowLatencyPresentationAPI = false;
    bool xboxOneDisableKinectGpuReservation = false;

private:
    void LeaveColorSpaceQuery();

    // Run-time only, empty from construction on.
    std::string m_RuntimeTexts[3];
    std::string m_CacheKeySuffix;
};

// The manager (global manager 0); asserts that it exists.
PlayerSettings& GetPlayerSettings();
// The same, or null before the global managers are loaded.
PlayerSettings* GetPlayerSettingsPtr();

// The engine's cursor state: one process-wide record, created by the first SetDefaultCursor.
struct CursorState
{
    struct Entry
    {
        uint32_t reserved = 0;
        int32_t textureInstanceID = 0;
        float hotspotX = 0.0f;
        float hotspotY = 0.0f;
    };
    Entry defaultCursor;
    Entry currentCursor;
    bool changed = false;
};

// With a texture (instance ID not 0): both entries become {0, ID, x, y} and the changed flag is
// set. With 0: nothing changes (the record is still created).
void SetDefaultCursor(int32_t textureInstanceID, float hotspotX, float hotspotY);
// The record, or null before the first SetDefaultCursor.
const CursorState* GetCursorState();
// Frees the record (engine shutdown).
void CleanupCursorState();

// Whether a graphics device exists, for AfterLoad's cursor step: the graphics layer sits above this
// one, so the start-up code installs the query (GfxDeviceExists). Without one no device counts.
void SetPlayerSettingsGfxDeviceQuery(bool (*deviceExists)());
