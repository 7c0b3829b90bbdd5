// The recording device, compiled into this folder's test programs (the webcam texture's tests).
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.cpp"
