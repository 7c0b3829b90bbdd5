#pragma once
// The particle system reader's fuzz entry, shared by the libFuzzer program and by the GoogleTest
// that replays the committed corpus in the normal test build.
//
// Input: one selector byte (bit 0: the bytes are in the other byte order; bit 1: the converting
// read against the class's own tree instead of the stream read), then one ParticleSystem's object
// bytes. The system is read and written again: nothing may read or write outside the buffers.

#include <cstddef>
#include <cstdint>

int FuzzParticleSystemOneInput(const uint8_t* data, size_t size);

// Registers the engine's classes (unless they are) and silences the log. Idempotent.
void InitializeParticleSystemFuzzing(bool quietConsole);
