#include "Runtime/GraphicsDevice/Threaded/GfxDeviceWorker.h"

#include "Runtime/GraphicsDevice/GfxDevice.h"
#include "Runtime/PlatformServices/Jobs/ThreadedStreamBuffer.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/StringUtility.h"
#include "Runtime/PlatformServices/Thread.h"

#include <cstdlib>

namespace
{
std::atomic<int32_t> s_LastCommand{0};
} // namespace

GfxDeviceWorker::GfxDeviceWorker(int playbackLevels, ThreadedStreamBuffer* commandStream)
    : m_CurrentStream(commandStream), m_MainStream(commandStream), m_PlaybackLevels(playbackLevels)
{
}

GfxDeviceWorker::~GfxDeviceWorker() {}

void GfxDeviceWorker::ReportUnhandledCommand(int32_t lastCommand, int32_t command)
{
    ErrorString(FormatString("Gfx command not handled: %d (Last command: %d)", command, lastCommand).c_str());
    std::abort();
}

void GfxDeviceWorker::Run() {}
GfxDevice* GfxDeviceWorker::GfxWorkerStart(int, bool, bool) { return nullptr; }
GfxDevice* GfxDeviceWorker::StartWithDevice(GfxDevice* device, bool) { return m_RealDevice = device; }
void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer&) {}
void GfxDeviceWorker::RunDisplayList(ThreadedDisplayList*) {}
const void* GfxDeviceWorker::ReadBulkData(ThreadedStreamBuffer& stream, uint32_t size, bool passPointer)
{
    return ReadGfxBulkData(stream, size, passPointer, m_Scratch);
}
void GfxDeviceWorker::GetLastFrameStats(GfxDeviceStats& out)
{
    std::lock_guard<std::mutex> lock(m_StatsMutex);
    out = m_FrameStats;
}
int32_t GfxDeviceWorker::GetLastCommand() { return s_LastCommand.load(std::memory_order_relaxed); }
void* GfxDeviceWorker::ThreadEntry(void*) { return nullptr; }
