#pragma once
// The engine's clock since start-up: the time source of timers, audio and web progress. Any thread
// may call it.

// Seconds since the first call (which answers 0 or very nearly). The first call records the start
// exactly once, even when several threads make it together.
double GetTimeSinceStartup();
