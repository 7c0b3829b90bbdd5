#pragma once
// The engine side of the scripting API's application, time, random, debug, input, preference,
// notification, device and display calls. Each Register* function adds its class's names to the
// internal-call table (the player's registration list names them); the natives are declared here
// so that tests and benchmarks can call them directly and compare them with the registry.
//
// Conventions: strings arrive as managed strings (null taken as empty unless said), Booleans as
// bool, value-type results go through a result pointer given as the first argument.

#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "Runtime/PlatformServices/Math/Vector2.h"
#include "Runtime/PlatformServices/Math/Vector3.h"

#include <cstdint>
#include <string>

struct ScriptTouch;

void RegisterApplicationInternalCalls();
void RegisterTimeInternalCalls();
void RegisterRandomInternalCalls();
void RegisterDebugInternalCalls();
void RegisterInputInternalCalls();
// PlayerPrefs, iOS.Device, iOS.LocalNotification and iOS.NotificationServices.
void RegisterDeviceServicesInternalCalls();
void RegisterDisplayInternalCalls();
void RegisterSystemInfoInternalCalls();

// Application.
void Application_Quit();
ScriptingObjectPtr Application_LoadLevelAsync(ScriptingStringPtr levelName, int32_t index, bool additive,
                                              bool mustCompleteNextFrame);
bool Application_get_isPlaying();
bool Application_get_isEditor();
bool Application_get_isWebPlayer();
int32_t Application_get_platform();
void Application_CaptureScreenshot(ScriptingStringPtr fileName, int32_t superSize);
ScriptingStringPtr Application_get_dataPath();
ScriptingStringPtr Application_get_persistentDataPath();
void Application_Internal_ExternalCall(ScriptingStringPtr script);
void Application_OpenURL(ScriptingStringPtr url);
int32_t Application_get_targetFrameRate();
void Application_set_targetFrameRate(int32_t rate);
void Application_SetLogCallbackDefined(bool defined, bool threaded);
int32_t Application_get_internetReachability();

// The script log bridge that SetLogCallbackDefined installs as the central log's callback.
void ScriptLogBridge(const std::string& message, const std::string& stackTrace, int logType);
// Tests: receives what the bridge would hand Application.CallLogCallback, on the thread that would
// run it (attached as the bridge attaches it); null restores the script method.
using ScriptLogTarget = void (*)(const std::string& message, const std::string& stackTrace, int logType,
                                 bool isMainThread);
void SetScriptLogTargetForTesting(ScriptLogTarget target);

// Time.
float Time_get_deltaTime();
float Time_get_fixedDeltaTime();
float Time_get_timeScale();
void Time_set_timeScale(float scale);
float Time_get_unscaledTime();
float Time_get_unscaledDeltaTime();
float Time_get_timeSinceLevelLoad();
float Time_get_realtimeSinceStartup();

// Random (the engine's one generator state).
float Random_get_value();
float Random_Range(float min, float max);
int32_t Random_RandomRangeInt(int32_t min, int32_t max);
void Random_get_insideUnitSphere(Vector3f* result);

// Debug.
void Debug_INTERNAL_CALL_DrawLine(Vector3f* start, Vector3f* end, void* color, float duration, bool depthTest);
void Debug_Internal_Log(int32_t level, ScriptingStringPtr message, ScriptingObjectPtr context);
void Debug_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context);
bool Debug_get_isDebugBuild();

// Input.
int32_t Input_get_touchCount();
void Input_GetTouch(ScriptTouch* result, int32_t index);
bool Input_GetKeyDownInt(int32_t key);
bool Input_GetMouseButton(int32_t button);
bool Input_GetMouseButtonDown(int32_t button);
bool Input_GetMouseButtonUp(int32_t button);
void Input_get_mousePosition(Vector3f* result);
void Input_get_mouseScrollDelta(Vector2f* result);
float Input_GetAxisRaw(ScriptingStringPtr axisName);
bool Input_GetButtonDown(ScriptingStringPtr buttonName);
void Input_set_multiTouchEnabled(bool enabled);
void Input_set_imeCompositionMode(int32_t mode);
ScriptingStringPtr Input_get_compositionString();
void Input_INTERNAL_set_compositionCursorPos(Vector2f* position);

// iOS.Device.
int32_t Device_get_generation();

// Display. The managed RenderBuffer: an instance ID, then the buffer pointer (pointer-sized).
struct ScriptRenderBuffer
{
    int32_t m_RenderTextureInstanceID;
    void* m_BufferPtr;
};
void Display_GetSystemExtImpl(void* display, int32_t* width, int32_t* height);
void Display_GetRenderingExtImpl(void* display, int32_t* width, int32_t* height);
void Display_GetRenderingBuffersImpl(void* display, ScriptRenderBuffer* color, ScriptRenderBuffer* depth);
void Display_SetRenderingResolutionImpl(void* display, int32_t width, int32_t height);
int32_t Display_ActivateDisplayImpl(void* display, int32_t width, int32_t height, int32_t refreshRate);
int32_t Display_SetParamsImpl(void* display, int32_t width, int32_t height, int32_t x, int32_t y);
int32_t Display_RelativeMouseAtImpl(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY);
