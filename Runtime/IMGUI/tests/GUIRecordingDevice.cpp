// The recording devices, compiled into this folder's test programs and benchmark.
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.cpp"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.cpp"
