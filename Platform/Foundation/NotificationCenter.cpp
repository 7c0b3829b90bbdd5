#include "Platform/Foundation/NotificationCenter.h"

#include <cassert>
#include <memory>
#include <mutex>
#include <vector>

namespace Foundation
{
namespace
{
struct Registration
{
    const void* m_Observer;
    std::string m_Name;
    const void* m_Sender;
    // Shared so that a post can call it after the lock is gone, even if it is removed meanwhile.
    std::shared_ptr<NotificationCallback> m_Callback;
};
} // namespace

struct NotificationCenter::State
{
    mutable std::mutex m_Mutex;
    std::vector<Registration> m_Registrations;
};

NotificationCenter::NotificationCenter() : m_State(new State) {}

NotificationCenter& NotificationCenter::Default()
{
    // Never destroyed: observers in static objects may remove themselves at exit.
    static NotificationCenter* s_Default = new NotificationCenter;
    return *s_Default;
}

void NotificationCenter::AddObserver(const void* observer, const char* name, const void* sender,
                                     NotificationCallback callback)
{
    assert(observer != nullptr && name != nullptr && callback);
    std::lock_guard<std::mutex> lock(m_State->m_Mutex);
    m_State->m_Registrations.push_back(
        Registration{observer, name, sender, std::make_shared<NotificationCallback>(std::move(callback))});
}

void NotificationCenter::RemoveObserver(const void* observer)
{
    std::lock_guard<std::mutex> lock(m_State->m_Mutex);
    auto& regs = m_State->m_Registrations;
    std::erase_if(regs, [observer](const Registration& r) { return r.m_Observer == observer; });
}

void NotificationCenter::RemoveObserver(const void* observer, const char* name)
{
    std::lock_guard<std::mutex> lock(m_State->m_Mutex);
    auto& regs = m_State->m_Registrations;
    std::erase_if(regs, [observer, name](const Registration& r) { return r.m_Observer == observer && r.m_Name == name; });
}

void NotificationCenter::Post(const char* name, const void* object, const void* userInfo)
{
    assert(name != nullptr);
    std::vector<std::shared_ptr<NotificationCallback>> targets;
    {
        std::lock_guard<std::mutex> lock(m_State->m_Mutex);
        for (const Registration& r : m_State->m_Registrations)
            if (r.m_Name == name && (r.m_Sender == nullptr || r.m_Sender == object))
                targets.push_back(r.m_Callback);
    }
    const Notification notification{name, object, userInfo};
    for (const auto& callback : targets)
        (*callback)(notification);
}

int NotificationCenter::ObserverCount(const void* observer, const char* name) const
{
    std::lock_guard<std::mutex> lock(m_State->m_Mutex);
    int count = 0;
    for (const Registration& r : m_State->m_Registrations)
        if (r.m_Observer == observer && (name == nullptr || r.m_Name == name))
            ++count;
    return count;
}

void NotificationCenter::RemoveAllObservers()
{
    std::vector<Registration> dropped;
    {
        std::lock_guard<std::mutex> lock(m_State->m_Mutex);
        dropped.swap(m_State->m_Registrations);
    }
}
} // namespace Foundation
