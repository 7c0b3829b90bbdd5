#include "Game/StoreFront/ContinueButtonChoice.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"

void cContinueButtonChoice::RequestPurchase()
{
    ++m_PurchaseRequests;
    m_bAttemptedToBuy = false;
}

void cContinueButtonChoice::RegisterManagedClass()
{
    using namespace Managed;
    using C = cContinueButtonChoice;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cContinueButtonChoice", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_bAttemptedToBuy", &C::m_bAttemptedToBuy, kFieldPrivate | kFieldNotSerialized)
        .Field("m_PurchaseRequests", &C::m_PurchaseRequests, kFieldPrivate | kFieldNotSerialized)
        .Method<&C::HasAttemptedToBuy>("HasAttemptedToBuy")
        .Method<&C::RequestPurchase>("RequestPurchase")
        .Done();
}
