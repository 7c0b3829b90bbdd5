#pragma once
// The player's call sites into subsystems above or beside it. Two kinds:
// - PlayerLoopNeighbours: per-frame and start-up operations of subsystems above the loop's target
//   (shaders, the renderer scene, skinning, the GUI event manager, web streams, networking). The
//   player's start-up and the GUI's player hooks fill them; the player skips an empty one.
// - NeighbourStandIn::...: the player's call points into services that sit above it (the glue's
//   message queue, platform events, Game Center, survey, web requests, keyboard) or beside it
//   (the input event queue, the preferences store). Those above are reached through the shell
//   hooks the glue installs (PlayerShellHooks.h); without one a call does nothing. Each records its
//   name for the loop's tests.

#include <string>

class Object;

struct PlayerLoopNeighbours
{
    // Shaders and materials.
    // Empty text when the GPU is supported, else the reason.
    void (*isGPUSupported)(std::string& reason) = nullptr;
    void (*setBuiltinTimeShaderParams)(float time) = nullptr;
    void (*shaderEndOfFrame)() = nullptr;
    // Graphics resources: the temporary render-texture pool's collection (age limit in frames).
    void (*collectTemporaryRenderTextures)(int maxAgeFrames) = nullptr;
    // Scene lighting: the renderer scene's start-of-frame visibility bookkeeping, and the drop of
    // the frame's intermediate (script-drawn) renderers.
    void (*rendererSceneBeginFrame)() = nullptr;
    void (*rendererSceneRemoveIntermediateRenderers)() = nullptr;
    // Meshes and renderers: the skinned-mesh pass (SkinnedMeshRenderer::UpdateAllSkinnedMeshes).
    void (*updateAllSkinnedMeshes)(int mode, int flags) = nullptr;
    // Graphics device: the operation after the immediate-mode GUI's repaint.
    void (*deviceAfterGUI)() = nullptr;
    // Graphics resources: the watermark and splash over the finished frame.
    void (*drawScreenOverlays)() = nullptr;
    // Scripting API services: the immediate-mode GUI event manager.
    void (*guiProcessEvents)() = nullptr;
    bool (*guiMouseUsed)() = nullptr;
    void (*guiSendRepaint)() = nullptr;
    void (*setDefaultFontToBuiltin)() = nullptr;
    // Web streams: the main-thread progress step of every downloading stream.
    void (*updateAllWebStreams)() = nullptr;
    // Legacy networking: global managers 13 and 14 (each called with the manager when present).
    void (*networkUpdate)(Object& manager) = nullptr;
    void (*networkShutdown)(Object& manager) = nullptr;
};

PlayerLoopNeighbours& GetPlayerLoopNeighbours();

namespace NeighbourStandIn
{
// InputEventQueue::Clear: drops the frame's native input events.
void InputEventQueueClear();
// NativeMessageQueue::Deliver: the queued native-plugin messages.
void NativeMessageQueueDeliver();
// DeliverPlatformEvents: the shell's pending script notifications.
void DeliverPlatformEvents();
// The Game Center bridge's queue, the hardware survey, the web request the player holds.
void GameCenterProcessQueue();
void HardwareStatsReport();
void ReleaseHeldWWW();
// PlayerPrefs::Sync: writes the installed preferences store at once.
void PlayerPrefsSync();
// ShutdownTouchInput (the shell's input layer shuts down through its own hook right after) and
// HideTouchScreenKeyboard.
void ShutdownTouchInput();
void HideTouchScreenKeyboard();

// Tests: each stand-in call appends its name here when a log is set (null stops it).
void SetStandInCallLog(void (*log)(const char* name));
} // namespace NeighbourStandIn
