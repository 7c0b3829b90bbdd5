#pragma once
// The run's own enumerations, shared by the game manager and its neighbours: 32-bit with fixed
// values (scenes and the other scripts store them as numbers), scoped because their member names
// recur across the game's enums.

#include <cstdint>

// Stage of a continue in progress.
enum class eContinueStage : int32_t
{
    NONE = 0,
    BEGIN = 1,
    PLAY_RESURRECT_ANIMATION = 2,
    CONTINUE_GAME = 3,
};
void RegisterManagedClass(eContinueStage*);

// Death kinds passed to SetRunnerDead; COUNT when no death animation applies.
enum class eAnimationTime : int32_t
{
    DEATH_HIT = 0,
    DEATH_HIT_2 = 1,
    DEATH_FALL = 2,
    DEATH_SLIDE = 3,
    DEATH_STUMBLE = 4,
    DEATH_STUMBLE_2 = 5,
    DEATH_WATER = 6,
    DEATH_LASER = 7,
    COUNT = 8,
};
void RegisterManagedClass(eAnimationTime*);

// Gem colours a pickup reports.
enum class eGemType : int32_t
{
    WHITE = 0,
    BLUE = 1,
    RED = 2,
    COUNT = 3,
};
void RegisterManagedClass(eGemType*);
