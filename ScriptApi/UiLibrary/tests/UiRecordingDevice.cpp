// The recording device, compiled into this folder's test programs (the graphic tests' materials need a
// device).
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.cpp"
