// The recording device, compiled into this folder's test programs (textures and materials need one).
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.cpp"
