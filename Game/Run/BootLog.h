#pragma once
// cBootLog: the first scene's boot probe. It logs each lifecycle message the engine sends it once,
// as "<label>: <message>" ("Boot: Awake", "Boot: OnEnable", "Boot: Start", "Boot: Update 1",
// "Boot: OnApplicationQuit", "Boot: OnDisable", "Boot: OnDestroy"), so a run's log shows the boot
// went through the engine's whole path. At Start it also logs its own text form ("Boot: Main Camera
// (cBootLog)"), which reaches the engine through the scripting API's binding, and starts a
// coroutine that, one frame later, logs where its object stands ("Boot: Main Camera at (0.0, 2.0,
// -6.0)"). Then it reads the text asset at "Boot/Greeting" from the resources ("Boot: Hello from the
// resources") and raises m_OnStarted, whose persistent call in the sample data calls Say with its
// stored text ("Boot: typed event raised"). Focus and pause changes are logged each time they come
// ("Boot: OnApplicationFocus True", "Boot: OnApplicationPause False"). With m_KeepRunning set it refuses an unforced quit by
// clearing the input manager's quit request in OnApplicationQuit. Its lines go through Debug.Log;
// in Awake it adds a handler to Application.logMessageReceived that notes the "Start" line with a
// trace naming "cBootLog:Start()", and the next Update reports it ("Boot: log handler heard
// Start"), outside the handler: the log drops what is written while it is writing. The first
// trigger enter and exit and the first collision enter it hears are logged with the other game
// object's name ("Zone: OnTriggerEnter Drop Box", "Drop: OnCollisionEnter Drop Floor"). An
// animation event calling LogEvent logs its text once ("Gem: Spin half"). The first particle
// collision it hears is logged with the other game object's name ("Fountain: OnParticleCollision
// Ground"). The probe on a camera's game object combines a Camera.onPostRender callback at Start
// and logs its camera's first render once ("Boot: OnPostRender Main Camera"), and the main
// display's rendering size ("Boot: display <w>x<h>"); OnDestroy takes the callback out again.
// That probe also logs the first touch it reads, once, with its phase and screen position in
// whole pixels ("Boot: touch Began 320,480").
// Once the music source named by m_MusicSource plays, it logs "Boot: music playing" (asked at
// Start and then each Update until it does).
// The first "OnMouseDown", "OnMouseUpAsButton" and "OnMouseUp" it hears are logged once each
// ("Crate: OnMouseDown"): on the sample's crate they show a tap reaching its object.

#include "Platform/ManagedRuntime/Coroutine.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace Managed
{
struct StringObject;
}

namespace OrvexEngine
{
struct AudioSource;
struct Collision;
struct Collision2D;
struct Component;
struct GameObject;
} // namespace OrvexEngine

namespace OrvexEngine::Events
{
struct OrvexEvent;
}

struct cBootLog : OrvexEngine::MonoBehaviour
{
    // Serialized.
    Managed::StringObject* m_Label = nullptr; // null or empty: "cBootLog"
    int32_t m_UpdatesToLog = 1;               // the first n Updates are logged, numbered from 1
    bool m_KeepRunning = false;
    OrvexEngine::Events::OrvexEvent* m_OnStarted = nullptr;
    OrvexEngine::AudioSource* m_MusicSource = nullptr; // null: no music line

    // Not serialized: what has been logged already.
    int32_t m_UpdateCount = 0;
    uint32_t m_Logged = 0;
    OrvexEngine::LogCallback* m_LogHandler = nullptr; // this probe's handler, while added
    bool m_HeardStart = false;
    OrvexEngine::CameraCallback* m_PostRenderHandler = nullptr; // combined into Camera.onPostRender

    void Awake();
    void OnEnable();
    void Start();
    void Update();
    void OnApplicationQuit();
    void OnApplicationFocus(bool focused);
    void OnApplicationPause(bool paused);
    void OnDisable();
    void OnDestroy();
    // `other` is the other collider (a Collider, typed as its base).
    void OnTriggerEnter(OrvexEngine::Component* other);
    void OnTriggerExit(OrvexEngine::Component* other);
    void OnCollisionEnter(OrvexEngine::Collision* collision);
    // `other` is the particle system's or the hit collider's game object.
    void OnParticleCollision(OrvexEngine::GameObject* other);
    // The first 2D trigger enter and exit and the first 2D collision enter, with the other game
    // object's name ("Body2D: OnTriggerEnter2D Zone 2D", "Body2D: OnCollisionEnter2D Floor 2D").
    void OnTriggerEnter2D(OrvexEngine::Component* other);
    void OnTriggerExit2D(OrvexEngine::Component* other);
    void OnCollisionEnter2D(OrvexEngine::Collision2D* collision);
    // The mouse-event messages, each logged the first time.
    void OnMouseDown();
    void OnMouseUpAsButton();
    void OnMouseUp();
    // Logs the text (the started event's persistent call).
    void Say(Managed::StringObject* text);
    // An animation event's receiver: logs its text the first time only ("Gem: Spin half").
    void LogEvent(Managed::StringObject* text);

    static void RegisterManagedClass();

    // The camera callback: logs the first render of the probe's own camera ("Boot: OnPostRender
    // Main Camera").
    void OnCameraPostRender(OrvexEngine::Camera* cam);

    // The log handler.
    void OnLogMessage(Managed::StringObject* message, Managed::StringObject* stackTrace, OrvexEngine::LogType type);

private:
    Managed::Enumerator LogPositionNextFrame();
    // On a camera's probe: combines the post-render callback and logs the main display's size once.
    void ProbeRendering();
    void LogMusicOnceItPlays();
    void LogFirstTouch();
    void LogOnce(uint32_t bit, const char* message);
    void Log(const char* message);
};
