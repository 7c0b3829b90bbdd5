#pragma once
// The default notification centre: named notifications delivered synchronously, on the posting
// thread, to every observer of that name (and of that sender, when the observer gave one), in
// the order they registered. Observers are keys (any address); an observer that goes away
// removes itself first. Any thread; callbacks run outside the centre's lock.

#include <functional>
#include <string>

namespace Foundation
{
struct Notification
{
    const char* m_Name;
    // The posting object; the receiver knows its type.
    const void* m_Object;
    // Extra data agreed between poster and receiver; may be null.
    const void* m_UserInfo;
};

using NotificationCallback = std::function<void(const Notification&)>;

class NotificationCenter
{
public:
    static NotificationCenter& Default();

    // Registers callback for name; sender null means from any sender. An observer may register
    // for the same name more than once (it is then called once per registration).
    void AddObserver(const void* observer, const char* name, const void* sender, NotificationCallback callback);
    // Removes every registration of observer.
    void RemoveObserver(const void* observer);
    // Removes observer's registrations for name.
    void RemoveObserver(const void* observer, const char* name);
    void Post(const char* name, const void* object, const void* userInfo = nullptr);

    // Registrations of observer (for name when not null).
    int ObserverCount(const void* observer, const char* name = nullptr) const;
    // Drops every registration (tests).
    void RemoveAllObservers();

private:
    NotificationCenter();
    struct State;
    State* m_State;
};
} // namespace Foundation
