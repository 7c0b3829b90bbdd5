/*
 * Gives the kit a millisecond clock that starts near zero and never runs backwards, unless a test
 * source replaces it.
 */
#include "Platform/NetworkingKit/NetKitTypes.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace NetKit
{
namespace
{
const std::chrono::steady_clock::time_point s_Start = std::chrono::steady_clock::now();
std::atomic<uint64_t (*)()> s_TimeSource{nullptr};
} // namespace

uint64_t GetTimeMs()
{
    // Loaded once, so a source reset to null between the test and the call does no harm.
    if (uint64_t (*source)() = s_TimeSource.load(std::memory_order_acquire))
        return source();
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s_Start).count());
}

void SetTimeSourceForTests(uint64_t (*source)())
{
    s_TimeSource.store(source, std::memory_order_release);
}

// Zero only yields the thread's turn.
void SleepMs(uint32_t ms)
{
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
} // namespace NetKit
