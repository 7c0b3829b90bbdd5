/*
 * Keeps scheduled and cancelled local notifications as in-memory records, with nothing that fires
 * or shows them. The scheduler holds its own copies in two lists behind one mutex and hands out
 * copies of those lists, so callers never touch shared storage. Constructors and destructor keep a
 * process-wide count of live notifications.
 */
#include "Platform/UIKit/LocalNotification.h"

#include <atomic>
#include <mutex>

namespace UIKit
{
namespace
{
std::atomic<bool> s_ClassAvailable{true};
std::atomic<int> s_LiveCount{0};
} // namespace

LocalNotification::LocalNotification()
{
    s_LiveCount.fetch_add(1, std::memory_order_relaxed);
}

LocalNotification::LocalNotification(const LocalNotification& other)
    : m_FireDate(other.m_FireDate), m_AlertBody(other.m_AlertBody), m_AlertAction(other.m_AlertAction),
      m_AlertLaunchImage(other.m_AlertLaunchImage), m_SoundName(other.m_SoundName)
{
    // A compiler-made copy constructor would skip this while the destructor still subtracted,
    // driving the count below the truth. One notification plus its scheduled copy counts 2.
    // Assignment makes no new object, so the default serves there.
    s_LiveCount.fetch_add(1, std::memory_order_relaxed);
}

LocalNotification::~LocalNotification()
{
    s_LiveCount.fetch_sub(1, std::memory_order_relaxed);
}

bool LocalNotification::IsClassAvailable()
{
    return s_ClassAvailable.load();
}

void LocalNotification::SetClassAvailableForTesting(bool available)
{
    s_ClassAvailable.store(available);
}

int LocalNotification::LiveCount()
{
    return s_LiveCount.load();
}

struct LocalNotificationScheduler::State
{
    mutable std::mutex mutex;
    std::vector<LocalNotification> scheduled;
    std::vector<LocalNotification> cancelled;
    bool answersScheduled = true;
};

LocalNotificationScheduler::LocalNotificationScheduler() : m_State(new State) {}

LocalNotificationScheduler& LocalNotificationScheduler::Shared()
{
    // Never destroyed: notifications may be scheduled from static destructors' time on.
    static LocalNotificationScheduler* s_Scheduler = new LocalNotificationScheduler;
    return *s_Scheduler;
}

void LocalNotificationScheduler::ScheduleLocalNotification(const LocalNotification& notification)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->scheduled.push_back(notification);
}

std::vector<LocalNotification> LocalNotificationScheduler::ScheduledLocalNotifications() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // The copy is made while the lock is held, and its elements count in LiveCount until the
    // caller drops them.
    return m_State->scheduled;
}

void LocalNotificationScheduler::CancelAllLocalNotifications()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    // Copying and clearing happen under one lock, so no reader finds a notification in both lists
    // or in neither. Appending keeps earlier cancellations first.
    for (LocalNotification& notification : m_State->scheduled)
        m_State->cancelled.push_back(notification);
    m_State->scheduled.clear();
}

std::vector<LocalNotification> LocalNotificationScheduler::CancelledLocalNotifications() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->cancelled;
}

bool LocalNotificationScheduler::AnswersScheduledLocalNotifications() const
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->answersScheduled;
}

void LocalNotificationScheduler::SetAnswersScheduledLocalNotificationsForTesting(bool answers)
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->answersScheduled = answers;
}

void LocalNotificationScheduler::Reset()
{
    std::lock_guard<std::mutex> lock(m_State->mutex);
    m_State->scheduled.clear();
    m_State->cancelled.clear();
    m_State->answersScheduled = true;
}
} // namespace UIKit
