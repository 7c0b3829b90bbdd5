#pragma once
// The light-probe asset reader's fuzz entry, shared by the libFuzzer program and by the GoogleTest
// that replays the committed corpus in the normal test build.
//
// Input: one selector byte (bit 0: the bytes are in the other byte order), then one LightProbes
// object's bytes. The asset is read, queried at fixed points and at its probes (the walk, the
// blend, single probes, probe sets) and written again: nothing may read outside the arrays.

#include <cstddef>
#include <cstdint>

int FuzzLightProbesOneInput(const uint8_t* data, size_t size);

// Registers the engine's classes and silences the log. Idempotent.
void InitializeLightProbesFuzzing(bool quietConsole);
