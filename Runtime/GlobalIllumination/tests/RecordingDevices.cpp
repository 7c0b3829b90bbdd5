// The recording device, compiled once for the GI test programs (the sky capture reads faces back
// through it).
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.cpp"
