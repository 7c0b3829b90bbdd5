#include "Runtime/GraphicsDevice/Threaded/GfxCommandStream.h"

#include "Runtime/GraphicsDevice/GpuProgramParameters.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"

bool GfxBulkDataIsChunked(const ThreadedStreamBuffer& stream, uint32_t size)
{
    return stream.GetMode() == ThreadedStreamBuffer::kModeThreaded && size > stream.GetMaxBlockSize();
}
void WriteGfxBulkData(ThreadedStreamBuffer&, const void*, uint32_t, bool) {}
GfxBulkScratch::~GfxBulkScratch() { Free(); }
void GfxBulkScratch::Reserve(uint32_t) {}
void GfxBulkScratch::Free() {}
const void* ReadGfxBulkData(ThreadedStreamBuffer&, uint32_t, bool, GfxBulkScratch&) { return nullptr; }
void WriteGfxString(ThreadedStreamBuffer&, const char*) {}
const char* ReadGfxString(ThreadedStreamBuffer&) { return ""; }
void ReadGfxPatchValues(ThreadedStreamBuffer&, const PatchTable&, uint8_t*) {}
uint32_t GfxPatchValuesSize(const PatchTable&) { return 0; }
