#pragma once
// How the legacy networking reads and writes the states of an Animation component without
// knowing the class: one record per state, in the component's state order.

#include <cstdint>

class Object;

struct AnimationStateNetworkRecord
{
    bool enabled = false;
    float weight = 0;
    float time = 0;
};

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    // Builds the states when needed.
    virtual int32_t GetStateCount(Object& animation) = 0;
    // `count` is at most GetStateCount.
    virtual void ReadStates(Object& animation, AnimationStateNetworkRecord* records, int32_t count) = 0;
    virtual void WriteStates(Object& animation, const AnimationStateNetworkRecord* records, int32_t count) = 0;
};
