// The recording device, compiled into this folder's test programs (materials need a device).
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.cpp"
