#pragma once
// A gadget of one kind for tests that only need the boosts manager to report that kind as
// running (no model, no timer): BoostTests::RunningGadget(BOOST_JETPACK); BOOST_COUNT gives none.

#include "Game/Run/Boost.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Platform/ManagedRuntime/ManagedObject.h"

namespace BoostTests
{
inline cBoost* RunningGadget(eBoosts kind)
{
    if (kind < BOOST_MAGNET || kind >= BOOST_COUNT)
        return nullptr;
    static cBoost* s_Gadgets[BOOST_COUNT] = {};
    if (s_Gadgets[kind] == nullptr)
    {
        s_Gadgets[kind] = static_cast<cBoost*>(Managed::ObjectNewConstructed(Managed::ClassOf<cBoost>()));
        Managed::GCHandleNew(s_Gadgets[kind]); // kept for the process
        s_Gadgets[kind]->m_BoostType = kind;
    }
    s_Gadgets[kind]->m_bBoostActive = true;
    return s_Gadgets[kind];
}
} // namespace BoostTests
