#pragma once
// Per-frame evaluation of a mixer's parameters: from the values a snapshot change started with
// towards the target snapshot, each parameter on its own curve, overrides on top, and only what
// changed pushed into the kit. Also the decibel conversion it uses and the suspension test.

#include <cstddef>

struct AudioMixerConstant;
struct AudioMixerMemory;

namespace FMOD
{
class System;
}

// 2^x from a quadratic on the fraction, exact at whole numbers; x below -127 counts as -127.
float FastExp2(float x);
// About 10^(v/20); 0 at -80 dB and below.
float DbToGain(float decibels);
// Interpolation types 0 to 5 between a and b at progress t; any other type gives 0 (a = b gives b).
float EvaluateMixerTransition(unsigned int type, float a, float b, float t);

void SetTargetSnapshot(AudioMixerMemory& memory, int snapshotIndex, float duration);
// One evaluation; suspendThreshold is a power ratio.
void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory, float deltaTime,
                            FMOD::System* system, float suspendThreshold);
