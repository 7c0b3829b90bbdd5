#pragma once
// cCurrencyBalance: a currency counter on the store pages and the hub. It reads the inventory
// balance every m_UpdateFrequency seconds once the store kit is ready, shows it at once on the
// first frame after each enable, and counts to a changed balance over m_CountTimeWhenChanged
// seconds ("#,##0"). Main thread.

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace TMPro
{
struct TextMeshProUGUI;
}

struct cCurrencyBalance : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TextMeshProComponent; // the object's own text
    Managed::StringObject* m_Currency;                                 // "" (e.g. "currency_gems")
    float m_CountTimeWhenChanged = 0.0f;                               // 0 or less: no count
    float m_ChangedTimer = 0.0f;                                       // state: count time left
    bool m_bAnimatingChange = false;                                   // state
    float m_UpdateFrequency = 0.2f;                                    // seconds between reads
    float m_Timer = 0.0f;                                              // state
    int32_t m_Balance = 0;                                             // state: the latest read
    int32_t m_PreviousBalance = 0;                                     // state: the value shown
    bool m_NeedsSetup = false;                                         // state: set on enable

    cCurrencyBalance();

    void Start();
    void OnEnable() { m_NeedsSetup = true; }
    void Update();

    // Reads the balance: a change starts a count when there is a count time, else it is written.
    void UpdateBalance();

    static void RegisterManagedClass();

private:
    static bool StoreReady();
    int32_t ReadBalance() const;
    void Write(int32_t value);
};
