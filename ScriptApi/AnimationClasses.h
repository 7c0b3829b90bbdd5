#pragma once
// The animation family's script classes: the Animator's records (state, transition and clip
// information), the legacy OrvexEngine.Animation (the component's wrapper) with its enumerator and
// OrvexEngine.AnimationState (a tracked wrapper: the native state's address after the header,
// cleared when the state is deleted), AnimationClip, AnimationCurve (owns a native curve) and the
// AnimationEvent record a receiver gets. The Animator's own members are in EngineObjects.h. The
// natives of the legacy classes are AnimationInternalCalls.cpp's; the Animator's are the animator's.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/TrackedReference.h"
#include "ScriptApi/Vector3.h"

#include <cstdint>
#include <string>

namespace OrvexEngine
{
enum class PlayMode : int32_t
{
    StopSameLayer = 0,
    StopAll = 4,
};

enum class QueueMode : int32_t
{
    CompleteOthers = 0,
    PlayNow = 2,
};

enum class AnimationEventSource : int32_t
{
    NoSource = 0,
    Legacy = 1,
    Animator = 2,
};

// What GetCurrentAnimatorStateInfo answers; the hash tests run here, the hashes through the
// Animator's StringToHash (one native call each).
struct AnimatorStateInfo
{
    int32_t m_Name;     // hash of the short name
    int32_t m_Path;     // hash of the name within its layer
    int32_t m_FullPath; // hash of the full path
    float m_NormalizedTime;
    float m_Length;
    int32_t m_Tag;
    int32_t m_Loop;

    // Full path, then short name, then layer path.
    bool IsName(Managed::StringObject* name) const;
    bool IsTag(Managed::StringObject* tag) const;
    int32_t get_fullPathHash() const { return m_FullPath; }
    int32_t get_nameHash() const { return m_Path; }
    int32_t get_shortNameHash() const { return m_Name; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    float get_length() const { return m_Length; }
    int32_t get_tagHash() const { return m_Tag; }
    bool get_loop() const { return m_Loop != 0; }

    static void RegisterManagedClass();
};

struct AnimatorTransitionInfo
{
    static constexpr int32_t kEntry = 2;
    static constexpr int32_t kExit = 4;

    int32_t m_FullPath;
    int32_t m_UserName;
    int32_t m_Name;
    float m_NormalizedTime;
    bool m_AnyState; // one byte here, a word when it crosses to native code
    int32_t m_TransitionType;

    // The name hash, else (hashed again) the full path.
    bool IsName(Managed::StringObject* name) const;
    bool IsUserName(Managed::StringObject* name) const;
    int32_t get_fullPathHash() const { return m_FullPath; }
    int32_t get_nameHash() const { return m_Name; }
    int32_t get_userNameHash() const { return m_UserName; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    bool get_anyState() const { return m_AnyState; }
    bool get_entry() const { return (m_TransitionType & kEntry) != 0; }
    bool get_exit() const { return (m_TransitionType & kExit) != 0; }

    static void RegisterManagedClass();
};

struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID;
    float m_Weight;

    static void RegisterManagedClass();
};

// A muscle's range of a humanoid bone.
struct HumanLimit
{
    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Center;
    float m_AxisLength;
    int32_t m_UseDefaultValues;

    static void RegisterManagedClass();
};

// A humanoid bone: the model's bone name, the human bone it stands for, and its limit.
struct HumanBone
{
    Managed::StringObject* m_BoneName;
    Managed::StringObject* m_HumanName;
    HumanLimit limit;

    Managed::StringObject* get_boneName() const { return m_BoneName; }
    void set_boneName(Managed::StringObject* value) { m_BoneName = value; }
    Managed::StringObject* get_humanName() const { return m_HumanName; }
    void set_humanName(Managed::StringObject* value) { m_HumanName = value; }

    static void RegisterManagedClass();
};

// A bone of the model's skeleton at rest.
struct SkeletonBone
{
    Managed::StringObject* name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    int32_t transformModified;

    static void RegisterManagedClass();
};

// What native code receives for the two bone records: the strings as UTF-8 copies that live only
// as long as the copy (freed after the call).
struct HumanBoneNative
{
    std::string boneName;
    std::string humanName;
    HumanLimit limit;
};
struct SkeletonBoneNative
{
    std::string name;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    int32_t transformModified;
};
HumanBoneNative ToNative(const HumanBone& bone);
SkeletonBoneNative ToNative(const SkeletonBone& bone);

struct AnimationState : TrackedReference
{
    float get_speed() const;
    void set_speed(float value);

    static void RegisterManagedClass();
};

struct AnimationClip : Object
{
    // Poses the game object's hierarchy as the clip is at that time.
    void SampleAnimation(GameObject* go, float time);

    static void RegisterManagedClass();
};

struct Animation : Behaviour
{
    Ref<AnimationClip> get_clip() const;
    bool get_isPlaying() const;
    bool IsPlaying(Managed::StringObject* name) const;
    // The state of that clip, or null.
    AnimationState* get_Item(Managed::StringObject* name) const;
    AnimationState* GetState(Managed::StringObject* name) const;
    void Play();
    void Play(PlayMode mode);
    bool PlayDefaultAnimation(PlayMode mode);
    bool Play(Managed::StringObject* animation);
    // Always true.
    bool Play(Managed::StringObject* animation, PlayMode mode);
    AnimationState* PlayQueued(Managed::StringObject* animation, QueueMode queue);
    AnimationState* PlayQueued(Managed::StringObject* animation, QueueMode queue, PlayMode mode);
    void Stop();
    int32_t GetStateCount() const;
    AnimationState* GetStateAtIndex(int32_t index) const;
    Managed::ObjectHeader* GetEnumerator();

    static void RegisterManagedClass();
};

// Animation's enumerator over its states: each step asks the count again, so clips changed
// during the walk move where it stops.
struct AnimationEnumerator : Managed::ObjectHeader
{
    Animation* m_Outer;
    int32_t m_CurrentIndex;

    AnimationEnumerator(const AnimationEnumerator&) = delete;
    static AnimationEnumerator* New(Animation* outer);
    bool MoveNext();
    Managed::ObjectHeader* get_Current();
    void Reset() { m_CurrentIndex = -1; }

    static void RegisterManagedClass();
};

struct Keyframe
{
    float m_Time, m_Value, m_InTangent, m_OutTangent;
};
void RegisterManagedClass(Keyframe*);

// Owns a native curve from its constructor to its finalizer.
struct AnimationCurve : Managed::ObjectHeader
{
    void* m_Ptr; // the native curve; an IntPtr to scripts

    AnimationCurve(const AnimationCurve&) = delete;
    // The finalizer: Cleanup, then the root finalizer even when Cleanup raised; the exception
    // leaves afterwards.
    ~AnimationCurve() noexcept(false);

    void Construct(); // Init(null): an empty curve
    void Construct(Managed::Array<Keyframe>* keys);
    static AnimationCurve* New(Managed::Array<Keyframe>* keys = nullptr);
    void Init(Managed::Array<Keyframe>* keys);
    void Cleanup();
    float Evaluate(float time);

    static void RegisterManagedClass();
};

// The record a clip's event hands its receiver; the engine writes the same fields in the same
// order (AnimationEventScriptFields).
struct AnimationEvent : Managed::ObjectHeader
{
    float m_Time;
    Managed::StringObject* m_FunctionName;
    Managed::StringObject* m_StringParameter;
    Object* m_ObjectReferenceParameter;
    float m_FloatParameter;
    int32_t m_IntParameter;
    int32_t m_MessageOptions;
    AnimationEventSource m_Source;
    AnimationState* m_StateSender;
    AnimatorStateInfo m_AnimatorStateInfo;
    AnimatorClipInfo m_AnimatorClipInfo;

    AnimationEvent(const AnimationEvent&) = delete;
    // Empty texts, everything else zero.
    void Construct();
    static AnimationEvent* New();

    Managed::StringObject* get_data() const { return m_StringParameter; }
    void set_data(Managed::StringObject* value) { m_StringParameter = value; }
    Managed::StringObject* get_stringParameter() const { return m_StringParameter; }
    void set_stringParameter(Managed::StringObject* value) { m_StringParameter = value; }
    float get_floatParameter() const { return m_FloatParameter; }
    void set_floatParameter(float value) { m_FloatParameter = value; }
    int32_t get_intParameter() const { return m_IntParameter; }
    void set_intParameter(int32_t value) { m_IntParameter = value; }
    Object* get_objectReferenceParameter() const { return m_ObjectReferenceParameter; }
    void set_objectReferenceParameter(Object* value) { m_ObjectReferenceParameter = value; }
    Managed::StringObject* get_functionName() const { return m_FunctionName; }
    void set_functionName(Managed::StringObject* value) { m_FunctionName = value; }
    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    SendMessageOptions get_messageOptions() const { return SendMessageOptions(m_MessageOptions); }
    void set_messageOptions(SendMessageOptions value) { m_MessageOptions = int32_t(value); }
    bool get_isFiredByLegacy() const { return m_Source == AnimationEventSource::Legacy; }
    bool get_isFiredByAnimator() const { return m_Source == AnimationEventSource::Animator; }
    // These three log an error when the event came from the other source, and answer the field
    // all the same.
    AnimationState* get_animationState() const;
    AnimatorStateInfo get_animatorStateInfo() const;
    AnimatorClipInfo get_animatorClipInfo() const;

    static void RegisterManagedClass();
};

void RegisterManagedClass(PlayMode*);
void RegisterManagedClass(QueueMode*);
void RegisterManagedClass(AnimationEventSource*);
} // namespace OrvexEngine

// Registers the internal calls of OrvexEngine.Animation and OrvexEngine.AnimationState, and the
// four of AnimationClip.SampleAnimation and OrvexEngine.AnimationCurve.
void RegisterAnimationInternalCalls();
// The curve's three alone: RegisterScriptApiClasses registers them with the class, since the
// script serializer constructs curves wherever the class exists.
void RegisterAnimationCurveInternalCalls();
