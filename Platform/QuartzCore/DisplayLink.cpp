#include "Platform/QuartzCore/DisplayLink.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <pthread.h>
#include <vector>

namespace QuartzCore
{
namespace
{
std::atomic<DisplayLinkMode> g_Mode{DisplayLinkMode::kRealTime};

// Every link alive, in the order they were made (main thread only).
std::vector<DisplayLink*>& Links()
{
    // Never destroyed: a link held by a static object may go after the statics of this file.
    static std::vector<DisplayLink*>* links = new std::vector<DisplayLink*>;
    return *links;
}

// Refresh 0 of the screen: every real-time link fires on the same grid, as on one display.
double ScreenEpoch()
{
    static const double epoch = Foundation::RunLoop::Now();
    return epoch;
}

// A refresh time read back from the clock may land a hair before the grid point it stands for.
constexpr double kGridSlack = 1.0e-6;
} // namespace

void SetDisplayLinkMode(DisplayLinkMode mode)
{
    g_Mode.store(mode);
}

DisplayLinkMode GetDisplayLinkMode()
{
    return g_Mode.load();
}

DisplayLink::DisplayLink(Action action)
    : m_Action(std::move(action)), m_Mode(g_Mode.load()), m_OwnerThread(pthread_self())
{
    if (m_Mode == DisplayLinkMode::kRealTime)
    {
        m_Epoch = ScreenEpoch();
        // Counted from the refresh the link was made in: the first firing is the next one.
        m_Refresh = RefreshAt(Foundation::RunLoop::Now());
        m_LastFired = m_Refresh;
        m_NextDue = m_Refresh + 1;
    }
    Links().push_back(this);
}

DisplayLink::~DisplayLink()
{
    assert(!m_Firing && "a display link is not destroyed from inside its own action");
    RemoveFromRunLoop();
    std::vector<DisplayLink*>& links = Links();
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

void DisplayLink::SetFrameInterval(int interval)
{
    assert(interval >= 1 && "a display link fires at most once per refresh");
    m_FrameInterval = interval;
    // The new interval counts from the last firing, but a refresh that has passed cannot fire.
    m_NextDue = std::max(m_LastFired + static_cast<std::uint64_t>(interval), CurrentRefresh() + 1);
}

void DisplayLink::SetPaused(bool paused)
{
    std::atomic_ref<int> pausedFlag(m_Paused);
    const int was = pausedFlag.exchange(paused ? 1 : 0, std::memory_order_acq_rel);
    if (paused || was == 0)
        return;
    std::atomic_ref<int>(m_Resumed).store(1, std::memory_order_release);
    if (pthread_equal(pthread_self(), m_OwnerThread))
        ApplyResume();
    else if (m_RunLoop != nullptr)
        m_RunLoop->WakeUp();
}

bool DisplayLink::IsPaused() const
{
    return std::atomic_ref<int>(const_cast<int&>(m_Paused)).load(std::memory_order_acquire) != 0;
}

void DisplayLink::AddToRunLoop(Foundation::RunLoop& runLoop)
{
    if (!m_Valid || (m_RunLoop == &runLoop && runLoop.HasSource(this)))
        return;
    RemoveFromRunLoop();
    m_RunLoop = &runLoop;
    runLoop.AddSource(this);
}

void DisplayLink::RemoveFromRunLoop()
{
    if (m_RunLoop == nullptr)
        return;
    if (m_RunLoop->HasSource(this))
        m_RunLoop->RemoveSource(this);
    m_RunLoop = nullptr;
}

void DisplayLink::Invalidate()
{
    RemoveFromRunLoop();
    m_Valid = false;
    // The action may be the caller: it is dropped once it has returned.
    if (m_Firing)
        m_DropAction = true;
    else
        m_Action = nullptr;
}

std::uint64_t DisplayLink::RefreshAt(double now) const
{
    const double refreshes = (now - m_Epoch) * kRefreshRate + kGridSlack;
    return refreshes <= 0.0 ? 0 : static_cast<std::uint64_t>(std::floor(refreshes));
}

std::uint64_t DisplayLink::CurrentRefresh() const
{
    return m_Mode == DisplayLinkMode::kRealTime ? RefreshAt(Foundation::RunLoop::Now()) : m_Refresh;
}

void DisplayLink::ApplyResume()
{
    std::atomic_ref<int> resumed(m_Resumed);
    // Checked before the exchange: most calls find nothing to do.
    if (resumed.load(std::memory_order_acquire) == 0 || resumed.exchange(0, std::memory_order_acq_rel) == 0)
        return;
    // A paused link does not catch up: it fires at the first refresh after the resume.
    m_NextDue = std::max(m_NextDue, CurrentRefresh() + 1);
}

bool DisplayLink::IsDue(std::uint64_t refresh)
{
    if (!m_Valid || m_RunLoop == nullptr || IsPaused())
        return false;
    ApplyResume();
    return refresh >= m_NextDue;
}

double DisplayLink::NextFireTime()
{
    if (!m_Valid || IsPaused())
        return Foundation::RunLoop::kNever;
    ApplyResume();
    switch (m_Mode)
    {
    case DisplayLinkMode::kRealTime:
        return m_Epoch + static_cast<double>(m_NextDue) / kRefreshRate;
    case DisplayLinkMode::kFreeRunning:
        return 0.0; // due at once
    case DisplayLinkMode::kStepped:
        break;
    }
    return Foundation::RunLoop::kNever;
}

void DisplayLink::Fire()
{
    switch (m_Mode)
    {
    case DisplayLinkMode::kRealTime:
    {
        // Late wake-ups fire for the latest refresh; early ones (clock rounding) for the due one.
        if (!IsDue(m_NextDue))
            return;
        const std::uint64_t refresh = std::max(RefreshAt(Foundation::RunLoop::Now()), m_NextDue);
        m_Refresh = refresh;
        FireAt(refresh);
        break;
    }
    case DisplayLinkMode::kFreeRunning:
        // The refreshes up to the due one pass at once.
        if (!IsDue(m_NextDue))
            return;
        m_Refresh = std::max(m_Refresh, m_NextDue);
        FireAt(m_Refresh);
        break;
    case DisplayLinkMode::kStepped:
        break; // only Step brings refreshes
    }
}

bool DisplayLink::Step()
{
    if (m_Mode != DisplayLinkMode::kStepped || !m_Valid)
        return false;
    ++m_Refresh;
    // The loop may have dropped its sources (a reset) without telling the link.
    if (!IsDue(m_Refresh) || !m_RunLoop->HasSource(this))
        return false;
    FireAt(m_Refresh);
    return true;
}

void DisplayLink::FireAt(std::uint64_t refresh)
{
    m_LastFired = refresh;
    m_NextDue = refresh + static_cast<std::uint64_t>(m_FrameInterval);
    m_Timestamp = m_Epoch + static_cast<double>(refresh) / kRefreshRate;
    ++m_FireCount;
    if (!m_Action)
        return;
    m_Firing = true;
    m_Action(*this);
    m_Firing = false;
    if (m_DropAction)
    {
        m_DropAction = false;
        m_Action = nullptr;
    }
}

int StepDisplayLinks()
{
    // A link's action may make or destroy links: step the ones alive now, checking each is still
    // alive before it is stepped.
    std::vector<DisplayLink*> links = Links();
    int fired = 0;
    for (DisplayLink* link : links)
    {
        const std::vector<DisplayLink*>& alive = Links();
        if (std::find(alive.begin(), alive.end(), link) == alive.end())
            continue;
        if (link->Step())
            ++fired;
    }
    return fired;
}
} // namespace QuartzCore
