// The graphics device's recording device, compiled into this folder's test programs.
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.cpp"
