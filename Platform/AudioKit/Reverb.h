#pragma once
// A 3D reverb: a position with a minimum and a maximum distance and a property record. Every frame
// the system's update weighs the active reverbs' properties by listener 0's distance (full inside
// the minimum, none past the maximum) into its one "SFX Reverb" unit, which the root unit pulls.
#include "Platform/AudioKit/AudioKitTypes.h"

namespace FMOD
{
// The kit's reverb property record (millibels, seconds, hertz, percent).
struct REVERB_PROPERTIES
{
    int Instance = 0;
    int Environment = -1;
    float EnvDiffusion = 1.0f;
    int Room = -1000;
    int RoomHF = -100;
    int RoomLF = 0;
    float DecayTime = 1.49f;
    float DecayHFRatio = 0.83f;
    float DecayLFRatio = 1.0f;
    int Reflections = -2602;
    float ReflectionsDelay = 0.007f;
    int Reverb = 200;
    float ReverbDelay = 0.011f;
    float ModulationTime = 0.25f;
    float ModulationDepth = 0.0f;
    float HFReference = 5000.0f;
    float LFReference = 250.0f;
    float Diffusion = 100.0f;
    float Density = 100.0f;
    unsigned int Flags = 0x3f;
};

class Reverb
{
public:
    Reverb() = default;
    ~Reverb() = default;
    Reverb(const Reverb&) = delete;
    Reverb& operator=(const Reverb&) = delete;
    RESULT release();
    RESULT set3DAttributes(const VECTOR* position, float minDistance, float maxDistance);
    RESULT get3DAttributes(VECTOR* position, float* minDistance, float* maxDistance);
    RESULT setProperties(const REVERB_PROPERTIES* properties);
    RESULT getProperties(REVERB_PROPERTIES* properties);
    RESULT setActive(bool active);
    RESULT getActive(bool* active);

private:
    friend class System;
    System* m_System = nullptr;
    VECTOR m_Position;
    float m_MinDistance = 0.0f, m_MaxDistance = 0.0f;
    REVERB_PROPERTIES m_Properties;
    bool m_Active = true;
};
} // namespace FMOD
