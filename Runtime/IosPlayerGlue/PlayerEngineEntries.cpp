/*
 * Binds the function table through which the shell reaches the engine. RealPlayerEngineEntries
 * fills it with engine functions where the signatures match, and with the small Real... adapters
 * where a manager may be absent, a type has to be converted or a value has to be added.
 * GetPlayerEngineEntries hands out the one table in use, and SetPlayerEngineEntries replaces it as
 * a whole. The adapters hold no state of their own apart from the settings record that
 * RealPlayerSettings refills.
 */
#include "Runtime/IosPlayerGlue/PlayerEngineEntries.h"

#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Runtime/CameraRendering/RenderManager.h"
#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/GraphicsResources/Renderers/QualitySettings.h"
#include "Runtime/IosPlayerGlue/AccelerationQueue.h"
#include "Runtime/IosPlayerGlue/MotionSensors.h"
#include "Runtime/IosPlayerGlue/TouchInput.h"
#include "Runtime/IosPlayerGlue/PlayerPrefs.h"
#include "Runtime/ObjectModel/EngineMessages.h"
#include "Runtime/ObjectModel/GameObjectQueries.h"
#include "Runtime/PlatformServices/Math/Rect.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "Runtime/PlayerAndLoading/Player/PlayerLoop.h"
#include "Runtime/PlayerAndLoading/Player/PlayerStartup.h"
#include "Runtime/PlayerAndLoading/Player/ScreenshotWriter.h"
#include "Runtime/PlayerAndLoading/PlayerSettings.h"

namespace
{
// Filled during static initialization, which is possible because the call merely stores function
// addresses and runs none of them.
PlayerEngineEntries g_Entries = RealPlayerEngineEntries();

// Without an input manager no quit is reported, so a frame that runs before it exists cannot end
// the player.
bool RealGetQuitRequested()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetQuitRequested();
}

void RealSetQuitRequested(bool quit)
{
    // A request made while there is no input manager is dropped, not kept for later.
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(quit);
}

void RealSendApplicationPause(bool paused)
{
    // Every active game object hears it, with the boolean parameter type and the state.
    MessageData data;
    // The type tells the receiver how to read the data field; the boolean travels in it as 1 or 0.
    data.type = kMessageParameterBool;
    data.data = paused ? 1 : 0;
    SendMessageToAllGameObjects(kApplicationPause, data);
}

// The shell writes the stored preferences out when it pauses.
void RealPrefsSync()
{
    PlayerPrefs::Sync();
}

// The shell reads the settings before the global managers exist (its launch reads the auto-rotation
// flags after the early managers, the rendering API choice may come earlier): without them it sees
// the defaults.
const PlayerSettingsRecord& RealPlayerSettings()
{
    // One record shared by all callers: the returned reference stays valid, but the next call
    // rewrites what it refers to. Copy a field that must survive another call.
    static PlayerSettingsRecord s_Record;
    // Resets to the defaults before each fill, so values from an earlier call do not linger once
    // the settings are gone.
    s_Record = PlayerSettingsRecord();
    if (const PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        s_Record.defaultScreenOrientation = settings->defaultScreenOrientation;
        // Copied as stored, 9000 included; PlayerAcceptsRenderingAPI does the translation to 4.
        s_Record.targetIOSGraphics = settings->targetIOSGraphics;
        s_Record.targetResolution = settings->targetResolution;
        s_Record.accelerometerFrequency = settings->accelerometerFrequency;
        s_Record.m_ActiveColorSpace = settings->m_ActiveColorSpace;
        s_Record.iosAppInBackgroundBehavior = settings->iosAppInBackgroundBehavior;
        s_Record.useOSAutorotation = settings->useOSAutorotation;
        s_Record.disableDepthAndStencilBuffers = settings->disableDepthAndStencilBuffers;
        // The order is part of the contract: PlayerInitNoGraphics maps these four indexes to
        // orientation codes through a table of its own, so both must change together.
        s_Record.allowedAutorotate[0] = settings->allowedAutorotateToPortrait ? 1 : 0;
        s_Record.allowedAutorotate[1] = settings->allowedAutorotateToPortraitUpsideDown ? 1 : 0;
        s_Record.allowedAutorotate[2] = settings->allowedAutorotateToLandscapeRight ? 1 : 0;
        s_Record.allowedAutorotate[3] = settings->allowedAutorotateToLandscapeLeft ? 1 : 0;
    }
    return s_Record;
}

// The current quality level's samples; the shell's default without quality settings.
int RealAntiAliasing(int defaultValue)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The default is handed back as given; PlayerGetAntiAliasing limits the result afterwards.
    return quality != nullptr ? quality->GetCurrent().antiAliasing : defaultValue;
}

// The threaded device waits for its worker; the Metal device's finish does nothing.
void RealOrientationChanging()
{
    // The shell may announce an orientation change before graphics start-up has made a device, and
    // then there is no work to finish.
    if (GfxDeviceExists())
        GetGfxDevice().FinishRendering();
}

void RealQueueScreenshot(const std::string& fileName, int factor)
{
    QueueScreenshot(fileName, factor);
}

void RealSetWindowRect(int x, int y, int width, int height)
{
    GetRenderManager().SetWindowRect(
        Rectf{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)});
}
void RealTouchSlotUpdate(const void* touches, const void* event)
{
    // A null touch set means there is nothing to apply, and it must not reach the cast and
    // dereference below.
    if (touches == nullptr)
        return;
    // The table passes untyped pointers so that its header needs no UIKit types. The cast is
    // unchecked: the caller must have passed exactly a UIKit::TouchSet, and for the event a
    // UIKit::Event.
    const auto& changed = *static_cast<const UIKit::TouchSet*>(touches);
    // Without an event the changed touches are all the platform reports.
    const UIKit::TouchSet& all = event != nullptr ? static_cast<const UIKit::Event*>(event)->AllTouches() : changed;
    TouchSlotUpdate(changed, all);
}

void RealSetViewTouchProcessing(const void* view, int policy)
{
    // The pointer must have been a UIKit::View pointer when it became untyped, since the cast back
    // adjusts nothing.
    SetViewTouchProcessing(static_cast<const UIKit::View*>(view), policy);
}

void RealResetViewTouchProcessing(const void* view)
{
    ResetViewTouchProcessing(static_cast<const UIKit::View*>(view));
}

void RealSetTouchMainView(void* view)
{
    SetTouchMainView(static_cast<UIKit::View*>(view));
}

void RealQueueAccelerationSample(float x, float y, float z, double timestamp)
{
    // Adds the input frame current at the time of the call, which the shell's own signature does
    // not carry.
    QueueAccelerationSampleInFrame(x, y, z, timestamp, GetInputFrame());
}
} // namespace

const PlayerEngineEntries& GetPlayerEngineEntries()
{
    // Gives a reference to the live table, so a caller that keeps it also sees a table installed
    // later.
    return g_Entries;
}

void SetPlayerEngineEntries(const PlayerEngineEntries& entries)
{
    // Replaces every entry, not just those the caller set. PlayerInterface.cpp calls the entries
    // without a null check, so a test should start from a full table and override parts of it.
    g_Entries = entries;
}

PlayerEngineEntries RealPlayerEngineEntries()
{
    // The entries begin as null. One added to the struct has to be assigned here too, or its first
    // call goes through a null pointer.
    PlayerEngineEntries entries;
    entries.preInitialize = &PlayerPreInitialize;
    entries.initEngineNoGraphics = &PlayerInitEngineNoGraphics;
    entries.initEngineGraphics = &PlayerInitEngineGraphics;
    entries.loadFirstScene = &PlayerLoadFirstScene;
    entries.beginQuit = &PlayerBeginQuit;
    entries.cleanup = &PlayerCleanup;
    entries.playerLoop = &PlayerLoop;
    entries.getQuitRequested = &RealGetQuitRequested;
    entries.setQuitRequested = &RealSetQuitRequested;
    entries.setPauseState = &PlayerSetPauseState;
    entries.getPlayerPause = &GetPlayerPause;
    entries.applyFocus = &PlayerApplyFocus;
    entries.sendApplicationPause = &RealSendApplicationPause;
    entries.prefsSync = &RealPrefsSync;
    entries.playerSettings = &RealPlayerSettings;
    entries.antiAliasing = &RealAntiAliasing;
    entries.getTargetFrameRate = &GetTargetFrameRate;
    entries.orientationChanging = &RealOrientationChanging;
    entries.queueScreenshot = &RealQueueScreenshot;
    entries.isScreenshotPending = &IsScreenshotPending;
    entries.performPendingScreenshot = &PerformPendingScreenshot;
    entries.setWindowRect = &RealSetWindowRect;
    entries.touchSlotUpdate = &RealTouchSlotUpdate;
    entries.setViewTouchProcessing = &RealSetViewTouchProcessing;
    entries.resetViewTouchProcessing = &RealResetViewTouchProcessing;
    entries.setTouchMainView = &RealSetTouchMainView;
    entries.startMotionUpdates = &MotionSensors::StartMotionUpdates;
    entries.initTouchInput = &InitTouchInput;
    entries.pollMotionSensors = &MotionSensors::PollMotionSensors;
    entries.updateTouchPhases = &UpdateTouchPhases;
    entries.queueAccelerationSample = &RealQueueAccelerationSample;
    return entries;
}
