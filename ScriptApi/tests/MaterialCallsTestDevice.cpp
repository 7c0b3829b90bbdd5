// The device layer keeps its recording device among its test sources; the material calls' tests
// draw on it.
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.cpp"
