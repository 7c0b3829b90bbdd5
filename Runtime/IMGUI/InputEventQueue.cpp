/*
 * Keeps posted events in a deque in which each record carries a serial from a counter that only
 * goes up, so the records stay sorted by serial however many are popped or erased. The operations
 * that take a serial rely on that order and search by halves; the others work by position from the
 * front. One shared queue hangs on a global pointer, made by the static initialiser table or by
 * the first caller, whichever comes first, and deleted by the table's clean-up.
 */
#include "Runtime/IMGUI/InputEventQueue.h"

#include "Runtime/ObjectModel/Memory/MemoryLabels.h"
#include "Runtime/ObjectModel/Memory/stl_allocator.h"
#include "Runtime/PlatformServices/StaticInitializers.h"

#include <algorithm>
#include <cassert>
#include <deque>

struct InputEventQueue::Storage
{
    struct InputEventQueueRecord
    {
        uint64_t serial;
        InputEvent event;
    };
    // Serials increase from the front to the back.
    std::deque<InputEventQueueRecord, stl_allocator<InputEventQueueRecord, kMemInput>> events;
    uint64_t nextSerial = 1;

    // The serial itself need not be queued: with serials 3, 5 and 8, asking for 5 gives record 8,
    // asking for 4 gives record 5, and asking for 8 gives end().
    auto FirstAfter(uint64_t serial) const
    {
        return std::upper_bound(events.begin(), events.end(), serial,
                                [](uint64_t value, const InputEventQueueRecord& record)
                                { return value < record.serial; });
    }
};

InputEventQueue::InputEventQueue() : m_Storage(std::make_unique<Storage>()) {}

InputEventQueue::~InputEventQueue() = default;

void InputEventQueue::Post(const InputEvent& event)
{
    if (event.type == kInputEventIgnore || event.type == kInputEventContextClick)
        return;
    // Filtered events return before this line, so they use up no serial.
    m_Storage->events.push_back(Storage::InputEventQueueRecord{m_Storage->nextSerial++, event});
}

bool InputEventQueue::Pop(InputEvent& out)
{
    if (m_Storage->events.empty())
        return false;
    // The copy has to come first, as pop_front destroys the record together with its command text.
    out.CopyFrom(m_Storage->events.front().event);
    m_Storage->events.pop_front();
    return true;
}

size_t InputEventQueue::Size() const
{
    return m_Storage->events.size();
}

InputEvent& InputEventQueue::At(size_t index)
{
    assert(index < m_Storage->events.size());
    // The reference stays good while events are posted behind it, but not once its record is
    // popped or erased.
    return m_Storage->events[index].event;
}

uint64_t InputEventQueue::SerialAt(size_t index) const
{
    assert(index < m_Storage->events.size());
    return m_Storage->events[index].serial;
}

size_t InputEventQueue::FirstIndexAfterSerial(uint64_t serial) const
{
    return size_t(m_Storage->FirstAfter(serial) - m_Storage->events.begin());
}

bool InputEventQueue::EraseSerial(uint64_t serial)
{
    auto found = m_Storage->FirstAfter(serial);
    // Nothing at or below the serial is queued, so stepping back would leave the deque.
    if (found == m_Storage->events.begin())
        return false;
    --found;
    // With serials 3, 5 and 8, erasing 4 finds 5, steps back to 3 and stops here, as the neighbour
    // is a different record.
    if (found->serial != serial)
        return false;
    m_Storage->events.erase(found);
    return true;
}

void InputEventQueue::EraseAt(size_t index)
{
    assert(index < m_Storage->events.size());
    m_Storage->events.erase(m_Storage->events.begin() + static_cast<std::ptrdiff_t>(index));
}

void InputEventQueue::Clear()
{
    // The counter keeps its value, so a serial remembered from before the clear can't match a
    // later record.
    m_Storage->events.clear();
}

namespace
{
InputEventQueue* g_InputEventQueue = nullptr;

void CreateInputEventQueue()
{
    // Both the table and the first use may call this; the second call keeps the existing queue.
    if (g_InputEventQueue == nullptr)
        g_InputEventQueue = new InputEventQueue();
}

// A clean-up of the engine's table, so its memory goes back while the memory manager still runs.
void DestroyInputEventQueue()
{
    delete g_InputEventQueue;
    // With the pointer null, a later GetInputEventQueue makes a new queue instead of returning the
    // deleted one.
    g_InputEventQueue = nullptr;
}

struct InputEventQueueRegistration
{
    InputEventQueueRegistration() { RegisterStaticInitCleanup(&CreateInputEventQueue, &DestroyInputEventQueue, 0); }
} g_InputEventQueueRegistration;
} // namespace

InputEventQueue& GetInputEventQueue()
{
    // Programs that never run the initialiser table (tests, tools) get it on first use.
    CreateInputEventQueue();
    return *g_InputEventQueue;
}
