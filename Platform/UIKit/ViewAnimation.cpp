/*
 * Runs animation blocks at once and holds their completions until the run loop's delay passes or
 * CompletePendingAnimations claims them. Both routes go through Complete with an id, and the one
 * that comes second finds nothing to run.
 */
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UIKit/View.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace UIKit
{
namespace
{
struct PendingAnimation
{
    uint64_t id;
    std::function<void(bool)> completion;
};

// Main thread only, as the views are.
std::vector<PendingAnimation>& Pending()
{
    static std::vector<PendingAnimation>* s_Pending = new std::vector<PendingAnimation>;
    return *s_Pending;
}

uint64_t s_NextAnimationId = 1;

// Takes the animation out before its completion runs, so it completes once whoever comes first.
bool Complete(uint64_t id)
{
    auto& pending = Pending();
    for (auto it = pending.begin(); it != pending.end(); ++it)
    {
        if (it->id != id)
            continue;
        // Moved out and erased before the call, because the completion may start another animation
        // and the growing vector would invalidate the iterator.
        std::function<void(bool)> completion = std::move(it->completion);
        pending.erase(it);
        if (completion)
            completion(true);
        return true;
    }
    return false;
}
} // namespace

void View::AnimateWithDuration(double duration, std::function<void()> animations,
                               std::function<void(bool finished)> completion)
{
    if (animations)
        animations();
    const uint64_t id = s_NextAnimationId++;
    Pending().push_back(PendingAnimation{id, std::move(completion)});
    // Only the id is captured, so a timer that fires after an early completion does nothing.
    Foundation::RunLoop::Main().PerformAfterDelay([id] { Complete(id); }, duration);
}

int View::PendingAnimationCount()
{
    return int(Pending().size());
}

int View::CompletePendingAnimations()
{
    // The ids are copied first, so animations started by a completion are not in this round.
    std::vector<uint64_t> ids;
    for (const PendingAnimation& animation : Pending())
        ids.push_back(animation.id);
    int ran = 0;
    for (uint64_t id : ids)
        ran += Complete(id) ? 1 : 0;
    return ran;
}
} // namespace UIKit
