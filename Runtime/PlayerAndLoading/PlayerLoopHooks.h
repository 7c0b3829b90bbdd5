#pragma once
// The per-frame hooks of the optional engine modules and the frame statistics record. A module
// fills its entries once, when it initialises, and never clears them; the player loop tests each
// entry before calling it, so an absent module costs one load and one comparison per call point.

#include <cstdint>

using PlayerLoopHook = void (*)();

// The entries in table order; the comment names the frame step that calls each.
struct PlayerLoopHookTable
{
    PlayerLoopHook NavigationPreUpdate = nullptr;   // before the behaviour update
    PlayerLoopHook NavigationPostUpdate = nullptr;  // after the behaviour update
    PlayerLoopHook AnimatorFixedStepPost = nullptr; // end of each fixed step
    PlayerLoopHook AnimatorUpdatePost = nullptr;    // after AnimationStep in the update phase
    PlayerLoopHook AnimatorUpdatePre = nullptr;     // first of the update-phase animation
    PlayerLoopHook AnimatorFixedStepPre = nullptr;  // before the physics step
    PlayerLoopHook PhysicsFixedStep = nullptr;
    PlayerLoopHook PhysicsFixedStepsEnd = nullptr;
    PlayerLoopHook PhysicsTimeStopped = nullptr;     // time scale at most 0.000001
    PlayerLoopHook PhysicsPreRender = nullptr;       // device valid only
    PlayerLoopHook PhysicsFixedStepsBegin = nullptr; // first fixed step of a frame only
    PlayerLoopHook Physics2DFixedStepsEnd = nullptr;
    PlayerLoopHook Physics2DFixedStep = nullptr;
    PlayerLoopHook AnimationStep = nullptr; // in each fixed step and in the update phase
    PlayerLoopHook CanvasPreRender3 = nullptr;
    PlayerLoopHook CanvasPreRender4 = nullptr;
    PlayerLoopHook CanvasAfterCameras = nullptr; // inside PlayerRender
    PlayerLoopHook CanvasFrameStart = nullptr;
    PlayerLoopHook CanvasPreRender1 = nullptr; // camera rendering calls it too
    PlayerLoopHook CanvasPreRender2 = nullptr; // camera rendering calls it too
    PlayerLoopHook TextRenderingFrameStart = nullptr;
    PlayerLoopHook ParticlesPreLateUpdate = nullptr;
    PlayerLoopHook ParticlesPreRenderers = nullptr;
    PlayerLoopHook ParticleModulesPostLateUpdate = nullptr;
    PlayerLoopHook WindPreUpdate = nullptr;
    PlayerLoopHook GIPostRenderers = nullptr;
};

// The process-wide table that module initialisers write.
extern PlayerLoopHookTable PlayerLoopHooks;

// Time spent in the phases of the current frame, in monotonic ticks (GetFrameStatsTicks). Zeroed
// when a frame is presented, after the device's present has read it; the render time of a frame
// is added once presenting returned, so it lands in the next frame's record.
struct FrameStatsRecord
{
    uint64_t fixedBehaviourTime = 0;
    uint64_t physicsTime = 0;
    uint64_t behaviourTime = 0;
    uint64_t coroutineTime = 0;
    uint64_t skinningTime = 0;
    uint64_t animationTime = 0;
    uint64_t renderTime = 0;
    int32_t fixedStepCount = 0; // stored each frame, not accumulated
};

FrameStatsRecord* GetFrameStatsRecord();
// The monotonic 64-bit tick counter the record is measured in (nanoseconds here).
uint64_t GetFrameStatsTicks();
