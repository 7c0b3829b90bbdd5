#pragma once
// The world's small types that the run reads: the areas a track passes through, the kinds of track
// section, which lanes a section's obstacles close, the run camera's events and shakes and the
// music tracks.

#include <cstdint>

// Scoped, as the other tables reuse COUNT and NOT_SET.
enum class eEnvironment : int32_t
{
    JUNGLE = 0,
    TOWN = 1,
    SNOW = 2,
    BASE = 3,
    COUNT = 4,
    NOT_SET = 5,
};
void RegisterManagedClass(eEnvironment*);

enum eSectionType : int32_t
{
    TYPE_STRAIGHT = 0,
    TYPE_TURN_RIGHT = 1,
    TYPE_TURN_LEFT = 2,
    TYPE_TURN_BOTH = 3, // the T-junction
};
void RegisterManagedClass(eSectionType*);

// Scoped: NONE, LEFT and COUNT are names other tables use too.
enum class eLaneBlocked : int32_t
{
    NONE = 0,
    LEFT = 1,
    LEFT_AND_MIDDLE = 2,
    MIDDLE = 3,
    RIGHT = 4,
    RIGHT_AND_MIDDLE = 5,
    COUNT = 6,
};
void RegisterManagedClass(eLaneBlocked*);

// A section's heading in the sections manager's space.
enum eSectionDirection : int32_t
{
    DIRECTION_FORWARD = 0,
    DIRECTION_RIGHT = 1,
    DIRECTION_LEFT = 2,
    DIRECTION_BACK = 3,
};
void RegisterManagedClass(eSectionDirection*);

// The staged way into the base; a bridge piece carries the stage after its own.
enum eTransitionToBase : int32_t
{
    TO_BASE_NONE = 0,
    TO_BASE_17 = 1,
    TO_BASE_BRIDGE_1 = 2,
    TO_BASE_BRIDGE_2 = 3,
    TO_BASE_BRIDGE_3 = 4,
    TO_BASE_COMPLETE = 5,
};
void RegisterManagedClass(eTransitionToBase*);

// The staged way out of the base.
enum eTransitionFromBase : int32_t
{
    FROM_BASE_NONE = 0,
    FROM_BASE_SHOOT_1 = 1,
    FROM_BASE_SHOOT_2 = 2,
    FROM_BASE_SHOOT_3 = 3,
    FROM_BASE_BRIDGE_1 = 4,
    FROM_BASE_BRIDGE_2 = 5,
    FROM_BASE_BRIDGE_3 = 6,
    FROM_BASE_EXIT = 7,
    FROM_BASE_COMPLETE = 8,
};
void RegisterManagedClass(eTransitionFromBase*);

// Scoped: its members are single letters.
enum class eBaseBridgeType : int32_t
{
    A = 0,
    B = 1,
    C = 2,
};
void RegisterManagedClass(eBaseBridgeType*);

// The run camera's events, passed by the callers of the camera manager's SetCamera.
enum eCamera : int32_t
{
    CAMERA_HQ_IDLE = 0,
    CAMERA_HQ_START_RUN = 1,
    CAMERA_RUN = 2,
    CAMERA_CHANGE_LANE_LEFT = 3,
    CAMERA_CHANGE_LANE_RIGHT = 4,
    CAMERA_JUMP = 5,
    CAMERA_SLIDE_START = 6,
    CAMERA_DEATH_HIT = 7,
    CAMERA_DEATH_SLIDE = 8,
    CAMERA_DEATH_FALL = 9,
    CAMERA_DEATH_STUMBLE = 10,
    CAMERA_JETPACK_ON = 11,
    CAMERA_JETPACK_OFF = 12,
    CAMERA_TURN_LEFT_IN = 13,
    CAMERA_TURN_LEFT_OUT = 14,
    CAMERA_TURN_RIGHT_IN = 15,
    CAMERA_TURN_RIGHT_OUT = 16,
    CAMERA_TRANSITION_TO_BASE = 17,
    CAMERA_SHAKE_SHOOTING = 18,
    CAMERA_JETPACK_BLEND = 19,
};
void RegisterManagedClass(eCamera*);

// The screen shakes the camera manager starts.
enum eCameraShake : int32_t
{
    FALLING_ROCKS = 0,
};
void RegisterManagedClass(eCameraShake*);

// Scoped: MENU and RESULTS name pages elsewhere.
enum class eMusic : int32_t
{
    MENU = 0,
    RESULTS = 1,
    GAME_OVER = 2,
    RUN_1 = 3,
    RUN_2 = 4,
    RUN_3 = 5,
    RUN_4 = 6,
    COUNT = 7,
};
void RegisterManagedClass(eMusic*);
