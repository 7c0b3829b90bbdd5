#pragma once
// A player for the built sample's track, for the checks that run it: it looks ahead along the
// runner's heading with the physics' raycasts (the obstacles' own colliders, the water's too) and
// answers the move a person would swipe now: into a turn's lane while the turn is under way, to a
// clear lane beside an obstacle ahead, over a low one with a jump, under one that spares a sliding
// runner with a slide. Nothing reaches the game from here: the caller swipes the move through the
// touch table.

#include "Classes/tests/BuiltRunTestSupport.h"

#include "Game/Run/AnimationController.h"
#include "Game/Run/BoostsManager.h"
#include "Game/Run/CharacterController.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/AnimationClasses.h"
#include "ScriptApi/Physics.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace TrackPilot
{
enum class Move
{
    kNone,
    kLeft,
    kRight,
    kJump,
    kSlide,
};

// The swipe of a move on the small phone, in pixels (right and up positive).
inline void SwipeOf(Move move, float& dx, float& dy)
{
    constexpr float kLength = 300.0f;
    dx = move == Move::kLeft ? -kLength : move == Move::kRight ? kLength : 0.0f;
    dy = move == Move::kJump ? kLength : move == Move::kSlide ? -kLength : 0.0f;
}

// What stands in one lane ahead: the nearest collider's distance and what may pass it.
struct LaneAhead
{
    float distance = 1e9f;
    bool high = false;      // something at a standing runner's chest or head: no jump clears it
    bool slideable = false; // its tag spares a sliding runner
    bool wall = false;      // a turn's wall or the like, which kills whatever the runner does
};

inline bool PilotTagSparesASlide(const std::string& tag)
{
    return tag == "Collision_Hit_Ignore_Slide" || tag == "Collision_Hit_Crate";
}

// Rays along the heading from the runner's place moved `across` lanes' metres sideways, at the
// heights of a runner's body, each a capsule's width apart; the default layer and the water.
inline LaneAhead PilotLook(cCharacterController& controller, float across, float from, float range, bool pickups = false)
{
    using OrvexEngine::Vector3;
    LaneAhead ahead;
    bool allSpareASlide = true;
    OrvexEngine::Ref<OrvexEngine::Transform> holder = controller.m_RunnerHolder->get_transform();
    const Vector3 forward = holder->get_forward();
    const Vector3 right = holder->get_right();
    const Vector3 at = holder->get_position() + right * across + forward * from;
    // The pickups' layer too when they are to be passed by: a gadget taken replaces the one running.
    const int32_t mask = (1 << 0) | (1 << 22) | (pickups ? (1 << 25) : 0);
    for (float height : {0.05f, 0.3f, 0.9f, 1.45f, 1.9f})
        for (float side : {-0.35f, 0.0f, 0.35f})
        {
            const Vector3 origin{at.x + right.x * side, height, at.z + right.z * side};
            OrvexEngine::RaycastHit hit;
            if (!OrvexEngine::Physics::Raycast(origin, forward, hit, range - from, mask))
                continue;
            const float distance = from + hit.get_distance();
            // What lies further on than the nearest thing by more than an obstacle's depth is the
            // next one's business.
            if (distance > ahead.distance + 1.5f)
                continue;
            if (distance < ahead.distance - 1.5f)
            {
                ahead = LaneAhead{};
                allSpareASlide = true;
            }
            ahead.distance = std::min(ahead.distance, distance);
            ahead.high = ahead.high || height > 1.0f;
            const std::string tag = Managed::StringToUTF8(hit.get_collider()->get_tag());
            allSpareASlide = allSpareASlide && PilotTagSparesASlide(tag);
            ahead.wall = ahead.wall || tag == "Collision_Hit";
        }
    ahead.slideable = ahead.distance < 1e9f && allSpareASlide;
    return ahead;
}

// The lane (0 left to 2 right) whose nearest gem (or, with `pickups`, gadget pickup) ahead, within
// `range`, is the nearest: rays along the heading through each lane at the heights they hang at,
// on their layers (a gem taken keeps its collider, but lies behind the runner by then). -1 without
// one ahead.
inline int PilotNearestLaneOn(cCharacterController& controller, float range, int32_t mask);

inline int PilotGemLane(cCharacterController& controller, float range, bool pickups = false)
{
    return PilotNearestLaneOn(controller, range, (1 << 26) | (pickups ? (1 << 25) : 0));
}

// The same for whatever lies on the layers of `mask` (the crates' layer 27, say).
inline int PilotNearestLaneOn(cCharacterController& controller, float range, int32_t mask)
{
    using OrvexEngine::Vector3;
    OrvexEngine::Ref<OrvexEngine::Transform> holder = controller.m_RunnerHolder->get_transform();
    const Vector3 forward = holder->get_forward();
    const Vector3 right = holder->get_right();
    const int lane = int(controller.m_TargetLane);
    int best = -1;
    float bestDistance = range;
    for (int side : {0, -1, 1})
    {
        if (lane + side < 0 || lane + side > 2)
            continue;
        const Vector3 at = holder->get_position() + right * (2.0f * float(side));
        for (float height : {0.5f, 1.0f, 1.5f, 2.0f, 2.5f})
        {
            OrvexEngine::RaycastHit hit;
            if (OrvexEngine::Physics::Raycast(Vector3{at.x, height, at.z}, forward, hit, range, mask) &&
                hit.get_distance() < bestDistance)
            {
                bestDistance = hit.get_distance();
                best = lane + side;
            }
        }
    }
    return best;
}

// Whether the runner's animator takes a swipe up or down at once: only from the run and the slide's
// states, and not while it blends from one state into another. In the others (a wall touch, the
// transition into the base) the jump or slide waits until the animator is back on the run.
inline bool PilotAnimatorTakesAJump(cAnimationController& animation)
{
    OrvexEngine::Animator* animator = animation.m_CharacterAnimator.Get();
    if (animator == nullptr)
        return true;
    const auto is = [](const OrvexEngine::AnimatorStateInfo& info, const char* name) {
        const int32_t hash = OrvexEngine::Animator::StringToHash(Managed::StringNew(name));
        return info.m_FullPath == hash || info.m_Name == hash || info.m_Path == hash;
    };
    if (animator->GetNextAnimatorStateInfo(0).m_FullPath != 0)
        return false;
    const OrvexEngine::AnimatorStateInfo current = animator->GetCurrentAnimatorStateInfo(0);
    return is(current, "_run") || is(current, "_slide_start") || is(current, "_slide_loop") || is(current, "_slide_end");
}

struct Pilot
{
    bool avoidPickups = false; // steer around the gadget pickups as around obstacles
    bool overAndUnder = false; // over a low obstacle, under one that spares a slide, rather than around it
    mutable bool nextUnder = false; // under, not over, the next obstacle that allows both
    mutable float jumpedAt = -1.0f;  // the level's time of the last jump asked for

    // A jump is 0.8 s long; the runner passes over a low obstacle (1 m) only in its middle, from
    // about 0.2 s to 0.55 s after the swipe's last frame (0.05 s after the swipe is asked for).
    static constexpr float kJumpClearFrom = 0.2f;
    static constexpr float kJumpClearTo = 0.55f;
    static constexpr float kSwipeLag = 0.05f;
    // A lane change: the swipe's three frames, then about 11 frames of moving across.
    static constexpr float kLaneChangeSeconds = 16.0f / 60.0f;

    // The move for this frame; kNone while a move is under way or nothing needs one. `wantedLane`
    // (0 left to 2 right, -1 none) is taken whenever the way there is clear; without `dodge` only
    // the turns are taken and the runner runs into whatever stands in its lane; without `turns`
    // nothing at all is done on a turning section.
    Move Decide(const BuiltRun::RunObjects& run, cSectionsManager& sections, int wantedLane = -1, bool dodge = true,
                bool turns = true) const
    {
        const Move move = DecideMove(run, sections, wantedLane, dodge, turns);
        if (move == Move::kJump)
            jumpedAt = OrvexEngine::Time::get_timeSinceLevelLoad();
        return move;
    }

    Move DecideMove(const BuiltRun::RunObjects& run, cSectionsManager& sections, int wantedLane, bool dodge, bool turns) const
    {
        cCharacterController& controller = *run.controller;
        if (!run.game->IsRunnerAliveAndRunnerMode() || controller.m_CurrentLane != controller.m_TargetLane)
            return Move::kNone;
        // The game takes no swipe while the jetpack flies the runner or the air drop lands it (the
        // rays would see the obstacles below and ask for a jump every swipe): a swipe then is lost.
        if ((run.game->m_BoostsManager != nullptr && run.game->m_BoostsManager->IsBoostActive(BOOST_JETPACK) != nullptr) ||
            run.game->m_bStartInAirDrop)
            return Move::kNone;
        cAnimationController* animation = controller.m_AnimationController.Get();
        // In the air or in a slide the runner still changes lanes, and a slide is lengthened by
        // another swipe down.
        const bool inAir = animation != nullptr && animation->IsJumping();
        const bool sliding = animation != nullptr && animation->IsSliding();
        // On the ground in a state that takes no jump or slide now: what stands ahead is passed
        // beside it, not over or under.
        const bool movesWait = animation != nullptr && !inAir && !sliding && !PilotAnimatorTakesAJump(*animation);
        const int lane = int(controller.m_TargetLane);
        cSection* main = sections.m_MainSection.Get();
        // A turn's blocked lanes end in a wall past the bend: be in its own lane by then (and
        // once there, pass what stands in it as anywhere).
        if (main != nullptr && main->m_Type != TYPE_STRAIGHT && (sections.IsTurning() || !turns))
        {
            if (!turns)
                return Move::kNone;
            const int turnLane = main->m_Type == TYPE_TURN_LEFT ? 0 : 2;
            if (lane != turnLane)
                return lane < turnLane ? Move::kRight : Move::kLeft;
        }
        const float speed = std::max(run.game->m_fCurrentRunnerSpeed, 10.0f);
        const float lookAhead = speed * 0.9f;
        const LaneAhead here = PilotLook(controller, 0.0f, 0.0f, lookAhead + 4.0f, avoidPickups);
        if (!dodge)
        {
            if (inAir || sliding)
                return Move::kNone;
            // On a straight, into the lane beside when the next obstacle ahead stands there.
            if (main == nullptr || main->m_Type != TYPE_STRAIGHT)
                return Move::kNone;
            for (int side : {-1, 1})
            {
                if (lane + side < 0 || lane + side > 2)
                    continue;
                const LaneAhead beside = PilotLook(controller, 2.0f * float(side), 0.0f, lookAhead);
                if (!beside.wall && beside.distance < std::min(here.distance, lookAhead))
                    return side < 0 ? Move::kLeft : Move::kRight;
            }
            return Move::kNone;
        }
        // The step (-1, 0 or 1) toward the lane, beside or two away, whose nearest obstacle stands
        // further on than `atLeast`, the furthest of them; two lanes away only while the lane
        // between is clear for the crossing from here on (what stands there now is under a
        // jumping runner or behind).
        // In the air, whether the jump under way passes over what stands `ahead`.
        const float sinceTheJump = OrvexEngine::Time::get_timeSinceLevelLoad() - jumpedAt - kSwipeLag;
        const auto passesOver = [&](const LaneAhead& ahead) {
            const float reached = sinceTheJump + ahead.distance / speed;
            return inAir && jumpedAt >= 0.0f && !ahead.high && !ahead.wall && reached >= kJumpClearFrom && reached <= kJumpClearTo;
        };
        // What the runner meets in the lane `across` metres aside from `from` on, past what the
        // jump under way passes over.
        const auto metIn = [&](float across, float from) {
            const LaneAhead first = PilotLook(controller, across, from, lookAhead + 8.0f, avoidPickups);
            return passesOver(first) ? PilotLook(controller, across, first.distance + 1.5f, lookAhead + 8.0f, avoidPickups) : first;
        };
        const auto stepTowardTheFurthest = [&](float atLeast, int preferredSide) {
            int best = 0;
            float bestDistance = atLeast;
            for (int side : {preferredSide, -preferredSide, 2 * preferredSide, -2 * preferredSide})
            {
                if (lane + side < 0 || lane + side > 2)
                    continue;
                const LaneAhead beside = PilotLook(controller, 2.0f * float(side), -1.0f, lookAhead + 8.0f, avoidPickups);
                if (std::abs(side) == 2)
                {
                    const LaneAhead between = metIn(float(side), 0.5f);
                    if (between.distance < speed * kLaneChangeSeconds * 1.2f ||
                        beside.distance < speed * kLaneChangeSeconds * 2.2f)
                        continue;
                }
                // On the ground, what a jump or a slide passes there beats what nothing passes here.
                const bool passable = !inAir && !movesWait && !beside.wall && (!beside.high || beside.slideable) &&
                                      beside.distance > speed * kLaneChangeSeconds * float(std::abs(side)) * 1.5f;
                const float score = beside.distance + (passable && (here.wall || (here.high && !here.slideable)) ? 1000.0f : 0.0f);
                if (score > bestDistance)
                {
                    best = side > 0 ? 1 : -1;
                    bestDistance = score;
                }
            }
            return best;
        };
        const auto clearBeside = [&](int side)
        {
            return lane + side >= 0 && lane + side <= 2 &&
                   PilotLook(controller, 2.0f * float(side), -1.0f, lookAhead + 8.0f, avoidPickups).distance >
                       lookAhead + 6.0f;
        };
        if (here.distance > lookAhead)
        {
            if (inAir || sliding)
                return Move::kNone;
            if (wantedLane >= 0 && wantedLane != lane && clearBeside(wantedLane < lane ? -1 : 1))
                return wantedLane < lane ? Move::kLeft : Move::kRight;
            return Move::kNone;
        }
        // A jump over what stands here would land on the next thing in this lane: a jump lasts
        // about 0.8 s.
        const auto landsOnTheNext = [&] {
            const LaneAhead next = PilotLook(controller, 0.0f, here.distance + 1.5f, here.distance + speed * 0.9f, avoidPickups);
            return next.distance < here.distance + speed * 0.85f;
        };
        const bool landingBlocked = !here.high && !here.slideable && !inAir && !movesWait && landsOnTheNext();
        const int preferred = wantedLane >= 0 && wantedLane < lane ? -1 : 1;
        // In the air: what the runner reaches outside the jump's middle is not passed over (a
        // landing runner has no time for another jump); into the lane where the next thing stands
        // furthest on, lanes change in the air.
        if (inAir && !sliding)
        {
            const LaneAhead met = metIn(0.0f, 0.0f);
            if (met.distance < lookAhead + 8.0f)
                if (const int step = stepTowardTheFurthest(met.distance + 3.0f, preferred); step != 0)
                    return step < 0 ? Move::kLeft : Move::kRight;
        }
        // Over or under what may be jumped or slid, once it is close enough for the move to last.
        if (overAndUnder && !inAir && !sliding && !movesWait && !here.wall && (!here.high || here.slideable) && !landingBlocked)
        {
            // What allows both is jumped and slid by turns.
            const bool under = here.slideable && (here.high || nextUnder);
            if (here.distance >= speed * (under ? 0.45f : 0.4f))
                return Move::kNone;
            if (!here.high && here.slideable)
                nextUnder = !nextUnder;
            return under ? Move::kSlide : Move::kJump;
        }
        for (int side : {preferred, -preferred})
            if (clearBeside(side))
                return side < 0 ? Move::kLeft : Move::kRight;
        // Nothing beside is clear for long: before what no move passes here (a wall, or what is
        // high and spares no slide), into the lane (beside, or two away through the one between)
        // whose own obstacle stands furthest on, to be passed there in its turn (in the air or in a slide too: lanes change then). In the
        // air a high one counts so too (a landing runner has no time to slide under it), and so
        // does a low one whose jump would land on the next.
        if (here.wall || (here.high && (!here.slideable || inAir)) || landingBlocked || movesWait)
            if (const int step = stepTowardTheFurthest(here.distance + 3.0f, preferred); step != 0)
                return step < 0 ? Move::kLeft : Move::kRight;
        if (sliding)
        {
            // Under it while the slide lasts past it, else over it (a jump ends the slide).
            if (here.slideable)
                return here.distance < speed * 0.45f && animation->m_fSlideTimer * speed < here.distance + 2.0f ? Move::kSlide
                                                                                                                : Move::kNone;
            return !here.high && here.distance < speed * 0.4f ? Move::kJump : Move::kNone;
        }
        if (inAir || movesWait)
            return Move::kNone;
        // No lane beside is clear: over or under it once it is close enough for the move to last.
        if (here.slideable && here.distance < speed * 0.45f)
            return Move::kSlide;
        if (!here.high && here.distance < speed * 0.4f)
            return Move::kJump;
        return Move::kNone;
    }
};

// Plays the pilot's move for this frame through the touch table (a swipe's three frames) or steps
// one frame: the frames stepped, 0 with the reason when the shell drove another number.
inline int PlayFrame(const Pilot& pilot, const BuiltRun::RunObjects& run, cSectionsManager& sections,
                     std::string& problems, int wantedLane = -1)
{
    const Move move = pilot.Decide(run, sections, wantedLane);
    if (move == Move::kNone)
        return BuiltRun::StepFrames(1, problems) ? 1 : 0;
    float dx = 0.0f, dy = 0.0f;
    SwipeOf(move, dx, dy);
    return BuiltRun::Swipe(dx, dy, problems) ? 3 : 0;
}
} // namespace TrackPilot
