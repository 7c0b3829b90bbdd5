/*
 * Polls the balance of one currency and writes it with grouped digits, easing from the old figure
 * to the new one when a count time is set. Enabling the object just raises a flag, and Update does
 * nothing more until the store is ready to be read. From then on Update polls through
 * UpdateBalance and, while a count runs, moves the shown number itself. The two balance fields are
 * shared by both: one is the target, the other the starting point of the next step.
 */
#include "Game/StoreFront/CurrencyBalance.h"

#include "Game/Economy/QuilStoreManager.h"
#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Time.h"

#include <cstdlib>

cCurrencyBalance::cCurrencyBalance() : m_Currency(Managed::StringNew(""))
{
}

bool cCurrencyBalance::StoreReady()
{
    Quillon::cQuilStoreManager* store = Quillon::cQuilStoreManager::GetInstance();
    return store != nullptr && store->HasKestroBeenInitialised();
}

int32_t cCurrencyBalance::ReadBalance() const
{
    // The manager is not tested for null here, so callers must have checked StoreReady first.
    return Quillon::cQuilStoreManager::GetInstance()->GetItemBalance(m_Currency);
}

void cCurrencyBalance::Write(int32_t value)
{
    if (m_TextMeshProComponent)
        m_TextMeshProComponent->set_text(Managed::StringNew(Managed::FormatInt32(value, "#,##0").c_str()));
}

void cCurrencyBalance::Start()
{
    m_TextMeshProComponent = get_gameObject()->GetComponent<TMPro::TextMeshProUGUI>();
}

void cCurrencyBalance::Update()
{
    if (m_NeedsSetup)
    {
        if (!StoreReady())
            return;
        // Equal values leave no difference to count, so the first figure does not climb from zero.
        m_Balance = m_PreviousBalance = ReadBalance();
        UpdateBalance();
        m_Timer = m_ChangedTimer = 0.0f;
        m_bAnimatingChange = m_NeedsSetup = false;
    }

    const float dt = OrvexEngine::Time::get_deltaTime();
    m_Timer += dt;
    // The time beyond the interval is dropped, not carried over, so polls come slightly less often
    // than the frequency says.
    if (m_Timer > m_UpdateFrequency)
    {
        UpdateBalance();
        m_Timer = 0.0f;
    }

    if (!m_bAnimatingChange)
        return;
    if (m_ChangedTimer <= 0.0f)
    {
        m_bAnimatingChange = false;
        return;
    }
    // Each frame moves on from the value last shown, so the count slows towards its end.
    float t = 1.0f - m_ChangedTimer / m_CountTimeWhenChanged;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const float from = static_cast<float>(m_PreviousBalance);
    // From 100 to 200 with a 1 s count and 0.25 s frames this shows 100, 125, 162 and 190, the
    // fraction being cut off. The count then runs out of time, and a later poll that finds the
    // balance unchanged writes the exact 200.
    const int32_t shown = static_cast<int32_t>(from + (static_cast<float>(m_Balance) - from) * t);
    Write(shown);
    m_PreviousBalance = shown;
    m_ChangedTimer -= dt;
    // A gap of one ends the count, since truncation could hold the figure just short of its
    // target. The subtraction is done in 64 bits so that it cannot overflow.
    if (std::abs(static_cast<int64_t>(shown) - m_Balance) < 2)
    {
        m_bAnimatingChange = false;
        m_ChangedTimer = 0.0f;
    }
}

void cCurrencyBalance::UpdateBalance()
{
    // No read happens during a count, which keeps its start and target steady; a change made
    // meanwhile is found by a poll after it ends.
    if (!StoreReady() || m_bAnimatingChange)
        return;
    if (!m_TextMeshProComponent)
        m_TextMeshProComponent = get_gameObject()->GetComponent<TMPro::TextMeshProUGUI>();
    m_PreviousBalance = m_Balance;
    m_Balance = ReadBalance();
    // The test for a positive count time also keeps Update from dividing by zero.
    if (m_Balance != m_PreviousBalance && m_CountTimeWhenChanged > 0.0f)
    {
        m_bAnimatingChange = true;
        m_ChangedTimer = m_CountTimeWhenChanged;
    }
    else
        Write(m_Balance);
}

void cCurrencyBalance::RegisterManagedClass()
{
    using namespace Managed;
    using C = cCurrencyBalance;
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cCurrencyBalance", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_TextMeshProComponent", &C::m_TextMeshProComponent, state)
        .Field("m_Currency", &C::m_Currency)
        .Field("m_CountTimeWhenChanged", &C::m_CountTimeWhenChanged)
        .Field("m_ChangedTimer", &C::m_ChangedTimer, state)
        .Field("m_bAnimatingChange", &C::m_bAnimatingChange, state)
        .Field("m_UpdateFrequency", &C::m_UpdateFrequency, state)
        .Field("m_Timer", &C::m_Timer, state)
        .Field("m_Balance", &C::m_Balance, state)
        .Field("m_PreviousBalance", &C::m_PreviousBalance, state)
        .Field("m_NeedsSetup", &C::m_NeedsSetup, state)
        .Method<&C::Start>("Start", kMethodPrivate)
        .Method<&C::OnEnable>("OnEnable", kMethodPrivate)
        .Method<&C::Update>("Update", kMethodPrivate)
        .Method<&C::UpdateBalance>("UpdateBalance")
        .Done();
}
