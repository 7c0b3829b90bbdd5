#pragma once
// The animation asset: keyframed curves addressed by transform path and attribute, optionally
// compressed rotation curves, the compiled muscle clip blob the animator evaluates, its value
// bindings and the clip's events.

#include "Runtime/AnimationData/AnimationEvent.h"
#include "Runtime/AnimationData/Mecanim/ClipMuscleConstant.h"
#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"
#include "Runtime/AnimationData/Motion.h"
#include "Runtime/MeshRendering/CompressedAnimationCurve.h"
#include "Runtime/ObjectModel/Memory/dynamic_array.h"
#include "Runtime/PlatformServices/Math/AABB.h"
#include "Runtime/PlatformServices/Math/AnimationCurve.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <string>
#include <utility>
#include <vector>

struct Vector3Curve
{
    Vector3Curve();
    std::string path;
    AnimationCurveVec3 curve;
    uint32_t hash = 0; // set by the legacy binding; never stored
    static const char* GetTypeString() { return "Vector3Curve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct FloatCurve
{
    FloatCurve();
    AnimationCurve curve;
    std::string attribute;
    std::string path;
    int32_t classID = 0;
    PPtr<Object> script;
    uint32_t hash = 0;
    static const char* GetTypeString() { return "FloatCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct PPtrKeyframe
{
    float time = 0;
    PPtr<Object> value;
    static const char* GetTypeString() { return "PPtrKeyframe"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct PPtrCurve
{
    dynamic_array<PPtrKeyframe> curve;
    std::string attribute;
    std::string path;
    int32_t classID = 0;
    PPtr<Object> script;
    static const char* GetTypeString() { return "PPtrCurve"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    uint16_t classID = 0;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct AnimationClipBindingConstant
{
    dynamic_array<GenericBinding> genericBindings;
    dynamic_array<PPtr<Object>> pptrCurveMapping;
    static const char* GetTypeString() { return "AnimationClipBindingConstant"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

template <> struct SerializeTraits<QuaternionCurve> : SerializeTraitsBase<QuaternionCurve>
{
    static constexpr bool MightContainPPtr() { return false; }
    static const char* GetTypeString(const QuaternionCurve* = nullptr) { return "QuaternionCurve"; }
    template <class TransferFunction> static void Transfer(QuaternionCurve& data, TransferFunction& transfer);
};

// A legacy state's link in the list of states that play a clip.
struct ClipStateListNode
{
    ClipStateListNode* previous = this;
    ClipStateListNode* next = this;
};

class AnimationClip : public Motion
{
    ORVEX_OBJECT_CLASS(AnimationClip, Motion, 74, false)
    ORVEX_DECLARE_TRANSFER
public:
    using ClipChangedCallback = void (*)(AnimationClip* clip, ClipStateListNode& states);
    // Transfer option: a compressed clip stores no compressed-curve list.
    static constexpr UInt32 kOmitCompressedCurves = 0x02000000;

    AnimationClip(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AnimationClip() override;

    static void RegisterClassWithRenames();

    void AfterLoad(int mode) override;
    void PrepareForDestroy() override;
    void SetName(const char* name) override;

    float GetDuration() override;
    float GetAverageAngularSpeed() override;
    Vector3f GetAverageSpeed() override;
    float GetEffectiveSpeed() override;
    bool IsLooping() override;
    bool IsHumanMotion() override;
    bool IsLegacy() override { return m_Legacy; }

    // The clips this motion plays: the clip itself.
    virtual dynamic_array<PPtr<Object>> CollectClips();

    // (start, stop), computed once until the next AfterLoad.
    std::pair<float, float> GetRange();
    bool HasEvents() const { return !m_Events.empty(); }
    // Null when the clip has no muscle clip or its stored size was 0.
    mecanim::ClipMuscleConstant* GetMuscleClip() const;
    static void SetClipChangedCallback(ClipChangedCallback callback);
    static ClipChangedCallback GetClipChangedCallback();
    // The legacy states that play this clip (their nodes are linked here by the states).
    ClipStateListNode& GetLegacyStateList() { return m_States; }
    // Calls FireEvent for the events between two clip times (an animator's playback step);
    // a wrapped step (from > to forward, from < to in reverse) fires both sides of the wrap.
    void FireAnimationEvents(float from, float to, Component& component, const uint32_t* stateInfo,
                             const AnimatorClipInfo* clipInfo, bool startInclusive, bool reverse);

    void CompressRotationCurves(std::vector<CompressedAnimationCurve>& out);
    void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& list);

    // Fills the muscle clip in place (builders and tests): a fresh blob from the clip's allocator.
    mecanim::ClipMuscleConstant& NewMuscleClip();
    mecanim::memory::ChainedAllocator& GetClipAllocator() { return m_ClipAllocator; }
    // Bytes the muscle clip takes when read into one fresh block: what a writer stores as
    // m_MuscleClipSize.
    uint32_t MeasureMuscleClipSize();

    std::vector<QuaternionCurve> m_RotationCurves;
    std::vector<Vector3Curve> m_PositionCurves;
    std::vector<Vector3Curve> m_ScaleCurves;
    std::vector<FloatCurve> m_FloatCurves;
    std::vector<PPtrCurve> m_PPtrCurves;
    std::vector<AnimationEvent> m_Events;
    float m_SampleRate = 60;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    int32_t m_WrapMode = 0;
    bool m_Legacy = false;
    uint32_t m_MuscleClipSize = 0;
    AnimationClipBindingConstant m_ClipBindingConstant;
    AABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};

private:
    template <class TransferFunction> void TransferRotationCurves(TransferFunction& transfer);
    template <class TransferFunction> void TransferMuscleClip(TransferFunction& transfer);
    void UpgradeMotionCurveNames();
    void DeriveGenericBindings();
    // A default muscle clip in a fresh allocator, size 0: what a clip keeps when its stored blob
    // cannot be trusted.
    void ResetToDefaultMuscleClip();

    mecanim::memory::ChainedAllocator m_ClipAllocator{4096};
    ClipStateListNode m_States;
    mecanim::ClipMuscleConstant* m_MuscleClip = nullptr;
    std::pair<float, float> m_CachedRange{0.0f, 0.0f};
};
