#pragma once
// cObstacle: names the kind of obstacle a statistic trigger belongs to, so that jumping over,
// sliding under or dodging it counts in the right statistic.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

// Scoped: NOT_SET is a name other tables use too.
enum class eObstacleType : int32_t
{
    NOT_SET = 0,
    JUMP_JUNGLE_BARREL = 1,
    JUMP_JUNGLE_WOODEN_BARRIER = 2,
    JUMP_BASE_LASER = 3,
    JUMP_BASE_DANGER_BARRIER = 4,
    JUMP_TOWN_ROADBLOCK = 5,
    JUMP_TOWN_METAL_BARRIER = 6,
    JUMP_SNOW_FENCE = 7,
    JUMP_SNOW_DANGER_BARRIER = 8,
    SLIDE_JUNGLE_TREE = 9,
    SLIDE_JUNGLE_WOODEN_BARRIER = 10,
    SLIDE_BASE_DOOR = 11,
    SLIDE_BASE_DANGER_BARRIER = 12,
    SLIDE_TOWN_TRUCK = 13,
    SLIDE_TOWN_METAL_BARRIER = 14,
    SLIDE_SNOW_CABLECAR = 15,
    SLIDE_SNOW_DANGER_BARRIER = 16,
    PASS_LAVA = 17,
    PASS_BOULDERS = 18,
};
void RegisterManagedClass(eObstacleType*);

struct cObstacle : OrvexEngine::MonoBehaviour
{
    eObstacleType m_Type = eObstacleType::NOT_SET; // scene

    static void RegisterManagedClass();
};
