/*
 * Writes a labelled log line as engine messages reach the script object, so a run's log shows
 * which of them arrived and in what order. Many handlers go through LogOnce, which keeps one bit
 * per kind of line in m_Logged and drops repeats. Awake must attach the log handler before Start
 * logs, because the handler listens for that very line; it only sets a flag, and Update turns the
 * flag into output. Start also sets off the position coroutine, the camera and display probe, the
 * resource load and the m_OnStarted event. Update polls for music and touches, and OnDestroy
 * detaches both handlers.
 */
#include "Game/Run/BootLog.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingObjects.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlayerAndLoading/InputManager.h"
#include "ScriptApi/AudioClasses.h"
#include "ScriptApi/Collision.h"
#include "ScriptApi/Collision2D.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/Events/OrvexEvent.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Input.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Transform.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
// Positions in m_Logged, one per kind of line. Two kinds sharing a bit would silence whichever
// came second, so a new one needs an unused position: 13 to 20, 26 and 27 are free.
enum LoggedBit : uint32_t
{
    kLoggedAwake = 1u << 0,
    kLoggedOnEnable = 1u << 1,
    kLoggedStart = 1u << 2,
    kLoggedOnApplicationQuit = 1u << 3,
    kLoggedOnDisable = 1u << 4,
    kLoggedOnDestroy = 1u << 5,
    kLoggedHeardStart = 1u << 6,
    kLoggedTriggerEnter = 1u << 7,
    kLoggedTriggerExit = 1u << 8,
    kLoggedCollisionEnter = 1u << 9,
    kLoggedAnimationEvent = 1u << 10,
    kLoggedParticleCollision = 1u << 11,
    kLoggedPostRender = 1u << 24,
    kLoggedDisplay = 1u << 25,
    // The top bit fits because both the literal and the enum's underlying type are unsigned
    // 32-bit.
    kLoggedFirstTouch = 1u << 31,
    kLoggedMusicPlaying = 1u << 12,
    // The mouse-event messages.
    kLoggedMouseDown = 1u << 28,
    kLoggedMouseUpAsButton = 1u << 29,
    kLoggedMouseUp = 1u << 30,
    // The 2D trigger and collision messages.
    kLoggedTriggerEnter2D = 1u << 21,
    kLoggedTriggerExit2D = 1u << 22,
    kLoggedCollisionEnter2D = 1u << 23,
};

// The game object's name, "null" for none (or a destroyed one).
std::string NameOf(OrvexEngine::Ref<OrvexEngine::GameObject> gameObject)
{
    return gameObject ? Managed::StringToUTF8(gameObject->get_name()) : std::string("null");
}

std::string GameObjectNameOf(OrvexEngine::Component* component)
{
    // Wrapped in a Ref first, so a destroyed component tests as none before its game object is
    // asked for.
    OrvexEngine::Ref<OrvexEngine::Component> ref(component);
    return ref ? NameOf(ref->get_gameObject()) : std::string("null");
}

// Looks a method up by the name given in RegisterManagedClass, comparing text and returning the
// first match. Callers attach their handler only when a record comes back, so a name that differs
// between the two places leaves the handler unattached without any message.
const Managed::MethodRecord* FindBootLogMethod(const char* name)
{
    for (const Managed::MethodRecord* method : Managed::ClassOf<cBootLog>()->m_Methods)
        if (std::string(method->m_Name) == name)
            return method;
    return nullptr;
}

// The prefix of every line, with the class name standing in for an empty label. OnLogMessage
// rebuilds its expected text with the same function, so both sides change together.
std::string BootLabel(Managed::StringObject* label)
{
    std::string text = ScriptingStringToCpp(label);
    return text.empty() ? std::string("cBootLog") : text;
}
} // namespace

void cBootLog::Log(const char* message)
{
    const std::string line = BootLabel(m_Label) + ": " + message;
    OrvexEngine::Debug::Log(Managed::StringNew(line.c_str()));
}

// Recognises this probe's Start line by its exact text, for example "cBootLog: Start" with an
// empty label, and by the stack trace naming Start, so the same text logged from elsewhere does
// not count.
void cBootLog::OnLogMessage(Managed::StringObject* message, Managed::StringObject* stackTrace, OrvexEngine::LogType)
{
    // Only noted here: a line logged from inside the handler would be dropped by the log.
    if (Managed::StringToUTF8(message) == BootLabel(m_Label) + ": Start" &&
        Managed::StringToUTF8(stackTrace).find("cBootLog:Start()") != std::string::npos)
        m_HeardStart = true;
}

void cBootLog::LogOnce(uint32_t bit, const char* message)
{
    // An object activated twice gets OnEnable twice; the probe speaks for the first time only.
    if ((m_Logged & bit) != 0)
        return;
    // Marked before logging, since Log can call back into log handlers while the line is being
    // written.
    m_Logged |= bit;
    Log(message);
}

void cBootLog::Awake()
{
    // A second Awake keeps the existing handler; adding another would deliver each log message
    // twice.
    if (m_LogHandler == nullptr)
        if (const Managed::MethodRecord* method = FindBootLogMethod("OnLogMessage"))
        {
            m_LogHandler = OrvexEngine::LogCallback::New(this, method);
            OrvexEngine::Application::add_logMessageReceived(m_LogHandler);
        }
    LogOnce(kLoggedAwake, "Awake");
}
void cBootLog::OnEnable() { LogOnce(kLoggedOnEnable, "OnEnable"); }
void cBootLog::Start()
{
    // Guards the whole method, not just the first line: the plain Log calls, the coroutine and the
    // event below would otherwise repeat on a second Start.
    if ((m_Logged & kLoggedStart) != 0)
        return;
    LogOnce(kLoggedStart, "Start");
    // The object's own text through the scripting API: "<game object> (cBootLog)".
    Log(Managed::StringToUTF8(ToString()).c_str());
    // Coroutines run on script components only: a probe without engine object has none to run.
    if (OrvexEngine::Ref<cBootLog>(this))
    {
        // The coroutine yields before it logs, so the position line comes out after the ones
        // written directly here.
        StartCoroutine(LogPositionNextFrame());
        // The probe on a camera hears the camera callbacks and reads the main display.
        if (GetComponent<OrvexEngine::Camera>())
            ProbeRendering();
    }
    // A resource by path, in other letter case than the resource manager lists it.
    OrvexEngine::Ref<OrvexEngine::TextAsset> greeting =
        OrvexEngine::Resources::Load<OrvexEngine::TextAsset>(Managed::StringNew("Boot/Greeting"));
    // A resource that was not found gives an empty reference and simply no line.
    if (greeting)
        Log(Managed::StringToUTF8(greeting->get_text()).c_str());
    if (m_OnStarted != nullptr)
        m_OnStarted->Invoke();
    // Comes after the event, so music started by a listener can be reported here already;
    // otherwise Update keeps asking.
    LogMusicOnceItPlays();
}

void cBootLog::LogMusicOnceItPlays()
{
    // Once reported, the audio source is no longer queried on each frame.
    if ((m_Logged & kLoggedMusicPlaying) != 0)
        return;
    OrvexEngine::Ref<OrvexEngine::AudioSource> music(m_MusicSource);
    if (music && music->get_isPlaying())
        LogOnce(kLoggedMusicPlaying, "music playing");
}

void cBootLog::ProbeRendering()
{
    // Combining appends to the static callback and keeps the listeners already there, while the
    // null test stops this probe from being added twice. A set m_PostRenderHandler is also what
    // makes Update look for touches.
    if (m_PostRenderHandler == nullptr)
        if (const Managed::MethodRecord* method = FindBootLogMethod("OnCameraPostRender"))
        {
            m_PostRenderHandler = OrvexEngine::CameraCallback::New(this, method);
            OrvexEngine::Camera::onPostRender = static_cast<OrvexEngine::CameraCallback*>(
                Managed::DelegateCombine(OrvexEngine::Camera::onPostRender, m_PostRenderHandler));
        }
    OrvexEngine::Display* display = OrvexEngine::Display::get_main();
    const std::string size =
        std::to_string(display->get_renderingWidth()) + "x" + std::to_string(display->get_renderingHeight());
    LogOnce(kLoggedDisplay, ("display " + size).c_str());
}

void cBootLog::OnCameraPostRender(OrvexEngine::Camera* cam)
{
    // Tested first because the callback keeps arriving for each rendered camera until OnDestroy
    // removes it.
    if ((m_Logged & kLoggedPostRender) != 0)
        return;
    // The callback hears every camera (reflection probes' too); the probe reports its own.
    OrvexEngine::Ref<OrvexEngine::Camera> camera(cam);
    OrvexEngine::Ref<OrvexEngine::Camera> own = GetComponent<OrvexEngine::Camera>();
    // Leaving here does not set the bit, so a later render of the probe's own camera is still
    // reported.
    if (!camera || !own || camera->GetInstanceID() != own->GetInstanceID())
        return;
    LogOnce(kLoggedPostRender, ("OnPostRender " + Managed::StringToUTF8(camera->get_name())).c_str());
}

// Not limited to one line, unlike LogEvent: each call is logged.
void cBootLog::Say(Managed::StringObject* text)
{
    Log(Managed::StringToUTF8(text).c_str());
}

// All texts share one bit, so a second event is silent even if its text differs.
void cBootLog::LogEvent(Managed::StringObject* text)
{
    // A looping clip fires its event every pass; the probe speaks for the first one.
    LogOnce(kLoggedAnimationEvent, Managed::StringToUTF8(text).c_str());
}

Managed::Enumerator cBootLog::LogPositionNextFrame()
{
    // A frame later the coroutine scheduler, the scene graph and the value types have all been
    // through the binding: "<game object> at (x, y, z)".
    co_yield nullptr;
    // Name and position are read after the yield, so a move made in the meantime shows up in the
    // line.
    const std::string name = Managed::StringToUTF8(get_gameObject()->get_name());
    const std::string position = Managed::StringToUTF8(get_transform()->get_position().ToString());
    Log((name + " at " + position).c_str());
}

void cBootLog::LogFirstTouch()
{
    // With no touch the bit stays clear and the next frame tries again.
    if ((m_Logged & kLoggedFirstTouch) != 0 || OrvexEngine::Input::get_touchCount() == 0)
        return;
    // Indexed by the numeric phase, so the order matters; a value outside 0 to 4 prints "Unknown".
    // Phase 0 at (100.6, 49.5) gives "touch Began 101,50", as lround rounds halves away from zero.
    static const char* const kPhaseNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    const OrvexEngine::Touch touch = OrvexEngine::Input::GetTouch(0);
    const int32_t phase = int32_t(touch.get_phase());
    char message[96];
    std::snprintf(message, sizeof(message), "touch %s %ld,%ld",
                  phase >= 0 && phase < 5 ? kPhaseNames[phase] : "Unknown", std::lround(touch.get_position().x),
                  std::lround(touch.get_position().y));
    LogOnce(kLoggedFirstTouch, message);
}

void cBootLog::Update()
{
    // Called each frame once the flag is set; the bit keeps it to one line, which precedes that
    // frame's "Update" line.
    if (m_HeardStart)
        LogOnce(kLoggedHeardStart, "log handler heard Start");
    LogMusicOnceItPlays();
    // The probe on a camera (its render callback combined) speaks for the screen's touches.
    if (m_PostRenderHandler != nullptr)
        LogFirstTouch();
    // Ends only the counted lines, so polling that must go on has to stay above it.
    if (m_UpdateCount >= m_UpdatesToLog)
        return;
    // Counted before printing: starting from 0 with a limit of 3, the lines are "Update 1" to
    // "Update 3".
    ++m_UpdateCount;
    char message[32];
    std::snprintf(message, sizeof(message), "Update %d", int(m_UpdateCount));
    Log(message);
}

void cBootLog::OnApplicationQuit()
{
    // Only the line is limited to once; with m_KeepRunning set, each later quit request is still
    // cleared.
    LogOnce(kLoggedOnApplicationQuit, "OnApplicationQuit");
    // Clearing the request is how a script refuses an unforced quit.
    if (m_KeepRunning)
        if (InputManager* input = GetInputManagerPtr())
            input->SetQuitRequested(false);
}

void cBootLog::OnApplicationFocus(bool focused)
{
    // Logged on every change, so the log shows focus going back and forth.
    Log(focused ? "OnApplicationFocus True" : "OnApplicationFocus False");
}

void cBootLog::OnApplicationPause(bool paused)
{
    Log(paused ? "OnApplicationPause True" : "OnApplicationPause False");
}

// Both handlers stay attached while the probe is disabled; only OnDestroy removes them.
void cBootLog::OnDisable() { LogOnce(kLoggedOnDisable, "OnDisable"); }
void cBootLog::OnDestroy()
{
    // Written before the handler is detached, so the probe's own log handler is still attached for
    // this line.
    LogOnce(kLoggedOnDestroy, "OnDestroy");
    // A destroyed probe hears nothing more.
    if (m_LogHandler != nullptr)
    {
        OrvexEngine::Application::remove_logMessageReceived(m_LogHandler);
        m_LogHandler = nullptr;
    }
    if (m_PostRenderHandler != nullptr)
    {
        // Takes out this probe's entry and leaves other listeners in place. The callback is static
        // and outlives the probe, so an entry left behind would still be called.
        OrvexEngine::Camera::onPostRender = static_cast<OrvexEngine::CameraCallback*>(
            Managed::DelegateRemove(OrvexEngine::Camera::onPostRender, m_PostRenderHandler));
        m_PostRenderHandler = nullptr;
    }
}

void cBootLog::OnTriggerEnter(OrvexEngine::Component* other)
{
    // Reports the first object to enter and stays silent for later ones; a missing object reads
    // "OnTriggerEnter null".
    LogOnce(kLoggedTriggerEnter, ("OnTriggerEnter " + GameObjectNameOf(other)).c_str());
}

void cBootLog::OnTriggerExit(OrvexEngine::Component* other)
{
    LogOnce(kLoggedTriggerExit, ("OnTriggerExit " + GameObjectNameOf(other)).c_str());
}

void cBootLog::OnCollisionEnter(OrvexEngine::Collision* collision)
{
    // The collision itself gets a plain null test; NameOf then handles a missing or destroyed game
    // object.
    const std::string name = collision != nullptr ? NameOf(collision->get_gameObject()) : std::string("null");
    LogOnce(kLoggedCollisionEnter, ("OnCollisionEnter " + name).c_str());
}

void cBootLog::OnTriggerEnter2D(OrvexEngine::Component* other)
{
    LogOnce(kLoggedTriggerEnter2D, ("OnTriggerEnter2D " + GameObjectNameOf(other)).c_str());
}

void cBootLog::OnTriggerExit2D(OrvexEngine::Component* other)
{
    LogOnce(kLoggedTriggerExit2D, ("OnTriggerExit2D " + GameObjectNameOf(other)).c_str());
}

void cBootLog::OnCollisionEnter2D(OrvexEngine::Collision2D* collision)
{
    const std::string name = collision != nullptr ? NameOf(collision->get_gameObject()) : std::string("null");
    LogOnce(kLoggedCollisionEnter2D, ("OnCollisionEnter2D " + name).c_str());
}

void cBootLog::OnParticleCollision(OrvexEngine::GameObject* other)
{
    LogOnce(kLoggedParticleCollision, ("OnParticleCollision " + NameOf(OrvexEngine::Ref<OrvexEngine::GameObject>(other))).c_str());
}

void cBootLog::OnMouseDown() { LogOnce(kLoggedMouseDown, "OnMouseDown"); }
void cBootLog::OnMouseUpAsButton() { LogOnce(kLoggedMouseUpAsButton, "OnMouseUpAsButton"); }
void cBootLog::OnMouseUp() { LogOnce(kLoggedMouseUp, "OnMouseUp"); }

void cBootLog::RegisterManagedClass()
{
    // The name strings are what lookups go by: FindBootLogMethod needs "OnLogMessage" and
    // "OnCameraPostRender" exactly as written here. The two handlers and m_HeardStart are marked
    // as not serialized, being state that Awake, Start and the log callback build up at run time.
    Managed::ClassBuilder<cBootLog>(kGameAssemblyFileName, "", "cBootLog", Managed::ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Label", &cBootLog::m_Label)
        .Field("m_UpdatesToLog", &cBootLog::m_UpdatesToLog)
        .Field("m_KeepRunning", &cBootLog::m_KeepRunning)
        .Field("m_OnStarted", &cBootLog::m_OnStarted)
        .Field("m_MusicSource", &cBootLog::m_MusicSource)
        .Field("m_UpdateCount", &cBootLog::m_UpdateCount, Managed::kFieldPrivate)
        .Field("m_Logged", &cBootLog::m_Logged, Managed::kFieldPrivate)
        .Field("m_LogHandler", &cBootLog::m_LogHandler, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_HeardStart", &cBootLog::m_HeardStart, Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Field("m_PostRenderHandler", &cBootLog::m_PostRenderHandler,
               Managed::kFieldPrivate | Managed::kFieldNotSerialized)
        .Method<&cBootLog::Awake>("Awake", Managed::kMethodPrivate)
        .Method<&cBootLog::OnEnable>("OnEnable", Managed::kMethodPrivate)
        .Method<&cBootLog::Start>("Start", Managed::kMethodPrivate)
        .Method<&cBootLog::Update>("Update", Managed::kMethodPrivate)
        .Method<&cBootLog::OnApplicationQuit>("OnApplicationQuit", Managed::kMethodPrivate)
        .Method<&cBootLog::OnApplicationFocus>("OnApplicationFocus", Managed::kMethodPrivate)
        .Method<&cBootLog::OnApplicationPause>("OnApplicationPause", Managed::kMethodPrivate)
        .Method<&cBootLog::OnDisable>("OnDisable", Managed::kMethodPrivate)
        .Method<&cBootLog::OnDestroy>("OnDestroy", Managed::kMethodPrivate)
        .Method<&cBootLog::OnTriggerEnter>("OnTriggerEnter", Managed::kMethodPrivate)
        .Method<&cBootLog::OnTriggerExit>("OnTriggerExit", Managed::kMethodPrivate)
        .Method<&cBootLog::OnCollisionEnter>("OnCollisionEnter", Managed::kMethodPrivate)
        .Method<&cBootLog::OnParticleCollision>("OnParticleCollision", Managed::kMethodPrivate)
        .Method<&cBootLog::OnTriggerEnter2D>("OnTriggerEnter2D", Managed::kMethodPrivate)
        .Method<&cBootLog::OnTriggerExit2D>("OnTriggerExit2D", Managed::kMethodPrivate)
        .Method<&cBootLog::OnCollisionEnter2D>("OnCollisionEnter2D", Managed::kMethodPrivate)
        .Method<&cBootLog::OnLogMessage>("OnLogMessage", Managed::kMethodPrivate)
        .Method<&cBootLog::OnCameraPostRender>("OnCameraPostRender", Managed::kMethodPrivate)
        .Method<&cBootLog::OnMouseDown>("OnMouseDown", Managed::kMethodPrivate)
        .Method<&cBootLog::OnMouseUpAsButton>("OnMouseUpAsButton", Managed::kMethodPrivate)
        .Method<&cBootLog::OnMouseUp>("OnMouseUp", Managed::kMethodPrivate)
        .Method<&cBootLog::Say>("Say")
        .Method<&cBootLog::LogEvent>("LogEvent")
        .Done();
}
