#pragma once
// Where the mixer's blocks go: nowhere, or a WAV file of 32-bit IEEE floats.

#include "Platform/AudioKit/AudioKitTypes.h"

#include <cstddef>

namespace FMOD::Internal
{
class Sink
{
public:
    virtual ~Sink() = default;
    // frames x channels interleaved floats.
    virtual void Write(const float* samples, unsigned int frames) = 0;
    // Finishes the output; the WAV file is complete in its place only after this.
    virtual RESULT Close() = 0;
};

// Null (the path empty) or a WAV sink; null with *result set when the file cannot be made.
Sink* CreateSink(const char* wavPath, int rate, int channels, RESULT* result);
void DestroySink(Sink* sink);
} // namespace FMOD::Internal
