// The animation family's script-side members: each native member forwards through its slot; the
// state-information hash tests and the event record's accessors run here.

#include "ScriptApi/AnimationClasses.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/AnimationData/AnimationEvent.h"
#include "Runtime/AnimatorStateMachines/Animator.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingRuntime/ScriptingTypes.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/InternalCallSlot.h"
#include "ScriptApi/ScriptApiClasses.h"

#include <cstring>
#include <limits>

namespace OrvexEngine
{
// FromNative copies the state record byte for byte, so both declarations must have the same size.
// The assert compares sizes only: a reordering of fields has to be made on both sides together.
static_assert(sizeof(AnimatorStateInfo) == sizeof(::AnimatorStateInfo), "the animator answers this record");
static_assert(sizeof(AnimatorClipInfo) == sizeof(::AnimatorClipInfo));
// The event is a managed object, so its size is the object header plus the script fields. A field
// added on one side only stops the build here.
static_assert(sizeof(AnimationEvent) == Managed::kObjectHeaderSize + sizeof(AnimationEventScriptFields),
              "the engine writes the record's fields in this layout");
// Pins a position, not just a total size: adding, removing or resizing a field ahead of
// m_TransitionType so that it leaves byte 20 fails the build.
static_assert(offsetof(AnimatorTransitionInfo, m_TransitionType) == 20);

namespace
{
using Obj = ScriptingObjectPtr;
using Str = ScriptingStringPtr;

// Each slot pairs a native signature with the text key of a managed method. The key lists the
// managed parameters without the receiver, while the signature of an instance method starts with
// it as Obj. This method is static, so its signature holds the string alone.
InternalCallSlot<int32_t(Str)> s_StringToHash{"OrvexEngine.Animator::StringToHash(System.String)"};
// Shows the usual pairing: the key names (System.Int32,System.Single), the signature is (Obj,
// int32_t, float). A change to either must be matched in the other, because the compiler cannot
// compare the text with the types.
InternalCallSlot<void(Obj, int32_t, float)> s_SetFloatID{"OrvexEngine.Animator::SetFloatID(System.Int32,System.Single)"};
InternalCallSlot<bool(Obj, int32_t)> s_GetBoolID{"OrvexEngine.Animator::GetBoolID(System.Int32)"};
InternalCallSlot<void(Obj, int32_t, bool)> s_SetBoolID{"OrvexEngine.Animator::SetBoolID(System.Int32,System.Boolean)"};
InternalCallSlot<void(Obj, Str)> s_SetTriggerString{"OrvexEngine.Animator::SetTriggerString(System.String)"};
InternalCallSlot<void(Obj, int32_t)> s_SetTriggerID{"OrvexEngine.Animator::SetTriggerID(System.Int32)"};
InternalCallSlot<void(Obj, Str)> s_ResetTriggerString{"OrvexEngine.Animator::ResetTriggerString(System.String)"};
InternalCallSlot<void(Obj, int32_t)> s_ResetTriggerID{"OrvexEngine.Animator::ResetTriggerID(System.Int32)"};
// Returns the engine's own record, marked by the leading ::, because inside this namespace the
// plain name means the script-side type. FromNative turns one into the other.
InternalCallSlot<::AnimatorStateInfo(Obj, int32_t)> s_GetCurrentStateInfo{
    "OrvexEngine.Animator::GetCurrentAnimatorStateInfo(System.Int32)"};
InternalCallSlot<::AnimatorStateInfo(Obj, int32_t)> s_GetNextStateInfo{
    "OrvexEngine.Animator::GetNextAnimatorStateInfo(System.Int32)"};
InternalCallSlot<void(Obj, float)> s_AnimatorSetSpeed{"OrvexEngine.Animator::set_speed(System.Single)"};
InternalCallSlot<Obj(Obj)> s_GetController{"OrvexEngine.Animator::get_runtimeAnimatorController()"};
InternalCallSlot<void(Obj, int32_t, int32_t, float)> s_AnimatorPlay{
    "OrvexEngine.Animator::Play(System.Int32,System.Int32,System.Single)"};

InternalCallSlot<Obj(Obj)> s_AnimationGetClip{"OrvexEngine.Animation::get_clip()"};
InternalCallSlot<bool(Obj)> s_AnimationGetIsPlaying{"OrvexEngine.Animation::get_isPlaying()"};
InternalCallSlot<bool(Obj, Str)> s_AnimationIsPlaying{"OrvexEngine.Animation::IsPlaying(System.String)"};
InternalCallSlot<Obj(Obj, Str)> s_AnimationGetState{"OrvexEngine.Animation::GetState(System.String)"};
// The key names the enum type, but the value crosses as int32_t, so callers cast it.
InternalCallSlot<bool(Obj, int32_t)> s_AnimationPlayDefault{
    "OrvexEngine.Animation::PlayDefaultAnimation(OrvexEngine.PlayMode)"};
InternalCallSlot<bool(Obj, Str, int32_t)> s_AnimationPlay{"OrvexEngine.Animation::Play(System.String,OrvexEngine.PlayMode)"};
// Two neighbouring int32_t parameters: queue mode first, play mode second. Swapped arguments would
// still compile.
InternalCallSlot<Obj(Obj, Str, int32_t, int32_t)> s_AnimationPlayQueued{
    "OrvexEngine.Animation::PlayQueued(System.String,OrvexEngine.QueueMode,OrvexEngine.PlayMode)"};
// This key does list the receiver as a parameter, unlike the other instance methods, yet the
// signature still has a single Obj.
InternalCallSlot<void(Obj)> s_AnimationStop{"OrvexEngine.Animation::INTERNAL_CALL_Stop(OrvexEngine.Animation)"};
InternalCallSlot<int32_t(Obj)> s_AnimationGetStateCount{"OrvexEngine.Animation::GetStateCount()"};
InternalCallSlot<Obj(Obj, int32_t)> s_AnimationGetStateAtIndex{"OrvexEngine.Animation::GetStateAtIndex(System.Int32)"};

InternalCallSlot<float(Obj)> s_StateGetSpeed{"OrvexEngine.AnimationState::get_speed()"};
InternalCallSlot<void(Obj, float)> s_StateSetSpeed{"OrvexEngine.AnimationState::set_speed(System.Single)"};
// The first Obj is the clip, the second the game object to be sampled.
InternalCallSlot<void(Obj, Obj, float)> s_ClipSample{
    "OrvexEngine.AnimationClip::SampleAnimation(OrvexEngine.GameObject,System.Single)"};

// The array may be null: the constructor without keys passes nullptr through this slot.
InternalCallSlot<void(Obj, ScriptingArrayPtr)> s_CurveInit{"OrvexEngine.AnimationCurve::Init(OrvexEngine.Keyframe[])"};
InternalCallSlot<float(Obj, float)> s_CurveEvaluate{"OrvexEngine.AnimationCurve::Evaluate(System.Single)"};
InternalCallSlot<void(Obj)> s_CurveCleanup{"OrvexEngine.AnimationCurve::Cleanup()"};

// Slots take a non-const object pointer, so const members such as Animation::get_clip go through
// this to pass themselves. It only removes const; the object is the same one.
template <class T> Obj AnimationSelf(const T* wrapper)
{
    return const_cast<T*>(wrapper);
}

// The two record types are unrelated to the compiler although they share a layout, so the bytes
// are copied instead of casting the reference. The caller gets an independent value.
AnimatorStateInfo FromNative(const ::AnimatorStateInfo& native)
{
    AnimatorStateInfo info;
    std::memcpy(&info, &native, sizeof info);
    return info;
}

// Builds a managed string for the message and logs it as an error. It returns normally, so the
// accessor that called it goes on and still gives its value.
void LogEventMisuse(const char* text)
{
    Debug::LogError(Managed::StringNew(text));
}
} // namespace

// --- Animator ----------------------------------------------------------------------------------

int32_t Animator::StringToHash(Managed::StringObject* name) { return s_StringToHash(name); }
// The public setter goes through a second method that is registered as private under its own name;
// the Get, Set and Reset members below are paired in the same way. Only the inner one touches the
// slot.
void Animator::SetFloat(int32_t id, float value) { SetFloatID(id, value); }
void Animator::SetFloatID(int32_t id, float value) { s_SetFloatID(this, id, value); }
bool Animator::GetBool(int32_t id) { return GetBoolID(id); }
bool Animator::GetBoolID(int32_t id) { return s_GetBoolID(this, id); }
void Animator::SetBool(int32_t id, bool value) { SetBoolID(id, value); }
void Animator::SetBoolID(int32_t id, bool value) { s_SetBoolID(this, id, value); }
// The name goes to the engine as a string through its own slot and is not hashed here, unlike in
// Play.
void Animator::SetTrigger(Managed::StringObject* name) { SetTriggerString(name); }
// Takes an ID in place of the name and ends in a different slot from the string overload.
void Animator::SetTrigger(int32_t id) { SetTriggerID(id); }
void Animator::SetTriggerString(Managed::StringObject* name) { s_SetTriggerString(this, name); }
void Animator::SetTriggerID(int32_t id) { s_SetTriggerID(this, id); }
// Mirrors SetTrigger: the argument's type decides whether the string slot or the ID slot is used.
void Animator::ResetTrigger(Managed::StringObject* name) { ResetTriggerString(name); }
void Animator::ResetTrigger(int32_t id) { ResetTriggerID(id); }
void Animator::ResetTriggerString(Managed::StringObject* name) { s_ResetTriggerString(this, name); }
void Animator::ResetTriggerID(int32_t id) { s_ResetTriggerID(this, id); }

// The layer index is passed on unchecked; the native record that comes back is copied into the
// script-side type.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex)
{
    return FromNative(s_GetCurrentStateInfo(this, layerIndex));
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int32_t layerIndex)
{
    return FromNative(s_GetNextStateInfo(this, layerIndex));
}

void Animator::set_speed(float value) { s_AnimatorSetSpeed(this, value); }

// The slot yields a general object pointer; the cast gives it the declared type without a runtime
// check, and null stays null.
Object* Animator::get_runtimeAnimatorController()
{
    return static_cast<Object*>(s_GetController(this));
}

// Fills in negative infinity where the caller gave no time. No finite time can be mistaken for it,
// so an explicit 0 keeps its own meaning.
void Animator::Play(Managed::StringObject* stateName, int32_t layer)
{
    Play(stateName, layer, -std::numeric_limits<float>::infinity());
}

// Hashes the name once and continues in the int32_t overload, so every string form of Play ends in
// the same slot as the hash form.
void Animator::Play(Managed::StringObject* stateName, int32_t layer, float normalizedTime)
{
    Play(StringToHash(stateName), layer, normalizedTime);
}

// The last step of all three overloads and the only one that calls the engine.
void Animator::Play(int32_t stateNameHash, int32_t layer, float normalizedTime)
{
    s_AnimatorPlay(this, stateNameHash, layer, normalizedTime);
}

void Animator::RegisterManagedClass()
{
    using namespace Managed;
    // StringToHash is the one static method in this class, so it alone needs these flags.
    const uint16_t s = kMethodPublic | kMethodStatic;
    // The strings are the names managed code sees, and one name may appear more than once:
    // SetTrigger, ResetTrigger and Play are told apart by signature. The casts choose the C++
    // overload, since the address of an overloaded member is otherwise ambiguous. A new overload
    // needs its own line with its own cast.
    ClassBuilder<Animator>(kEngineAssemblyFileName, kEngine, "Animator", ClassOf<Behaviour>(), kSealed)
        .Method<&Animator::StringToHash>("StringToHash", s)
        .Method<&Animator::SetFloat>("SetFloat")
        .Method<&Animator::SetFloatID>("SetFloatID", kMethodPrivate)
        .Method<&Animator::GetBool>("GetBool")
        .Method<&Animator::GetBoolID>("GetBoolID", kMethodPrivate)
        .Method<&Animator::SetBool>("SetBool")
        .Method<&Animator::SetBoolID>("SetBoolID", kMethodPrivate)
        .Method<static_cast<void (Animator::*)(StringObject*)>(&Animator::SetTrigger)>("SetTrigger")
        .Method<static_cast<void (Animator::*)(int32_t)>(&Animator::SetTrigger)>("SetTrigger")
        .Method<&Animator::SetTriggerString>("SetTriggerString", kMethodPrivate)
        .Method<&Animator::SetTriggerID>("SetTriggerID", kMethodPrivate)
        .Method<static_cast<void (Animator::*)(StringObject*)>(&Animator::ResetTrigger)>("ResetTrigger")
        .Method<static_cast<void (Animator::*)(int32_t)>(&Animator::ResetTrigger)>("ResetTrigger")
        .Method<&Animator::ResetTriggerString>("ResetTriggerString", kMethodPrivate)
        .Method<&Animator::ResetTriggerID>("ResetTriggerID", kMethodPrivate)
        .Method<&Animator::GetCurrentAnimatorStateInfo>("GetCurrentAnimatorStateInfo")
        .Method<&Animator::GetNextAnimatorStateInfo>("GetNextAnimatorStateInfo")
        .Method<&Animator::set_speed>("set_speed")
        .Method<&Animator::get_runtimeAnimatorController>("get_runtimeAnimatorController")
        .Method<static_cast<void (Animator::*)(StringObject*, int32_t)>(&Animator::Play)>("Play")
        .Method<static_cast<void (Animator::*)(StringObject*, int32_t, float)>(&Animator::Play)>("Play")
        .Method<static_cast<void (Animator::*)(int32_t, int32_t, float)>(&Animator::Play)>("Play")
        .Done();
}

// --- Records -----------------------------------------------------------------------------------

bool AnimatorStateInfo::IsName(Managed::StringObject* name) const
{
    // The name is hashed once and compared with all three stored hashes, so any of the three forms
    // is accepted. The record holds no text: equality of hashes is the whole test, and two names
    // with the same hash cannot be told apart.
    const int32_t hash = Animator::StringToHash(name);
    return hash == m_FullPath || hash == m_Name || hash == m_Path;
}

// Compares with the tag's hash alone; a state's name never matches here.
bool AnimatorStateInfo::IsTag(Managed::StringObject* tag) const
{
    return Animator::StringToHash(tag) == m_Tag;
}

void AnimatorStateInfo::RegisterManagedClass()
{
    using namespace Managed;
    using I = AnimatorStateInfo;
    // A record without a parent class, hence the nullptr. The fields are private to managed code,
    // which reads them through the getters listed after them.
    ClassBuilder<I>(kEngineAssemblyFileName, kEngine, "AnimatorStateInfo", nullptr, kSealed)
        .Field("m_Name", &I::m_Name, kFieldPrivate)
        .Field("m_Path", &I::m_Path, kFieldPrivate)
        .Field("m_FullPath", &I::m_FullPath, kFieldPrivate)
        .Field("m_NormalizedTime", &I::m_NormalizedTime, kFieldPrivate)
        .Field("m_Length", &I::m_Length, kFieldPrivate)
        .Field("m_Tag", &I::m_Tag, kFieldPrivate)
        .Field("m_Loop", &I::m_Loop, kFieldPrivate)
        .Method<&I::IsName>("IsName")
        .Method<&I::IsTag>("IsTag")
        .Method<&I::get_fullPathHash>("get_fullPathHash")
        .Method<&I::get_nameHash>("get_nameHash")
        .Method<&I::get_shortNameHash>("get_shortNameHash")
        .Method<&I::get_normalizedTime>("get_normalizedTime")
        .Method<&I::get_length>("get_length")
        .Method<&I::get_tagHash>("get_tagHash")
        .Method<&I::get_loop>("get_loop")
        .Done();
}

// The second hash is computed only if the first comparison fails. m_UserName is not consulted, so
// a transition known by its user name has to be asked for with IsUserName.
bool AnimatorTransitionInfo::IsName(Managed::StringObject* name) const
{
    return Animator::StringToHash(name) == m_Name || Animator::StringToHash(name) == m_FullPath;
}

// The counterpart of IsName for the user-given name; it looks at m_UserName only.
bool AnimatorTransitionInfo::IsUserName(Managed::StringObject* name) const
{
    return Animator::StringToHash(name) == m_UserName;
}

void AnimatorTransitionInfo::RegisterManagedClass()
{
    using namespace Managed;
    using I = AnimatorTransitionInfo;
    // Every field is private, so managed code reaches the record through the two name tests and
    // the getters. m_TransitionType, whose offset is asserted at the top, has no getter under its
    // own name.
    ClassBuilder<I>(kEngineAssemblyFileName, kEngine, "AnimatorTransitionInfo", nullptr, kSealed)
        .Field("m_FullPath", &I::m_FullPath, kFieldPrivate)
        .Field("m_UserName", &I::m_UserName, kFieldPrivate)
        .Field("m_Name", &I::m_Name, kFieldPrivate)
        .Field("m_NormalizedTime", &I::m_NormalizedTime, kFieldPrivate)
        .Field("m_AnyState", &I::m_AnyState, kFieldPrivate)
        .Field("m_TransitionType", &I::m_TransitionType, kFieldPrivate)
        .Method<&I::IsName>("IsName")
        .Method<&I::IsUserName>("IsUserName")
        .Method<&I::get_fullPathHash>("get_fullPathHash")
        .Method<&I::get_nameHash>("get_nameHash")
        .Method<&I::get_userNameHash>("get_userNameHash")
        .Method<&I::get_normalizedTime>("get_normalizedTime")
        .Method<&I::get_anyState>("get_anyState")
        .Method<&I::get_entry>("get_entry")
        .Method<&I::get_exit>("get_exit")
        .Done();
}

void HumanLimit::RegisterManagedClass()
{
    using namespace Managed;
    // Registers fields only: managed code gets the type and its private data, but no methods
    // through this call.
    ClassBuilder<HumanLimit>(kEngineAssemblyFileName, kEngine, "HumanLimit", nullptr, kSealed)
        .Field("m_Min", &HumanLimit::m_Min, kFieldPrivate)
        .Field("m_Max", &HumanLimit::m_Max, kFieldPrivate)
        .Field("m_Center", &HumanLimit::m_Center, kFieldPrivate)
        .Field("m_AxisLength", &HumanLimit::m_AxisLength, kFieldPrivate)
        .Field("m_UseDefaultValues", &HumanLimit::m_UseDefaultValues, kFieldPrivate)
        .Done();
}

void HumanBone::RegisterManagedClass()
{
    using namespace Managed;
    // The two names are private and have getter and setter pairs, while limit is registered
    // without the private flag and needs no accessors.
    ClassBuilder<HumanBone>(kEngineAssemblyFileName, kEngine, "HumanBone", nullptr, kSealed)
        .Field("m_BoneName", &HumanBone::m_BoneName, kFieldPrivate)
        .Field("m_HumanName", &HumanBone::m_HumanName, kFieldPrivate)
        .Field("limit", &HumanBone::limit)
        .Method<&HumanBone::get_boneName>("get_boneName")
        .Method<&HumanBone::set_boneName>("set_boneName")
        .Method<&HumanBone::get_humanName>("get_humanName")
        .Method<&HumanBone::set_humanName>("set_humanName")
        .Done();
}

void SkeletonBone::RegisterManagedClass()
{
    using namespace Managed;
    // No field carries the private flag, so there are no accessors to register.
    ClassBuilder<SkeletonBone>(kEngineAssemblyFileName, kEngine, "SkeletonBone", nullptr, kSealed)
        .Field("name", &SkeletonBone::name)
        .Field("position", &SkeletonBone::position)
        .Field("rotation", &SkeletonBone::rotation)
        .Field("scale", &SkeletonBone::scale)
        .Field("transformModified", &SkeletonBone::transformModified)
        .Done();
}

// Converts both managed strings to UTF-8 and passes the limit on as it is. The initialiser is
// positional, so its order must follow the members of HumanBoneNative.
HumanBoneNative ToNative(const HumanBone& bone)
{
    return HumanBoneNative{Managed::StringToUTF8(bone.m_BoneName), Managed::StringToUTF8(bone.m_HumanName),
                           bone.limit};
}

// Only the name needs converting; position, rotation, scale and the flag are handed over
// unchanged. As above, the order of the values is what assigns them to members.
SkeletonBoneNative ToNative(const SkeletonBone& bone)
{
    return SkeletonBoneNative{Managed::StringToUTF8(bone.name), bone.position, bone.rotation, bone.scale,
                              bone.transformModified};
}

void AnimatorClipInfo::RegisterManagedClass()
{
    using namespace Managed;
    // The clip is registered as an instance ID and not as an object reference, so the record
    // itself holds no managed pointer to it.
    ClassBuilder<AnimatorClipInfo>(kEngineAssemblyFileName, kEngine, "AnimatorClipInfo", nullptr, kSealed)
        .Field("m_ClipInstanceID", &AnimatorClipInfo::m_ClipInstanceID, kFieldPrivate)
        .Field("m_Weight", &AnimatorClipInfo::m_Weight, kFieldPrivate)
        .Done();
}

// An enum cannot have a static member function as the classes do, so its registration is a free
// function. The unnamed pointer parameter is never read; its type merely selects the overload.
void RegisterManagedClass(PlayMode*)
{
    Managed::ClassBuilder<PlayMode>(kEngineAssemblyFileName, kEngine, "PlayMode", nullptr, kSealed).Done();
}

// Same scheme as PlayMode: the parameter type picks this overload, and no fields or methods are
// added.
void RegisterManagedClass(QueueMode*)
{
    Managed::ClassBuilder<QueueMode>(kEngineAssemblyFileName, kEngine, "QueueMode", nullptr, kSealed).Done();
}

// Registers the type of AnimationEvent::m_Source, the value that the event's accessors test before
// they answer.
void RegisterManagedClass(AnimationEventSource*)
{
    Managed::ClassBuilder<AnimationEventSource>(kEngineAssemblyFileName, kEngine, "AnimationEventSource", nullptr,
                                                kSealed)
        .Done();
}

// --- Legacy animation --------------------------------------------------------------------------

float AnimationState::get_speed() const { return s_StateGetSpeed(AnimationSelf(this)); }
// Needs no AnimationSelf, because a setter is not const and can pass this directly.
void AnimationState::set_speed(float value) { s_StateSetSpeed(this, value); }

void AnimationState::RegisterManagedClass()
{
    using namespace Managed;
    // The parent is TrackedReference, whereas AnimationClip below derives from Object.
    ClassBuilder<AnimationState>(kEngineAssemblyFileName, kEngine, "AnimationState", ClassOf<TrackedReference>(),
                                 kSealed)
        .Method<&AnimationState::get_speed>("get_speed")
        .Method<&AnimationState::set_speed>("set_speed")
        .Done();
}

// Passes the clip itself as receiver, followed by the target object and the time; neither argument
// is checked here.
void AnimationClip::SampleAnimation(GameObject* go, float time) { s_ClipSample(this, go, time); }

void AnimationClip::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<AnimationClip>(kEngineAssemblyFileName, kEngine, "AnimationClip", ClassOf<Object>(), kSealed)
        .Method<&AnimationClip::SampleAnimation>("SampleAnimation")
        .Done();
}

// The slot's untyped result is cast to a clip without a runtime check and then wrapped in the Ref
// that the signature promises.
Ref<AnimationClip> Animation::get_clip() const
{
    return static_cast<AnimationClip*>(s_AnimationGetClip(AnimationSelf(this)));
}

bool Animation::get_isPlaying() const { return s_AnimationGetIsPlaying(AnimationSelf(this)); }
// Asks about one named animation, while get_isPlaying takes no name and uses a different slot.
bool Animation::IsPlaying(Managed::StringObject* name) const { return s_AnimationIsPlaying(AnimationSelf(this), name); }
// The indexer: reading animation[name] in managed code arrives here and gives the same result as
// the private GetState.
AnimationState* Animation::get_Item(Managed::StringObject* name) const { return GetState(name); }

// Const like the other queries, so it passes itself through AnimationSelf; a null result survives
// the cast as null.
AnimationState* Animation::GetState(Managed::StringObject* name) const
{
    return static_cast<AnimationState*>(s_AnimationGetState(AnimationSelf(this), name));
}

// Without a mode, StopSameLayer is used, as in the string and queued overloads. Both forms without
// a name return void and drop the bool that PlayDefaultAnimation gives.
void Animation::Play() { PlayDefaultAnimation(PlayMode::StopSameLayer); }
void Animation::Play(PlayMode mode) { PlayDefaultAnimation(mode); }
// The enum is cast explicitly because the slot takes an int32_t.
bool Animation::PlayDefaultAnimation(PlayMode mode) { return s_AnimationPlayDefault(this, int32_t(mode)); }
bool Animation::Play(Managed::StringObject* animation) { return Play(animation, PlayMode::StopSameLayer); }

bool Animation::Play(Managed::StringObject* animation, PlayMode mode)
{
    s_AnimationPlay(this, animation, int32_t(mode));
    return true;
}

// Supplies the default play mode; the queue mode must still come from the caller.
AnimationState* Animation::PlayQueued(Managed::StringObject* animation, QueueMode queue)
{
    return PlayQueued(animation, queue, PlayMode::StopSameLayer);
}

// The casts remove the enum types, so from here only the argument order keeps queue and mode
// apart.
AnimationState* Animation::PlayQueued(Managed::StringObject* animation, QueueMode queue, PlayMode mode)
{
    return static_cast<AnimationState*>(s_AnimationPlayQueued(this, animation, int32_t(queue), int32_t(mode)));
}

void Animation::Stop() { s_AnimationStop(this); }
int32_t Animation::GetStateCount() const { return s_AnimationGetStateCount(AnimationSelf(this)); }

// The index goes to the engine as given. AnimationEnumerator relies on this and on GetStateCount
// to walk the states.
AnimationState* Animation::GetStateAtIndex(int32_t index) const
{
    return static_cast<AnimationState*>(s_AnimationGetStateAtIndex(AnimationSelf(this), index));
}

// Each call makes a new enumerator, so nested loops over one Animation do not disturb each other's
// position.
Managed::ObjectHeader* Animation::GetEnumerator() { return AnimationEnumerator::New(this); }

void Animation::RegisterManagedClass()
{
    using namespace Managed;
    // Marks the helpers that only the public members and the enumerator use: GetState,
    // PlayDefaultAnimation, GetStateCount and GetStateAtIndex.
    const uint16_t p = kMethodPrivate;
    using A = Animation;
    // Declares IEnumerable, which is why GetEnumerator is registered as public and virtual: it is
    // called through the interface. The casts on Play and PlayQueued must give the exact return
    // type as well, since two Play overloads return void and two return bool.
    ClassBuilder<A>(kEngineAssemblyFileName, kEngine, "Animation", ClassOf<Behaviour>(), kSealed)
        .Interface(Corlib().m_IEnumerable)
        .Method<&A::get_clip>("get_clip")
        .Method<&A::get_isPlaying>("get_isPlaying")
        .Method<&A::IsPlaying>("IsPlaying")
        .Method<&A::get_Item>("get_Item")
        .Method<&A::GetState>("GetState", p)
        .Method<static_cast<void (A::*)()>(&A::Play)>("Play")
        .Method<static_cast<void (A::*)(PlayMode)>(&A::Play)>("Play")
        .Method<&A::PlayDefaultAnimation>("PlayDefaultAnimation", p)
        .Method<static_cast<bool (A::*)(StringObject*)>(&A::Play)>("Play")
        .Method<static_cast<bool (A::*)(StringObject*, PlayMode)>(&A::Play)>("Play")
        .Method<static_cast<AnimationState* (A::*)(StringObject*, QueueMode)>(&A::PlayQueued)>("PlayQueued")
        .Method<static_cast<AnimationState* (A::*)(StringObject*, QueueMode, PlayMode)>(&A::PlayQueued)>("PlayQueued")
        .Method<&A::Stop>("Stop")
        .Method<&A::GetStateCount>("GetStateCount", p)
        .Method<&A::GetStateAtIndex>("GetStateAtIndex", p)
        .Method<&A::GetEnumerator>("GetEnumerator", kMethodPublic | kMethodVirtual)
        .Done();
}

// Allocates the object and sets its fields directly. The index starts at -1, before the first
// state, because MoveNext advances before it compares.
AnimationEnumerator* AnimationEnumerator::New(Animation* outer)
{
    auto* made = static_cast<AnimationEnumerator*>(Managed::ObjectNew(Managed::ClassOf<AnimationEnumerator>()));
    made->m_Outer = outer;
    made->m_CurrentIndex = -1;
    return made;
}

bool AnimationEnumerator::MoveNext()
{
    // Checked before the count is asked for, so a missing owner surfaces as a managed null
    // reference exception.
    if (m_Outer == nullptr)
        RaiseNullReferenceException();
    // Read anew on each step, so states added or removed during a loop move its end.
    const int32_t count = m_Outer->GetStateCount();
    // With two states the calls leave the index at 0, 1 and 2 and return true, true and false. The
    // index advances on the false result too.
    ++m_CurrentIndex;
    return m_CurrentIndex < count;
}

// Does not test the position: before the first MoveNext it asks for index -1, and after the last
// one for an index equal to the count. What comes back then is decided by GetStateAtIndex.
Managed::ObjectHeader* AnimationEnumerator::get_Current()
{
    if (m_Outer == nullptr)
        RaiseNullReferenceException();
    return m_Outer->GetStateAtIndex(m_CurrentIndex);
}

void AnimationEnumerator::RegisterManagedClass()
{
    using namespace Managed;
    using E = AnimationEnumerator;
    // MoveNext, get_Current and Reset are the members of IEnumerator, so they need the virtual
    // flag to be reached through that interface.
    const uint16_t v = kMethodPublic | kMethodVirtual;
    // Nested in Animation in the engine assembly ("Animation/Enumerator").
    ClassBuilder<E>(kEngineAssemblyFileName, kEngine, "Enumerator", nullptr, kSealed)
        .Interface(Corlib().m_IEnumerator)
        .Field("m_Outer", &E::m_Outer, kFieldPrivate)
        .Field("m_CurrentIndex", &E::m_CurrentIndex, kFieldPrivate)
        .Method<&E::MoveNext>("MoveNext", v)
        .Method<&E::get_Current>("get_Current", v)
        .Method<&E::Reset>("Reset", v)
        .Done();
}

// --- Curves ------------------------------------------------------------------------------------

AnimationCurve::~AnimationCurve() noexcept(false)
{
    // The root finalizer (the header's) runs as this body ends, also when Cleanup raised.
    Cleanup();
}

// A curve without keys still goes through Init, with a null array, so both constructors take the
// same path.
void AnimationCurve::Construct() { Init(nullptr); }
void AnimationCurve::Construct(Managed::Array<Keyframe>* keys) { Init(keys); }

// Allocation and construction are separate steps: ObjectNew yields the object, and Construct then
// runs Init on it. Native callers should use this and not ObjectNew alone, or the curve would
// never be initialised.
AnimationCurve* AnimationCurve::New(Managed::Array<Keyframe>* keys)
{
    auto* made = static_cast<AnimationCurve*>(Managed::ObjectNew(Managed::ClassOf<AnimationCurve>()));
    made->Construct(keys);
    return made;
}

void AnimationCurve::Init(Managed::Array<Keyframe>* keys) { s_CurveInit(this, keys); }
// The counterpart of Init, also run by the destructor. It takes only the curve, so what it
// releases is found through the object itself.
void AnimationCurve::Cleanup() { s_CurveCleanup(this); }
float AnimationCurve::Evaluate(float time) { return s_CurveEvaluate(this, time); }

void AnimationCurve::RegisterManagedClass()
{
    using namespace Managed;
    using C = AnimationCurve;
    // Both Construct overloads are registered as ".ctor", which is how managed code names a
    // constructor; the casts tell them apart. Init and Cleanup are private, leaving Evaluate as
    // the only ordinary method open to scripts.
    ClassBuilder<C>(kEngineAssemblyFileName, kEngine, "AnimationCurve", nullptr, kSealed)
        .Field("m_Ptr", &C::m_Ptr, kFieldPrivate)
        .Method<static_cast<void (C::*)()>(&C::Construct)>(".ctor")
        .Method<static_cast<void (C::*)(Array<Keyframe>*)>(&C::Construct)>(".ctor")
        .Method<&C::Init>("Init", kMethodPrivate)
        .Method<&C::Cleanup>("Cleanup", kMethodPrivate)
        .Method<&C::Evaluate>("Evaluate")
        .Done();
}

// --- Events ------------------------------------------------------------------------------------

void AnimationEvent::Construct()
{
    m_Time = 0.0f;
    m_FunctionName = Managed::StringNew("");
    m_StringParameter = Managed::StringNew("");
    m_ObjectReferenceParameter = nullptr;
    m_FloatParameter = 0.0f;
    m_IntParameter = 0;
    // Stored as a plain int32_t, hence the cast. A new event therefore requires a receiver unless
    // set_messageOptions changes it.
    m_MessageOptions = int32_t(SendMessageOptions::RequireReceiver);
    // NoSource matches neither Legacy nor Animator, so on a newly made event all three guarded
    // getters below log an error.
    m_Source = AnimationEventSource::NoSource;
    m_StateSender = nullptr;
}

// ObjectNew is followed by Construct, so an event made from native code starts with the same
// defaults as one made through the managed ".ctor".
AnimationEvent* AnimationEvent::New()
{
    auto* made = static_cast<AnimationEvent*>(Managed::ObjectNew(Managed::ClassOf<AnimationEvent>()));
    made->Construct();
    return made;
}

// A wrong source is reported, not refused: the error is logged and the stored pointer is returned
// all the same. For an event just constructed that means one log entry and null.
AnimationState* AnimationEvent::get_animationState() const
{
    if (m_Source != AnimationEventSource::Legacy)
        LogEventMisuse("AnimationEvent was not fired by Animation component, you shouldn't use "
                       "AnimationEvent.animationState");
    return m_StateSender;
}

// The same pattern for the other source: anything but Animator logs, then the stored record is
// returned by value, so changes to the result do not reach the event.
AnimatorStateInfo AnimationEvent::get_animatorStateInfo() const
{
    if (m_Source != AnimationEventSource::Animator)
        LogEventMisuse("AnimationEvent was not fired by Animator component, you shouldn't use "
                       "AnimationEvent.animatorStateInfo");
    return m_AnimatorStateInfo;
}

// Needs the same source as get_animatorStateInfo, so for an event fired by an Animator both
// records can be read without an error.
AnimatorClipInfo AnimationEvent::get_animatorClipInfo() const
{
    if (m_Source != AnimationEventSource::Animator)
        LogEventMisuse("AnimationEvent was not fired by Animator component, you shouldn't use "
                       "AnimationEvent.animatorClipInfo");
    return m_AnimatorClipInfo;
}

void AnimationEvent::RegisterManagedClass()
{
    using namespace Managed;
    using E = AnimationEvent;
    // The field list has to keep step with AnimationEventScriptFields, whose size is asserted at
    // the top, because the engine writes these fields directly. All are private to managed code;
    // scripts go through the accessors, and get_isFiredByLegacy and get_isFiredByAnimator let them
    // learn the source before calling a guarded getter.
    ClassBuilder<E>(kEngineAssemblyFileName, kEngine, "AnimationEvent", nullptr, kSealed)
        .Field("m_Time", &E::m_Time, kFieldPrivate)
        .Field("m_FunctionName", &E::m_FunctionName, kFieldPrivate)
        .Field("m_StringParameter", &E::m_StringParameter, kFieldPrivate)
        .Field("m_ObjectReferenceParameter", &E::m_ObjectReferenceParameter, kFieldPrivate)
        .Field("m_FloatParameter", &E::m_FloatParameter, kFieldPrivate)
        .Field("m_IntParameter", &E::m_IntParameter, kFieldPrivate)
        .Field("m_MessageOptions", &E::m_MessageOptions, kFieldPrivate)
        .Field("m_Source", &E::m_Source, kFieldPrivate)
        .Field("m_StateSender", &E::m_StateSender, kFieldPrivate)
        .Field("m_AnimatorStateInfo", &E::m_AnimatorStateInfo, kFieldPrivate)
        .Field("m_AnimatorClipInfo", &E::m_AnimatorClipInfo, kFieldPrivate)
        .Method<&E::Construct>(".ctor")
        .Method<&E::get_data>("get_data")
        .Method<&E::set_data>("set_data")
        .Method<&E::get_stringParameter>("get_stringParameter")
        .Method<&E::set_stringParameter>("set_stringParameter")
        .Method<&E::get_floatParameter>("get_floatParameter")
        .Method<&E::set_floatParameter>("set_floatParameter")
        .Method<&E::get_intParameter>("get_intParameter")
        .Method<&E::set_intParameter>("set_intParameter")
        .Method<&E::get_objectReferenceParameter>("get_objectReferenceParameter")
        .Method<&E::set_objectReferenceParameter>("set_objectReferenceParameter")
        .Method<&E::get_functionName>("get_functionName")
        .Method<&E::set_functionName>("set_functionName")
        .Method<&E::get_time>("get_time")
        .Method<&E::set_time>("set_time")
        .Method<&E::get_messageOptions>("get_messageOptions")
        .Method<&E::set_messageOptions>("set_messageOptions")
        .Method<&E::get_isFiredByLegacy>("get_isFiredByLegacy")
        .Method<&E::get_isFiredByAnimator>("get_isFiredByAnimator")
        .Method<&E::get_animationState>("get_animationState")
        .Method<&E::get_animatorStateInfo>("get_animatorStateInfo")
        .Method<&E::get_animatorClipInfo>("get_animatorClipInfo")
        .Done();
}
} // namespace OrvexEngine
