/*
 * Moves the player options to and from storage as one ordered sequence of fields, converting a few
 * stored values on the way, and derives small answers from single fields. Constructing a settings
 * object makes it the source of the engine-wide colour space, and its destruction withdraws it if
 * it still holds that role. The default cursor is applied from two places, after a load and after
 * class initialisation; both end in SetDefaultCursor, which fills one shared record. The static
 * initialiser at the end hands the class's functions to the class table, through which the field
 * renames are registered before data is read.
 */
#include "Runtime/PlayerAndLoading/PlayerSettings.h"

#include "Runtime/ObjectModel/EngineClassTable.h"
#include "Runtime/ObjectModel/ManagerContext.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/ObjectTransfer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/Math/ColorSpace.h"
#include "Runtime/PlayerAndLoading/Serialize/ContainerTransfers.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "Runtime/PlayerAndLoading/Serialize/ValueTypeTransfers.h"

#include <algorithm>
#include <atomic>
#include <cassert>

ORVEX_IMPLEMENT_OBJECT_CLASS(PlayerSettings)

template <> struct SerializeTraits<PlayerSettings::AspectRatios> : SerializeTraitsBase<PlayerSettings::AspectRatios>
{
    // Five flags of one byte each; the padding from the closing Align is not counted.
    static constexpr size_t kMinStreamSize = 5;
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const PlayerSettings::AspectRatios* = nullptr) { return "AspectRatios"; }
    template <class TransferFunction> static void Transfer(PlayerSettings::AspectRatios& data, TransferFunction& transfer)
    {
        // Held Others first, stored last: the order of the data, not of the record.
        transfer.Transfer(data.aspect4by3, "4:3");
        transfer.Transfer(data.aspect5by4, "5:4");
        transfer.Transfer(data.aspect16by10, "16:10");
        transfer.Transfer(data.aspect16by9, "16:9");
        transfer.Transfer(data.others, "Others");
        // The padding belongs inside this type, because PlayerSettings::Transfer goes straight on
        // to "bundleIdentifier" without an Align of its own.
        transfer.Align();
    }
};

namespace
{
constexpr int kPlayerSettingsVersion = 6;

// The settings that answer the engine-wide colour-space query: the latest one made. Loading threads
// ask, so the pointer is atomic; it changes only on the main thread.
std::atomic<const PlayerSettings*> s_ColorSpaceOwner{nullptr};
// Null until SetPlayerSettingsGfxDeviceQuery installs a function, and null counts as no device.
std::atomic<bool (*)()> s_GfxDeviceExists{nullptr};
// Owned here: SetDefaultCursor creates it and CleanupCursorState frees it. It is a plain pointer,
// unlike the two above, so it must stay on one thread.
CursorState* s_CursorState = nullptr;

int OwnerActiveColorSpace()
{
    // Loaded once, so the null test and the field read use the same pointer. Without an owner the
    // answer is gamma.
    const PlayerSettings* owner = s_ColorSpaceOwner.load(std::memory_order_acquire);
    return owner != nullptr ? owner->m_ActiveColorSpace : kGammaColorSpace;
}

bool GfxDeviceExistsNow()
{
    bool (*query)() = s_GfxDeviceExists.load(std::memory_order_acquire);
    return query != nullptr && query();
}
} // namespace

PlayerSettings::PlayerSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // The owner is stored before the source is installed, so the first query through it already
    // finds this object. The release store pairs with the acquire load in OwnerActiveColorSpace: a
    // thread that sees the pointer also sees the fields' initial values. A later instance simply
    // replaces an earlier one.
    s_ColorSpaceOwner.store(this, std::memory_order_release);
    SetActiveColorSpaceSource(&OwnerActiveColorSpace);
}

PlayerSettings::~PlayerSettings()
{
    // Objects destroyed without their destroy preparation (tests, failed loads) still leave.
    LeaveColorSpaceQuery();
}

void PlayerSettings::LeaveColorSpaceQuery()
{
    // compare_exchange_strong takes its expected value by reference and overwrites it on failure,
    // hence the local copy of this.
    const PlayerSettings* expected = this;
    // Only the current owner withdraws. If A is made and then B, destroying A changes nothing,
    // while destroying B clears the pointer and the source, and the role does not go back to A. A
    // second call, from the destructor after PrepareForDestroy, finds another value and does
    // nothing.
    if (s_ColorSpaceOwner.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
        SetActiveColorSpaceSource(nullptr);
}

void PlayerSettings::PrepareForDestroy()
{
    // Done before the base class starts its own preparation, so new colour-space queries no longer
    // reach this object by then.
    LeaveColorSpaceQuery();
    Super::PrepareForDestroy();
}

template <class TransferFunction> void PlayerSettings::Transfer(TransferFunction& transfer)
{
    // The base class's data comes first. From here on the order of the calls is the stored order,
    // so moving, adding or retyping a field shifts everything behind it for data that is read by
    // position.
    Super::Transfer(transfer);
    transfer.SetVersion(kPlayerSettingsVersion);

    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    // Pads after the one-byte flag so that the integer behind it starts on the stream's alignment
    // boundary. The same holds after the other runs of flags; dropping one of these calls would
    // misplace the fields that follow.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    // The conversions follow their field in every backend, so the object holds the converted value.
    transfer.Transfer(targetGlesGraphics, "targetGlesGraphics");
    if (targetGlesGraphics == 0)
        targetGlesGraphics = -1;
    transfer.Transfer(targetIOSGraphics, "targetIOSGraphics");
    if (targetIOSGraphics == 9000)
        targetIOSGraphics = 4;
    transfer.Transfer(targetResolution, "targetResolution");
    // The else matters for reading, not for the result: neither 0 nor 6 is converted again. The
    // same is true of -1 and 4 above, so repeated transfers leave a converted value alone.
    if (targetResolution == 2)
        targetResolution = 0;
    else if (targetResolution == 1)
        targetResolution = 6;
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot");
    transfer.Transfer(m_ShowOrvexSplashScreen, "m_ShowOrvexSplashScreen");
    transfer.Align();
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_MobileRenderingPath, "m_MobileRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Transfer(m_UseDX11, "m_UseDX11");
    transfer.Transfer(m_Stereoscopic3D, "m_Stereoscopic3D");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    // This stored name and the next differ from their members and contain spaces. Renaming a
    // member must leave the string as it is, or data matched by name loses the field.
    transfer.Transfer(overrideIPodMusic, "Override IPod Music");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(m_SettingsFlag47, "m_SettingsFlag47");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Align();
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Align();
    transfer.Transfer(ps3SplashScreen, "ps3SplashScreen");
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleIdentifier, "bundleIdentifier");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroEnableIndependentInputSource, "metroEnableIndependentInputSource");
    transfer.Transfer(metroEnableLowLatencyPresentationAPI, "metroEnableLowLatencyPresentationAPI");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Align();
}
ORVEX_IMPLEMENT_TRANSFER(PlayerSettings)

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Values outside the range move to the nearest bound: 7 becomes 3 and -1 becomes 0.
    m_RenderingPath = std::clamp(m_RenderingPath, 0, 3);
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

void PlayerSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // At the first load there is no device yet, so the cursor waits for PostInitializeClass. A
    // later load with a device applies it here.
    if ((mode == 1 || mode == 2) && GfxDeviceExistsNow())
        ApplyDefaultCursor();
}

void PlayerSettings::InitializeClass()
{
    // The arguments are the class, the old stored name and the current one. The last must match
    // the string used in Transfer exactly, not merely the member's name.
    RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterFieldRename("PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier");
    RegisterFieldRename("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterFieldRename("PlayerSettings", "enableHWStatistics", "submitAnalytics");
}

void PlayerSettings::PostInitializeClass()
{
    // The pointer form is used because the manager may be absent here; GetPlayerSettings would
    // assert.
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->ApplyDefaultCursor();
}

// Empty, but the class registration below takes its address.
void PlayerSettings::CleanupClass() {}

bool PlayerSettings::IsOrientationAllowed(int orientation) const
{
    // The index follows the numbering of defaultScreenOrientation. Codes from
    // GetScreenManagerOrientation are numbered differently (landscape right is 2 here and 4 there)
    // and must not be passed in.
    switch (orientation)
    {
    case 0:
        return allowedAutorotateToPortrait;
    case 1:
        return allowedAutorotateToPortraitUpsideDown;
    case 2:
        return allowedAutorotateToLandscapeRight;
    case 3:
        return allowedAutorotateToLandscapeLeft;
    default:
        ErrorString("orientation out of range");
        return false;
    }
}

int PlayerSettings::GetColorSpaceInUse() const
{
    // Linear needs a device that reads and writes sRGB.
    return DeviceSupportsSRGB() ? m_ActiveColorSpace : int(kGammaColorSpace);
}

int PlayerSettings::GetScreenManagerOrientation() const
{
    static const int kScreenManagerCodes[5] = {1, 2, 4, 3, 5};
    // CheckConsistency does not clamp this field, so the range is tested here before it indexes
    // the table. A stored 2 gives 4, a stored 7 gives -1.
    if (defaultScreenOrientation < 0 || defaultScreenOrientation > 4)
        return -1;
    return kScreenManagerCodes[defaultScreenOrientation];
}

bool PlayerSettings::AcceptsGraphicsAPI(int apiCode) const
{
    // The -1 test is needed on its own: the comparison alone would refuse every code from 0 up.
    return targetIOSGraphics == -1 || apiCode <= targetIOSGraphics;
}

int PlayerSettings::GetAudioSessionMode() const
{
    // Tested first, so recording wins when both switches are set.
    if (prepareIOSForRecording)
        return 4;
    return overrideIPodMusic ? 2 : 1;
}

void PlayerSettings::ApplyDefaultCursor() const
{
    const Object* texture = PPtrDereference(defaultCursor.GetInstanceID());
    // The class is checked by name because the texture type is not visible in this layer; derived
    // classes pass too. The null test has to come first, as the reference may be unset or its
    // object gone.
    if (texture == nullptr || !texture->IsDerivedFromClassID(ClassIDFromName("Texture2D")))
        return;
    // The record receives the instance ID rather than the pointer, so it does not depend on the
    // texture staying alive.
    SetDefaultCursor(texture->GetInstanceID(), cursorHotspot.x, cursorHotspot.y);
}

// An empty slot and a slot holding some other type both come out as null, so callers need a single
// test.
PlayerSettings* GetPlayerSettingsPtr()
{
    // In programs without this class's line, slot 0 may hold a placeholder of class ID 129.
    return dynamic_cast<PlayerSettings*>(ManagerPtrByIndex(kManagerIndexPlayerSettings));
}

PlayerSettings& GetPlayerSettings()
{
    PlayerSettings* manager = GetPlayerSettingsPtr();
    // With NDEBUG defined this check disappears, so callers must be sure the manager is loaded, or
    // use GetPlayerSettingsPtr.
    assert(manager != nullptr);
    return *manager;
}

void SetPlayerSettingsGfxDeviceQuery(bool (*deviceExists)())
{
    // Pairs with the acquire load in GfxDeviceExistsNow. The function is called again at later
    // loads, so it must remain callable; passing null removes it.
    s_GfxDeviceExists.store(deviceExists, std::memory_order_release);
}

void SetDefaultCursor(int32_t textureInstanceID, float hotspotX, float hotspotY)
{
    // Creation comes before the zero test, so GetCursorState returns a record even after a call
    // that sets no cursor.
    if (s_CursorState == nullptr)
        s_CursorState = ORVEX_NEW(CursorState, kMemDefault);
    if (textureInstanceID == 0)
        return;
    const CursorState::Entry entry{0, textureInstanceID, hotspotX, hotspotY};
    s_CursorState->defaultCursor = entry;
    // The current cursor is replaced along with the default, whatever it was before.
    s_CursorState->currentCursor = entry;
    // Set even when the new entry equals the old one.
    s_CursorState->changed = true;
}

const CursorState* GetCursorState()
{
    // The pointer is valid only until CleanupCursorState, so it should be fetched again rather
    // than kept.
    return s_CursorState;
}

void CleanupCursorState()
{
    if (s_CursorState != nullptr)
        ORVEX_DELETE(s_CursorState, kMemDefault);
    // Cleared so that a later SetDefaultCursor creates a fresh record and a second cleanup does
    // nothing.
    s_CursorState = nullptr;
}

namespace
{
// The object model cannot see this class: this module provides the class table's line 129.
const bool s_PlayerSettingsProvided = []
{
    // Runs during static initialisation, and only if this translation unit is linked into the
    // program.
    ProvideEngineClassRegistration(ClassRegistration{PlayerSettings::kClassID, &PlayerSettings::RegisterClass,
                                                     &PlayerSettings::InitializeClass,
                                                     &PlayerSettings::PostInitializeClass,
                                                     &PlayerSettings::CleanupClass});
    // The value itself carries nothing; it gives the constant an initialiser, which is what makes
    // the registration run.
    return true;
}();
} // namespace
