#pragma once
// What the engine needs of the shell, which sits above it: the glue installs these at start-up.
// An empty entry is skipped (tests and tools run without a shell).

#include <string>

struct PlayerShellHooks
{
    // The target frame rate changed: the shell re-reads GetTargetFrameRate and sets its
    // display-link interval.
    void (*targetFrameRateChanged)() = nullptr;
    // Once per frame: the shell's pending script notifications (displays updated, ad banner and
    // interstitial events).
    void (*deliverPendingScriptNotifications)() = nullptr;
    // The application's documents folder (the persistent data path); empty when unknown.
    std::string (*documentsFolder)() = nullptr;
    // At quit: shuts down the shell's engine-side input layer.
    void (*shutdownInput)() = nullptr;
    // At level integration and at quit: hides the on-screen keyboard.
    void (*hideTouchScreenKeyboard)() = nullptr;
    // Once per frame: the queued native-plugin messages to their game objects.
    void (*deliverNativeMessages)() = nullptr;
    // At the end of each frame: at most one queued Game Center result to the scripts.
    void (*gameCenterProcessQueue)() = nullptr;
    // Once, at graphics start-up: the hardware survey report.
    void (*hardwareStatsReport)() = nullptr;
    // At the end of the quit: the web request the player still holds.
    void (*releaseHeldWWW)() = nullptr;
};

PlayerShellHooks& GetPlayerShellHooks();
// Copies the hooks in; null clears them.
void SetPlayerShellHooks(const PlayerShellHooks* hooks);
// The documents folder through the hook; empty without one.
std::string GetPlayerDocumentsFolder();
