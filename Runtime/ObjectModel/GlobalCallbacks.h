#pragma once
// The engine events that modules hook into without the core knowing them: 18 lists of 22 slots,
// zero at process start. The step that invokes a list fixes what it means; lists 1, 13 and 14
// take registrations but no step invokes them, lists 6, 9, 10 and 12 are unused.

#include "Runtime/ObjectModel/CallbackArray.h"

class AfterLoadQueue;
class Camera;
struct SceneCullingParameters;
struct CullResults;

struct GlobalCallbacks
{
    // 0: a loaded scene has been integrated into the running scene.
    CallbackArray<> didIntegrateLoadedScene;
    // 1: the animation module's hook; never invoked.
    CallbackArray<> animationModuleHook;
    // 2: during a scene load, once the previous scene's objects and level managers are destroyed.
    CallbackArray<> didUnloadScene;
    // 3: end of a scene load, after the managers were collected (scene path, batch, mode).
    CallbackArray<const char*, AfterLoadQueue&, int> didCollectSceneManagers;
    // 4: right after list 3, once the persistent manager has taken its next step on the batch.
    CallbackArray<const char*, AfterLoadQueue&, int> didProcessSceneBatch;
    // 5: end of a scene load, the first of its closing steps.
    CallbackArray<> willFinishSceneLoad;
    CallbackArray<> unused6;
    // 7: engine start without graphics, after the player data is read.
    CallbackArray<> didReadPlayerData;
    // 8: end of engine start with graphics.
    CallbackArray<> didInitializeGraphics;
    CallbackArray<> unused9;
    CallbackArray<> unused10;
    // 11: the player begins to quit and the quit is accepted.
    CallbackArray<> playerQuit;
    CallbackArray<> unused12;
    // 13 and 14: the global-illumination runtime's and the sound manager's hooks; never invoked.
    CallbackArray<> illuminationHook;
    CallbackArray<> illuminationAndAudioHook;
    // 15: while a camera renders.
    CallbackArray<Camera&> cameraRender;
    // 16: before a camera renders.
    CallbackArray<Camera&> beforeCameraRender;
    // 17: after each culling pass, once the scene culling jobs are done (culling parameters with
    // the node sources, and the results with the visible lists).
    CallbackArray<SceneCullingParameters&, CullResults&> afterCulling;

    // The process-wide lists.
    static GlobalCallbacks& Get();
};

static_assert(sizeof(GlobalCallbacks) == 18 * 22 * sizeof(void (*)()));
