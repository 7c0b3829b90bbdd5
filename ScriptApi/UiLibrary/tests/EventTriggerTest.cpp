// EventTrigger: every entry of the event's type runs, in list order; other types stay silent; a
// trigger without a list ignores events.

#include "ScriptApi/UiLibrary/tests/UiEventTestSupport.h"

#include "ScriptApi/Events/InvokableCall.h"
#include "ScriptApi/UiLibrary/EventSystems/EventTrigger.h"
#include "ScriptApi/UiLibrary/UI/ManagedCalls.h"

#include <gtest/gtest.h>

namespace
{
using namespace UiEventTest;
using OrvexEngine::EventSystems::EventTrigger;
using OrvexEngine::EventSystems::EventTriggerEntry;
using OrvexEngine::EventSystems::EventTriggerType;

// Checks how a trigger component answers pointer clicks by running managed listeners that write
// their names into the shared Calls() log. TriggerListeners supplies the static methods, Entry
// pairs one of them with an event type, and the test puts such entries into the trigger's list
// before it sends a click. Reading the log after a click shows both which listeners ran and in
// what order.
struct TriggerListeners : Managed::ObjectHeader
{
    static void First(Managed::ObjectHeader*) { Calls().push_back("first"); }
    static void Second(Managed::ObjectHeader*) { Calls().push_back("second"); }
    static void Down(Managed::ObjectHeader*) { Calls().push_back("down"); }
    static void RegisterManagedClass()
    {
        Managed::ClassBuilder<TriggerListeners>(RecordingScripts::kRecordingImage, "", "UiTriggerListeners")
            .Method<&TriggerListeners::First>("First")
            .Method<&TriggerListeners::Second>("Second")
            .Method<&TriggerListeners::Down>("Down")
            .Done();
    }
};

// The listener is looked up by name, so the string has to match one given in RegisterManagedClass,
// such as "Down". The entry is created with its constructor run, because callback is used below
// without being assigned here.
EventTriggerEntry* Entry(EventTriggerType type, const char* listener)
{
    auto* entry = static_cast<EventTriggerEntry*>(Managed::ObjectNewConstructed(Managed::ClassOf<EventTriggerEntry>()));
    entry->eventID = type;
    const Managed::MethodRecord* method =
        OrvexEngine::UI::DeclaredMethod(Managed::ClassOf<TriggerListeners>(), listener);
    // The listeners are static methods, so the action carries no target object.
    entry->callback->AddListener(OrvexEngine::Events::NewOrvexAction(1, nullptr, method));
    return entry;
}

TEST(EventTrigger, TwoClickEntriesBothRunAndOtherTypesStaySilent)
{
    UiWorld ui;
    ::GameObject& target = ui.Native("Target");
    EventTrigger* trigger = ui.Add<EventTrigger>(target);
    PointerEventData* data = PointerEventData::New(nullptr);
    // No list yet: nothing happens, and the trigger still counts as a handler.
    EXPECT_TRUE(ExecuteEvents::Execute<IPointerClickHandler>(UiWorld::Wrap(target), data,
                                                             ExecuteEvents::get_pointerClickHandler()));
    EXPECT_TRUE(Calls().empty());

    trigger->delegates = static_cast<Managed::List<EventTriggerEntry*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<EventTriggerEntry*>>(), 3));
    // The PointerDown entry stands between the two click entries, so the test also shows that a
    // type that does not match is passed over without ending the walk.
    for (EventTriggerEntry* entry : {Entry(EventTriggerType::PointerClick, "First"),
                                     Entry(EventTriggerType::PointerDown, "Down"),
                                     Entry(EventTriggerType::PointerClick, "Second")})
        Managed::ListAdd(trigger->delegates, &entry);
    ExecuteEvents::Execute<IPointerClickHandler>(UiWorld::Wrap(target), data, ExecuteEvents::get_pointerClickHandler());
    // The log was still empty after the first click, so it needs no clearing and holds the second
    // click's calls alone.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"first", "second"}));
}
} // namespace
