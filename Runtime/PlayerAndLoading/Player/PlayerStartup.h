#pragma once
// The engine's side of the shell contract: start-up in three stages (pre-initialisation, start
// without graphics, start of graphics), the first scene, pause, focus, quit and the final
// clean-up. Strict order: PlayerPreInitialize, PlayerInitEngineNoGraphics, (the shell creates the
// graphics device) PlayerInitEngineGraphics, PlayerLoadFirstScene, then frames (PlayerLoop.h).
// Start-up failures are printed on the console and answered with false; the shell ends the
// process. Main thread only.

#include <string>

// Pause states.
enum PlayerPauseState : int
{
    kPlayerRunning = 0,
    kPlayerPaused = 2,
};

// Once per process (until PlayerCleanup): records the main thread, the main thread's allocators,
// the file-system registry, the static initialisers.
void PlayerPreInitialize();
bool IsPlayerPreInitialized();
// Finds "mainData" in the data folder, creates the persistent manager, maps the built-in resources,
// starts the engine and loads the six early global managers.
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
// Maps "library/orvex default resources" to <application folder>/Data/orvex default resources and
// the lower-case "resources/orvex_builtin_extra" to "Resources/orvex_builtin_extra".
void PlayerLoadDefaultResources(const std::string& applicationFolder);
// The engine version banner and graphics start, the GPU check, the hardware survey and the rest of
// the global managers.
bool PlayerInitEngineGraphics();
// Loads level 0 ("mainData" with "sharedassets0.assets") synchronously, then runs the scripts'
// run-on-load methods.
void PlayerLoadFirstScene();

// 0 running, 2 paused. Ignored before the build settings exist and when unchanged.
void PlayerSetPauseState(int state);
int GetPlayerPause();
// Sends "OnApplicationFocus" to every game object when the build is newer than "2.6.1f3".
void PlayerApplyFocus(bool focused);

// Sets the quit request and sends "OnApplicationQuit"; false when a script cleared the request
// and the quit is not forced. Otherwise stops audio, networking and the preload thread.
bool PlayerSendQuitMessage(bool forced);
// Pauses and asks the scripts (PlayerSendQuitMessage); when they agree, runs the quit callbacks
// and shuts the engine down. False (and running again) when quitting was refused.
bool PlayerBeginQuit(bool forced);
// Once after PlayerPreInitialize: static clean-ups, the file-system registry, the allocators.
void PlayerCleanup();

// The engine services start-up and quit run, in their places. The defaults are the engine's own
// (InitializeEngineNoGraphics, PreloadEarlyGlobalManagers, PlayerInitEngineVersionLog,
// PlayerLoadGlobalManagers, PlayerShutdownEngine with the cursor clean-up, CleanupScriptingRuntime,
// DestroyPersistentManager); tests replace them to drive the failure paths and to quit without
// tearing the process's engine down.
struct PlayerLifecycleSteps
{
    bool (*initializeEngine)();
    void (*preloadEarlyGlobalManagers)(const std::string& path, std::string& error);
    bool (*initializeEngineGraphics)();
    void (*loadGlobalManagers)(const std::string& path, std::string& error);
    void (*shutdownEngine)();
    void (*shutdownScriptingRuntime)();
    // Destroys the persistent manager, then stops the asynchronous read manager.
    void (*destroyPersistentManager)();
};
PlayerLifecycleSteps& GetPlayerLifecycleSteps();
// Puts the default steps back.
void ResetPlayerLifecycleSteps();

// Tests: forgets the pause state and the focus-message switch (not the pre-initialised flag).
void ResetPlayerStateForTests();
