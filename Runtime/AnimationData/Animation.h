#pragma once
// Animation (class 111): the legacy animation component. Its clips become AnimationStates (built
// on first use); once per update (the frame after the scripts' Update, or the fixed step with
// m_AnimatePhysics) it advances the enabled states, starts queued clones whose time has come and
// blends the states' curves by layer and weight into transforms, active flags, blend shapes,
// material properties and numeric fields below its game object. With culling type 1 it updates
// only while a renderer below it is visible.

#include "Runtime/AnimationData/LegacyCurveBinding.h"
#include "Runtime/ObjectModel/Behaviour.h"
#include "Runtime/PlayerAndLoading/Serialize/PPtr.h"

#include <string>
#include <vector>

class AnimationClip;
class Transform;
struct AnimationState;

class Animation : public Behaviour
{
    ORVEX_OBJECT_CLASS(Animation, Behaviour, 111, false)
    ORVEX_DECLARE_TRANSFER
public:
    enum PlayMode : int32_t
    {
        kStopSameLayer = 0,
        kPlayQueuedMode = 1,
        kStopAll = 4,
    };
    static constexpr int32_t kQueueCompleteOthers = 0;
    static constexpr int kMaxActiveStates = 32;

    Animation(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Animation() override;

    static void InitializeClass();
    static void CleanupClass();
    static void RegisterClassWithRenames();

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- Scripting operations (all build the states first unless said)
    void BuildAnimationStates();
    AnimationState* GetState(const std::string& name);
    AnimationState* FindStateWithClip(const AnimationClip* clip);
    bool Play(const std::string& name, int32_t playMode);
    void PlayState(AnimationState& state, int32_t playMode);
    bool PlayDefaultAnimation(int32_t playMode);
    void CrossFade(const std::string& name, float fadeLength, int32_t playMode);
    AnimationState* PlayQueued(const std::string& name, float fadeLength, int32_t queueMode,
                               int32_t playMode);
    void CrossFadeState(AnimationState& target, float fadeLength, int32_t playMode, bool stopQueued);
    AnimationState* QueueCrossFade(AnimationState& state, float fadeLength, int32_t queueMode,
                                   int32_t playMode);
    // No lazy build: only states that exist stop; the queue is emptied.
    void Stop();
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name);
    int GetStateCount();
    AnimationState* GetStateAtIndex(int index);

    // One update at the time manager's time (seconds).
    void UpdateAnimation(double time);
    void SetVisible(bool visible);

    // --- Sampling (the legacy curve binding)
    void Sample();
    void RebuildBindings();
    void ValidateBindings();
    bool UpdateActiveStates();
    void BlendActiveStates();
    void BlendAllStates();
    void NotifyAnimatedTransforms();
    void SortStates();

    const std::vector<AnimationState*>& GetStates() const { return m_AnimationStates; }
    const std::vector<BoundCurveRecord>& GetBoundCurves() const { return m_BoundCurves; }
    uint32_t GetDirtyFlags() const { return m_DirtyFlags; }
    int GetActiveStateCount() const { return m_ActiveStateCount; }
    size_t GetQueueSize() const { return m_Queue.size(); }
    bool IsInUpdateList() const { return m_ListNode.IsLinked(); }
    // Whether the component sits in the fixed-step list.
    bool IsInFixedStepList() const;
    bool IsVisible() const { return m_Visible; }
    const std::vector<Transform*>& GetAnimatedRoots() const { return m_AnimatedRoots; }
    uint32_t GetAnimatedChannels() const { return m_AnimatedChannels; }

    // Serialized.
    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = 0;

    // The module's update routine (both player-loop hooks).
    static void UpdateAnimationModule();

    // A link in one of the module's two update lists (a head has no owner).
    struct ListNode
    {
        ListNode* prev = nullptr;
        ListNode* next = nullptr;
        Animation* owner = nullptr;
        bool IsLinked() const { return next != nullptr; }
        void Unlink();
        void InsertBefore(ListNode& position);
    };
    ListNode m_ListNode;

private:
    struct QueuedAnimation
    {
        int32_t playMode;
        float fadeLength;
        AnimationState* state;
    };

    bool ContainsState(const AnimationState* state) const;
    AnimationState* CloneState(AnimationState& source);
    void ProcessQueue(bool& needsSample);
    void RebuildCullingRenderers();
    void ClearCullingRenderers();
    void FreeBoundCurves();
    void DeleteAllStates();
    static void OnRendererEvent(void* userData, Object* renderer, int eventCode);
    void BlendCurve(size_t curveIndex, AnimationState* const* states, int count, const float* weights,
                    const uint8_t* takesPart, bool generalPath, Object*& lastFieldTarget);

    std::vector<AnimationState*> m_AnimationStates;
    AnimationState* m_ActiveStates[kMaxActiveStates] = {};
    int m_ActiveStateCount = 0;
    uint32_t m_DirtyFlags = 0;
    std::vector<BoundCurveRecord> m_BoundCurves;
    std::vector<Transform*> m_AnimatedRoots;
    uint32_t m_AnimatedChannels = 0;
    std::vector<QueuedAnimation> m_Queue;
    std::vector<Object*> m_CullingRenderers;
    bool m_Visible = false;
};

// The text a script exception carries for a bad state index.
inline constexpr const char* kAnimationStateOutOfBounds = "Animation State out of bounds!";
