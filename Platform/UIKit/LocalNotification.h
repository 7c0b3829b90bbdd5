#pragma once
// Local notifications: a text the system shows at a fire date, even while the application is not
// running. The application's scheduler keeps a copy of each notification handed to it and records
// what it cancelled; nothing is shown on this platform. Notifications and the scheduler may be used
// from any thread (the scheduler locks; one notification belongs to one thread at a time).

#include "Platform/Foundation/PlatformString.h"

#include <optional>
#include <vector>

namespace UIKit
{
class LocalNotification
{
public:
    LocalNotification();
    LocalNotification(const LocalNotification& other);
    LocalNotification& operator=(const LocalNotification& other) = default;
    ~LocalNotification();

    // Whether the kit offers the class by its name "UILocalNotification" (NSClassFromString);
    // tests take it away to play an older system.
    static bool IsClassAvailable();
    static void SetClassAvailableForTesting(bool available);
    // Notifications alive now (the scheduler's copies included), for leak and release checks.
    static int LiveCount();

    // Seconds since the platform's reference date (2001-01-01 00:00:00 UTC); none until set.
    void SetFireDate(std::optional<double> secondsSinceReferenceDate) { m_FireDate = secondsSinceReferenceDate; }
    std::optional<double> FireDate() const { return m_FireDate; }
    // Texts: nil clears the value.
    void SetAlertBody(const Foundation::PlatformString& text) { m_AlertBody = text; }
    const Foundation::PlatformString& AlertBody() const { return m_AlertBody; }
    void SetAlertAction(const Foundation::PlatformString& text) { m_AlertAction = text; }
    const Foundation::PlatformString& AlertAction() const { return m_AlertAction; }
    void SetAlertLaunchImage(const Foundation::PlatformString& text) { m_AlertLaunchImage = text; }
    const Foundation::PlatformString& AlertLaunchImage() const { return m_AlertLaunchImage; }
    void SetSoundName(const Foundation::PlatformString& text) { m_SoundName = text; }
    const Foundation::PlatformString& SoundName() const { return m_SoundName; }

private:
    std::optional<double> m_FireDate;
    Foundation::PlatformString m_AlertBody = Foundation::PlatformString::Nil();
    Foundation::PlatformString m_AlertAction = Foundation::PlatformString::Nil();
    Foundation::PlatformString m_AlertLaunchImage = Foundation::PlatformString::Nil();
    Foundation::PlatformString m_SoundName = Foundation::PlatformString::Nil();
};

// The application's local-notification service (scheduleLocalNotification:,
// scheduledLocalNotifications, cancelAllLocalNotifications).
class LocalNotificationScheduler
{
public:
    static LocalNotificationScheduler& Shared();

    // Keeps a copy: later changes to the caller's notification do not reach the scheduled one.
    void ScheduleLocalNotification(const LocalNotification& notification);
    std::vector<LocalNotification> ScheduledLocalNotifications() const;
    // Moves every scheduled notification to the cancelled record.
    void CancelAllLocalNotifications();
    // Every notification cancelled so far, in scheduling order.
    std::vector<LocalNotification> CancelledLocalNotifications() const;

    // Whether the application answers to scheduledLocalNotifications (older systems do not).
    bool AnswersScheduledLocalNotifications() const;
    void SetAnswersScheduledLocalNotificationsForTesting(bool answers);
    // Forgets what is scheduled and cancelled (tests).
    void Reset();

private:
    LocalNotificationScheduler();
    struct State;
    State* m_State;
};
} // namespace UIKit
