#pragma once
// A controller that presents a base controller with some clips replaced. It uses its base and the
// clips it plays, drops its clip bindings when either changes and passes a base change on to its
// own users, so a chain of overrides stays in step.

#include "Runtime/AnimationData/Mecanim/MecanimMemory.h"
#include "Runtime/AnimationData/RuntimeAnimatorController.h"

#include <vector>

struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;
    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class AnimatorOverrideController : public RuntimeAnimatorController
{
    ORVEX_OBJECT_CLASS(AnimatorOverrideController, RuntimeAnimatorController, 221, false)
    ORVEX_DECLARE_TRANSFER
public:
    AnimatorOverrideController(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AnimatorOverrideController() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void PrepareForDestroy() override;
    void AfterLoad(int mode) override;

    const mecanim::ControllerConstant* GetControllerConstant() override;
    mecanim::ControllerBindingSet* GetControllerBindingSet() override;
    const AnimationClipVector& GetAnimationClips() override;
    std::string GetStringForID(uint32_t id) override;
    const dynamic_array<PPtr<MonoBehaviour>>* GetStateMachineBehaviours() override;
    const mecanim::StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() override;
    bool IsMultiThreadedStateMachine() override;
    mecanim::ControllerConstant* BuildControllerForClip(AnimationClip* clip,
                                                        mecanim::memory::Allocator& allocator) override;
    AnimationClipVector CollectAnimationClips() override;

    virtual void BuildAnimationSetBindings();
    virtual void FreeAnimationSetBindings();

    // The base controller when it exists and its chain of bases has no cycle.
    RuntimeAnimatorController* GetBase() const;
    // Changes the base and links to it (tools and tests; a load does this in AfterLoad).
    void SetController(PPtr<RuntimeAnimatorController> controller);
    bool IsLinkedToBase() const { return m_ControllerNode.GetTarget() != nullptr; }
    bool HasBindings() const { return m_Bindings != nullptr; }

    // Message handlers: the base changed (passed on to this object's users) or a used clip did.
    void OnBaseControllerChanged();
    void OnClipChanged();

    PPtr<RuntimeAnimatorController> m_Controller;
    std::vector<AnimationClipOverride> m_Clips;

private:
    // Both clip lists from one rule; checkOverride false keeps a pair's override as stored.
    void BuildClipList(AnimationClipVector& out, bool checkOverride);

    mecanim::ControllerBindingSet* m_Bindings = nullptr;
    mecanim::memory::MecanimAllocator m_BindingsAllocator;
    UserListNode m_ControllerNode;
    AnimationClipVector m_ClipCache;
    bool m_PassingChangeOn = false;
};
