#pragma once
// The clocks the object model reads without depending on the time manager, which lives in a higher
// layer: the time manager implements this interface and installs itself at start-up; tests install
// a fake. With nothing installed every clock reads 0.

#include <cstdint>

class TimeSource
{
public:
    virtual ~TimeSource() = default;

    // Time of the fixed-step clock, seconds.
    virtual double GetFixedTime() const = 0;
    // Time at the start of the current frame, seconds.
    virtual double GetFrameTime() const = 0;
    // The time scripts see at this moment (the fixed time inside a fixed step, else the frame time).
    virtual double GetCurrentTime() const = 0;
    // Number of frames started so far.
    virtual int32_t GetFrameCount() const = 0;
};

// Installs the source the object model reads (null: back to the zero clock). Returns the previous one.
TimeSource* SetTimeSource(TimeSource* source);
// The installed source, never null.
const TimeSource& GetTimeSource();
