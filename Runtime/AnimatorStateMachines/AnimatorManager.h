#pragma once
// AnimatorManager: the two update lists of the animators and the four player-loop passes over them.
// The state pass advances state machines and root motion, the write pass writes the results into
// the scene; each runs as one job group per step on the engine's workers, waited on in order.

#include <cstddef>
#include <cstdint>

#include "Runtime/ObjectModel/Memory/dynamic_array.h"

class Animator;

class AnimatorManager
{
public:
    AnimatorManager();
    virtual ~AnimatorManager();
    AnimatorManager(const AnimatorManager&) = delete;
    AnimatorManager& operator=(const AnimatorManager&) = delete;

    virtual void FixedStatePass();
    virtual void FixedWritePass();
    virtual void StatePass();
    virtual void WritePass();

    // Appends when enabled, active and with a controller reference; no test for an entry.
    void AddAnimator(Animator& animator);
    // Swap-removes from each list the animator is in.
    void RemoveAnimator(Animator& animator);

    // One batch: the state and/or write pass over count animators.
    static void UpdateAnimators(Animator* const* animators, size_t count, float deltaTime, bool doStatePass,
                                bool doWritePass, float unscaledDeltaTime);
    // Whether the per-frame passes run: time passed, or the game is paused while real time passes.
    static bool ShouldUpdateFrame(float deltaTime, float timeScale, double unscaledDeltaTime);

    const dynamic_array<Animator*>& GetUpdateList() const { return m_UpdateList; }
    const dynamic_array<Animator*>& GetFixedUpdateList() const { return m_FixedUpdateList; }

    // The job records a pass keeps on the stack (16 n + 15 below 2000 bytes).
    static constexpr size_t kMaxStackJobRecords = 124;

private:
    void RunFixedPass(bool statePass);
    void RunFramePass(bool statePass);

    dynamic_array<Animator*> m_UpdateList;
    dynamic_array<Animator*> m_FixedUpdateList;
};

// The instance made when the Animator class initialises; null before and after.
AnimatorManager* GetAnimatorManagerPtr();
void CreateAnimatorManager();
void DestroyAnimatorManager();
