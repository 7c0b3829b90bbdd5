#pragma once
// Main-thread frames of the preload manager until a condition holds, for tests of work on the
// preload thread: a generous cap turns a hang into a failure.

#include "Runtime/PlatformServices/Thread.h"
#include "Runtime/PlayerAndLoading/Player/PreloadManager.h"

#include <functional>

inline bool RunPreloadFramesUntil(const std::function<bool()>& condition)
{
    for (int frame = 0; frame < 200000; ++frame)
    {
        if (condition())
            return true;
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0.0002);
    }
    return condition();
}
