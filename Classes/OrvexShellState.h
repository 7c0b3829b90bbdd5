#pragma once
// Process-wide state of the shell: the OS-version flags (written once before the application main
// loop), the build's feature flags and the shell state flags of the controller. All main thread.

// True when the system version is at least "7.0", "8.0", "8.1", "8.2".
extern bool os70OrNewer;
extern bool os80OrNewer;
extern bool os81OrNewer;
extern bool os82OrNewer;

// Build feature flag: gyroscope and device-motion updates start only while it is true.
extern bool enableGyroscope;

// The engine has started completely; gates every lifecycle forwarding.
extern bool engineReady;
// The rendering back end is set up; gates surface recreation.
extern bool graphicsInited;
// Around frames the shell draws itself: the present callback does not present.
extern bool skipPresent;
// From resign-active to the next activation: ticks draw nothing and nothing is presented.
extern bool didResignActive;
// The first activation scheduled startOrvex: once.
extern bool startupScheduled;

// Sets the four OS-version flags from a system version text (numeric comparison).
void SetOSVersionFlags(const char* systemVersion);

// Back to the state before launch: shell flags, selected API, probe objects (tests).
void ResetShellStateForTesting();
// Tests of code that asks for the selected API without launching: the answer of
// OrvexSelectedRenderingAPI until the next reset.
void SetSelectedRenderingAPIForTesting(int api);
