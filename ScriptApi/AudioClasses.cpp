/*
 * Gives managed audio classes their C++ bodies. The members of AudioClip, AudioSource and
 * AudioListener that reach the engine forward to typed slots, each bound to the full managed
 * signature of a native. Calls the other way, from engine to script, go through three delegate
 * classes whose Invoke packs its argument into a pointer array and hands it to InvokeDelegate.
 * AudioSettings keeps the subscribers of the configuration event in one shared static, which add,
 * remove and invoke all work on.
 */
#include "ScriptApi/AudioClasses.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

namespace OrvexEngine
{
namespace
{
using Obj = ScriptingObjectPtr;

// In these slots the template argument is the native's C++ signature, with the managed object
// first for instance members, while the string spells the managed one without it. The two are
// written separately, so a change to one has to be carried over to the other by hand.
InternalCallSlot<float(Obj)> s_ClipGetLength{"OrvexEngine.AudioClip::get_length()"};
// No object parameter here: the managed member is static, so the native receives the value alone.
InternalCallSlot<void(float)> s_ListenerSetVolume{"OrvexEngine.AudioListener::set_volume(System.Single)"};
InternalCallSlot<float(Obj)> s_SourceGetVolume{"OrvexEngine.AudioSource::get_volume()"};
InternalCallSlot<void(Obj, float)> s_SourceSetVolume{"OrvexEngine.AudioSource::set_volume(System.Single)"};
InternalCallSlot<float(Obj)> s_SourceGetTime{"OrvexEngine.AudioSource::get_time()"};
InternalCallSlot<void(Obj, float)> s_SourceSetTime{"OrvexEngine.AudioSource::set_time(System.Single)"};
// The native's result is typed as a plain object; get_clip casts it to AudioClip.
InternalCallSlot<Obj(Obj)> s_SourceGetClip{"OrvexEngine.AudioSource::get_clip()"};
InternalCallSlot<void(Obj, Obj)> s_SourceSetClip{"OrvexEngine.AudioSource::set_clip(OrvexEngine.AudioClip)"};
// Play() and Play(delay) share it.
InternalCallSlot<void(Obj, uint64_t)> s_SourcePlay{"OrvexEngine.AudioSource::Play(System.UInt64)"};
InternalCallSlot<void(Obj)> s_SourceStop{"OrvexEngine.AudioSource::Stop()"};
// Pause and INTERNAL_CALL_Pause share it.
InternalCallSlot<void(Obj)> s_SourcePause{"OrvexEngine.AudioSource::INTERNAL_CALL_Pause(OrvexEngine.AudioSource)"};
InternalCallSlot<bool(Obj)> s_SourceGetIsPlaying{"OrvexEngine.AudioSource::get_isPlaying()"};
InternalCallSlot<bool(Obj)> s_SourceGetLoop{"OrvexEngine.AudioSource::get_loop()"};
InternalCallSlot<void(Obj, bool)> s_SourceSetLoop{"OrvexEngine.AudioSource::set_loop(System.Boolean)"};
InternalCallSlot<void(Obj, bool)> s_SourceSetIgnoreListenerVolume{
    "OrvexEngine.AudioSource::set_ignoreListenerVolume(System.Boolean)"};
InternalCallSlot<void(Obj, bool)> s_SourceSetPlayOnAwake{"OrvexEngine.AudioSource::set_playOnAwake(System.Boolean)"};

// The subscribers: a managed static field (the collector scans it), main thread only.
AudioConfigurationChangeHandler* s_OnAudioConfigurationChanged = nullptr;

// The slots take a non-const object, while the getters are const members. Dropping const in this
// one helper keeps the casts out of the getters; the setters pass this directly.
template <class T> Obj AudioSelf(const T* wrapper)
{
    return const_cast<T*>(wrapper);
}

// Earliest first; an exception of one member stops the rest and leaves to the caller.
void InvokeDelegate(Managed::DelegateObject* d, void** args)
{
    // DelegateInvoke hands an exception back through this pointer. It starts as null, so a value
    // found afterwards can only come from the call, and it is raised from here so that the Invoke
    // methods need no check of their own.
    Managed::ExceptionObject* exception = nullptr;
    Managed::DelegateInvoke(d, args, &exception);
    if (exception != nullptr)
        Managed::Raise(exception);
}

// Shared by the three delegate classes, which differ only in name and signature. D has to provide
// Invoke, BeginInvoke and EndInvoke. The template keyword is needed because the builder's type
// depends on D; without it the compiler would read the < after Method as a comparison.
template <class D> void RegisterDelegate(const char* name)
{
    using namespace Managed;
    ClassBuilder<D>(kEngineAssemblyFileName, kEngine, name, Corlib().m_MulticastDelegate, kSealed)
        .template Method<&D::Invoke>("Invoke", kMethodPublic | kMethodVirtual)
        .template Method<&D::BeginInvoke>("BeginInvoke", kMethodPublic | kMethodVirtual)
        .template Method<&D::EndInvoke>("EndInvoke", kMethodPublic | kMethodVirtual)
        .Done();
}
} // namespace

void PCMReaderCallback::Invoke(Managed::Array<float>* data)
{
    // An array is a reference type, so the slot holds the object pointer itself. The int32_t and
    // bool callbacks below store the address of their argument instead.
    void* args[1] = {data};
    InvokeDelegate(this, args);
}

Managed::AsyncResultObject* PCMReaderCallback::BeginInvoke(Managed::Array<float>* data,
                                                           Managed::AsyncCallbackObject* callback,
                                                           Managed::ObjectHeader* state)
{
    void* args[1] = {data};
    // Size 0 goes with an argument that is a reference and sits in args directly; the value-type
    // callbacks give the number of bytes behind their pointer.
    const size_t sizes[1] = {0};
    return Managed::DelegateBeginInvoke(this, args, sizes, 1, callback, state);
}

void PCMReaderCallback::EndInvoke(Managed::AsyncResultObject* result)
{
    Managed::DelegateEndInvoke(this, result);
}

// The class passed to DelegateNew is the same type the result is cast to, which is what makes the
// unchecked cast valid. The other two New functions follow the same pattern.
PCMReaderCallback* PCMReaderCallback::New(Managed::ObjectHeader* target, const Managed::MethodRecord* method)
{
    return static_cast<PCMReaderCallback*>(Managed::DelegateNew(Managed::ClassOf<PCMReaderCallback>(), target, method));
}

void PCMReaderCallback::RegisterManagedClass()
{
    // Nested in AudioClip in the engine assembly.
    RegisterDelegate<PCMReaderCallback>("PCMReaderCallback");
}

void PCMSetPositionCallback::Invoke(int32_t position)
{
    // Points at the parameter of this very call. That is enough because InvokeDelegate runs the
    // members before it returns, while position is still alive.
    void* args[1] = {&position};
    InvokeDelegate(this, args);
}

Managed::AsyncResultObject* PCMSetPositionCallback::BeginInvoke(int32_t position,
                                                                Managed::AsyncCallbackObject* callback,
                                                                Managed::ObjectHeader* state)
{
    void* args[1] = {&position};
    // Has to describe the argument in the same position of args: position is an int32_t, so the
    // entry is 4. The 1 passed below is the length of both arrays.
    const size_t sizes[1] = {sizeof(position)};
    return Managed::DelegateBeginInvoke(this, args, sizes, 1, callback, state);
}

void PCMSetPositionCallback::EndInvoke(Managed::AsyncResultObject* result)
{
    Managed::DelegateEndInvoke(this, result);
}

PCMSetPositionCallback* PCMSetPositionCallback::New(Managed::ObjectHeader* target,
                                                    const Managed::MethodRecord* method)
{
    return static_cast<PCMSetPositionCallback*>(
        Managed::DelegateNew(Managed::ClassOf<PCMSetPositionCallback>(), target, method));
}

void PCMSetPositionCallback::RegisterManagedClass()
{
    RegisterDelegate<PCMSetPositionCallback>("PCMSetPositionCallback");
}

void AudioConfigurationChangeHandler::Invoke(bool deviceWasChanged)
{
    void* args[1] = {&deviceWasChanged};
    InvokeDelegate(this, args);
}

Managed::AsyncResultObject*
AudioConfigurationChangeHandler::BeginInvoke(bool deviceWasChanged, Managed::AsyncCallbackObject* callback,
                                             Managed::ObjectHeader* state)
{
    void* args[1] = {&deviceWasChanged};
    // Taken from the parameter's own type, so the bool gets its own size and not the 4 of the
    // int32_t callback.
    const size_t sizes[1] = {sizeof(deviceWasChanged)};
    return Managed::DelegateBeginInvoke(this, args, sizes, 1, callback, state);
}

// The delegate's signature returns void, so there is no value to hand back; the call pairs the
// delegate with the result object its BeginInvoke returned.
void AudioConfigurationChangeHandler::EndInvoke(Managed::AsyncResultObject* result)
{
    Managed::DelegateEndInvoke(this, result);
}

AudioConfigurationChangeHandler* AudioConfigurationChangeHandler::New(Managed::ObjectHeader* target,
                                                                      const Managed::MethodRecord* method)
{
    return static_cast<AudioConfigurationChangeHandler*>(
        Managed::DelegateNew(Managed::ClassOf<AudioConfigurationChangeHandler>(), target, method));
}

void AudioConfigurationChangeHandler::RegisterManagedClass()
{
    // Nested in AudioSettings in the engine assembly.
    RegisterDelegate<AudioConfigurationChangeHandler>("AudioConfigurationChangeHandler");
}

// --- AudioClip ---------------------------------------------------------------------------------

float AudioClip::get_length() const { return s_ClipGetLength(AudioSelf(this)); }

// A clip without a reader callback is a normal case, and the call then does nothing and leaves
// data as it was. An exception thrown by the callback is not caught here and reaches the caller.
void AudioClip::InvokePCMReaderCallback_Internal(Managed::Array<float>* data)
{
    if (m_PCMReaderCallback != nullptr)
        m_PCMReaderCallback->Invoke(data);
}

// Has its own null check because the two callbacks are separate fields: a clip may have a reader
// and no position callback, or the reverse.
void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (m_PCMSetPositionCallback != nullptr)
        m_PCMSetPositionCallback->Invoke(position);
}

void AudioClip::RegisterManagedClass()
{
    using namespace Managed;
    // Both callback fields are registered, which makes the delegates they refer to part of the
    // managed object's described layout. The Invoke methods are private: they are reachable by
    // name through the class record but are not part of the class's public face.
    ClassBuilder<AudioClip>(kEngineAssemblyFileName, kEngine, "AudioClip", ClassOf<Object>(), kSealed)
        .Field("m_PCMReaderCallback", &AudioClip::m_PCMReaderCallback, kFieldPrivate)
        .Field("m_PCMSetPositionCallback", &AudioClip::m_PCMSetPositionCallback, kFieldPrivate)
        .Method<&AudioClip::get_length>("get_length")
        .Method<&AudioClip::InvokePCMReaderCallback_Internal>("InvokePCMReaderCallback_Internal", kMethodPrivate)
        .Method<&AudioClip::InvokePCMSetPositionCallback_Internal>("InvokePCMSetPositionCallback_Internal",
                                                                   kMethodPrivate)
        .Done();
}

// --- AudioSource -------------------------------------------------------------------------------

float AudioSource::get_volume() const { return s_SourceGetVolume(AudioSelf(this)); }
void AudioSource::set_volume(float value) { s_SourceSetVolume(this, value); }
float AudioSource::get_time() const { return s_SourceGetTime(AudioSelf(this)); }
void AudioSource::set_time(float value) { s_SourceSetTime(this, value); }
// The cast is unchecked, so it relies on the native returning an AudioClip wrapper or null; null
// stays null through the cast.
Ref<AudioClip> AudioSource::get_clip() const { return static_cast<AudioClip*>(s_SourceGetClip(AudioSelf(this))); }
void AudioSource::set_clip(AudioClip* value) { s_SourceSetClip(this, value); }
// Goes through the overload with delay 0, so both forms end in the same native and cannot drift
// apart.
void AudioSource::Play() { Play(0); }
void AudioSource::Play(uint64_t delay) { s_SourcePlay(this, delay); }
void AudioSource::Stop() { s_SourceStop(this); }
// Takes the same route as a direct call of the static method: Pause, then INTERNAL_CALL_Pause,
// then the slot, with the source as an explicit argument.
void AudioSource::Pause() { INTERNAL_CALL_Pause(this); }
void AudioSource::INTERNAL_CALL_Pause(AudioSource* self) { s_SourcePause(self); }
bool AudioSource::get_isPlaying() const { return s_SourceGetIsPlaying(AudioSelf(this)); }
bool AudioSource::get_loop() const { return s_SourceGetLoop(AudioSelf(this)); }
void AudioSource::set_loop(bool value) { s_SourceSetLoop(this, value); }
void AudioSource::set_ignoreListenerVolume(bool value) { s_SourceSetIgnoreListenerVolume(this, value); }
void AudioSource::set_playOnAwake(bool value) { s_SourceSetPlayOnAwake(this, value); }

void AudioSource::RegisterManagedClass()
{
    using namespace Managed;
    using S = AudioSource;
    // Both Play overloads are registered under one name and told apart by their parameters. The
    // static_cast picks the member function meant, because &S::Play alone would be ambiguous.
    // INTERNAL_CALL_Pause is flagged static since it receives its source as an ordinary argument.
    ClassBuilder<S>(kEngineAssemblyFileName, kEngine, "AudioSource", ClassOf<Behaviour>(), kSealed)
        .Method<&S::get_volume>("get_volume")
        .Method<&S::set_volume>("set_volume")
        .Method<&S::get_time>("get_time")
        .Method<&S::set_time>("set_time")
        .Method<&S::get_clip>("get_clip")
        .Method<&S::set_clip>("set_clip")
        .Method<static_cast<void (S::*)()>(&S::Play)>("Play")
        .Method<static_cast<void (S::*)(uint64_t)>(&S::Play)>("Play")
        .Method<&S::Stop>("Stop")
        .Method<&S::Pause>("Pause")
        .Method<&S::INTERNAL_CALL_Pause>("INTERNAL_CALL_Pause", kMethodPrivate | kMethodStatic)
        .Method<&S::get_isPlaying>("get_isPlaying")
        .Method<&S::get_loop>("get_loop")
        .Method<&S::set_loop>("set_loop")
        .Method<&S::set_ignoreListenerVolume>("set_ignoreListenerVolume")
        .Method<&S::set_playOnAwake>("set_playOnAwake")
        .Done();
}

// Static, so the volume belongs to listening as a whole and not to one listener object, unlike
// AudioSource's volume.
void AudioListener::set_volume(float value) { s_ListenerSetVolume(value); }

void AudioListener::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<AudioListener>(kEngineAssemblyFileName, kEngine, "AudioListener", ClassOf<Behaviour>(), kSealed)
        .Method<&AudioListener::set_volume>("set_volume", kMethodPublic | kMethodStatic)
        .Done();
}

// --- AudioSettings -----------------------------------------------------------------------------

void AudioSettings::add_OnAudioConfigurationChanged(AudioConfigurationChangeHandler* handler)
{
    // Combining yields the delegate that holds the old and the new subscribers, so the result has
    // to be stored back or the handler is lost. The first subscriber is combined with null. The
    // cast restores the type, since DelegateCombine works on delegates in general.
    s_OnAudioConfigurationChanged =
        static_cast<AudioConfigurationChangeHandler*>(Managed::DelegateCombine(s_OnAudioConfigurationChanged, handler));
}

void AudioSettings::remove_OnAudioConfigurationChanged(AudioConfigurationChangeHandler* handler)
{
    // The result is stored back here too. Once the last handler is removed the field is null
    // again, and InvokeOnAudioConfigurationChanged tests for that.
    s_OnAudioConfigurationChanged =
        static_cast<AudioConfigurationChangeHandler*>(Managed::DelegateRemove(s_OnAudioConfigurationChanged, handler));
}

AudioConfigurationChangeHandler* AudioSettings::GetSubscribers() { return s_OnAudioConfigurationChanged; }

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    // The field is read once into a local, so the null test and the call use the same delegate. A
    // handler that subscribes or unsubscribes during the event replaces the field but not the
    // pointer this call is working with.
    if (AudioConfigurationChangeHandler* handler = s_OnAudioConfigurationChanged)
        handler->Invoke(deviceWasChanged);
}

void AudioSettings::RegisterManagedClass()
{
    using namespace Managed;
    const uint16_t s = kMethodPublic | kMethodStatic;
    // The static is registered by address, so the managed field and the C++ variable are the same
    // storage; that is also how the collector comes to see the subscribers. The invoke method is
    // private static, leaving only add and remove public.
    ClassBuilder<AudioSettings>(kEngineAssemblyFileName, kEngine, "AudioSettings", nullptr, kSealed)
        .StaticField("OnAudioConfigurationChanged", &s_OnAudioConfigurationChanged, kFieldPrivate)
        .Method<&AudioSettings::add_OnAudioConfigurationChanged>("add_OnAudioConfigurationChanged", s)
        .Method<&AudioSettings::remove_OnAudioConfigurationChanged>("remove_OnAudioConfigurationChanged", s)
        .Method<&AudioSettings::InvokeOnAudioConfigurationChanged>("InvokeOnAudioConfigurationChanged",
                                                                   kPrivateStaticMethod)
        .Done();
}

void WebCamDevice::RegisterManagedClass()
{
    using namespace Managed;
    // Both fields are private and only getters are registered, so scripts can read a device's
    // description but have no setter to change it with.
    ClassBuilder<WebCamDevice>(kEngineAssemblyFileName, kEngine, "WebCamDevice", nullptr, kSealed)
        .Field("m_Name", &WebCamDevice::m_Name, kFieldPrivate)
        .Field("m_Flags", &WebCamDevice::m_Flags, kFieldPrivate)
        .Method<&WebCamDevice::get_name>("get_name")
        .Method<&WebCamDevice::get_isFrontFacing>("get_isFrontFacing")
        .Done();
}
} // namespace OrvexEngine
