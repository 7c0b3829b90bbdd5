#include "Platform/Foundation/CallRecords.h"

#include <atomic>

namespace Foundation
{
namespace
{
// The kits' worker threads read it as they post (the Game Center service's queue).
std::atomic<bool> s_CallRecordsKept{false};
} // namespace

bool AreCallRecordsKept()
{
    return s_CallRecordsKept.load(std::memory_order_relaxed);
}

void SetCallRecordsKept(bool kept)
{
    s_CallRecordsKept.store(kept, std::memory_order_relaxed);
}
} // namespace Foundation
