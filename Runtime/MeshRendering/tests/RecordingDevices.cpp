// The graphics device's recording devices, compiled into this folder's test programs and
// benchmark so the run walk is checked against the same devices as the device's own batching.
#include "Runtime/GraphicsDevice/tests/BatchRecordingGfxDevice.cpp"
#include "Runtime/GraphicsDevice/tests/RecordingGfxDevice.cpp"
