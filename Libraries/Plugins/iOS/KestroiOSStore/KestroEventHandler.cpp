/*
 * Makes the relay on first request and leaves it allocated; a separate atomic flag lets isRunning
 * answer without creating it.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/KestroEventHandler.h"

#include <atomic>

namespace
{
std::atomic<bool> s_KestroEventHandlerRunning{false};
} // namespace

KestroEventHandler& KestroEventHandler::getInstance()
{
    static KestroEventHandler* s_Instance = [] {
        s_KestroEventHandlerRunning.store(true);
        return new KestroEventHandler;
    }();
    return *s_Instance;
}

bool KestroEventHandler::isRunning()
{
    return s_KestroEventHandlerRunning.load();
}
