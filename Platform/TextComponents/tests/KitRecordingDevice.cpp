// The recording device, compiled into this folder's test program (the UI test worlds' materials
// need a device).
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.cpp"
