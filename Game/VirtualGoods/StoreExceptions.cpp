/*
 * Builds the managed exceptions that the store code raises, and turns native result codes into
 * them. Each New form composes a message and passes it through NewException, which creates the
 * object without raising it, so the caller has to hand the result to Managed::Raise.
 * CheckAndThrowException joins the two steps for codes coming back from the native side: it logs
 * first and raises second. It uses the fixed texts for the store's own exceptions because a bare
 * integer carries no item id.
 */
#include "Game/VirtualGoods/StoreExceptions.h"

#include "Game/GameClasses.h"
#include "Game/VirtualGoods/Internal/StoreKitCommon.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedException.h"
#include "ScriptApi/Debug.h"

namespace KestroKit
{
namespace
{
// System.Exception is the parent, so a handler for the base class also matches these exceptions.
template <typename T>
void RegisterException(const char* name)
{
    Managed::ClassBuilder<T>(kGameAssemblyFileName, Internal::kStoreNamespace, name, Managed::Corlib().m_Exception)
        .Done();
}

// T selects the managed class and so what a catch by class will match; the message has no part in
// that. The text is passed as a C string and therefore ends at the first null byte.
template <typename T>
Managed::ExceptionObject* NewException(const std::string& message)
{
    return Managed::ExceptionNew(Managed::ClassOf<T>(), message.c_str());
}

void PlainLine(const char* line)
{
    OrvexEngine::Debug::Log(Internal::NewString(line));
}
} // namespace

Managed::ExceptionObject* VirtualItemNotFoundException::New()
{
    return NewException<VirtualItemNotFoundException>("Virtual item was not found !");
}

// With lookupBy "itemId" and lookupVal "sword" the text ends in "itemId=sword".
Managed::ExceptionObject* VirtualItemNotFoundException::New(const std::string& lookupBy, const std::string& lookupVal)
{
    return NewException<VirtualItemNotFoundException>("Virtual item was not found when searching with " + lookupBy +
                                                      "=" + lookupVal);
}

void VirtualItemNotFoundException::RegisterManagedClass()
{
    RegisterException<VirtualItemNotFoundException>("VirtualItemNotFoundException");
}

Managed::ExceptionObject* InsufficientFundsException::New()
{
    return NewException<InsufficientFundsException>(
        "You tried to buy something but you don't have enough funds to buy it.");
}

Managed::ExceptionObject* InsufficientFundsException::New(const std::string& itemId)
{
    return NewException<InsufficientFundsException>("You tried to buy with itemId: " + itemId +
                                                    " but you don't have enough funds to buy it.");
}

void InsufficientFundsException::RegisterManagedClass()
{
    RegisterException<InsufficientFundsException>("InsufficientFundsException");
}

Managed::ExceptionObject* NotEnoughGoodsException::New()
{
    return NewException<NotEnoughGoodsException>("You tried to equip virtual good but you don't have any of it.");
}

Managed::ExceptionObject* NotEnoughGoodsException::New(const std::string& itemId)
{
    return NewException<NotEnoughGoodsException>("You tried to equip virtual good with itemId: " + itemId +
                                                 " but you don't have any of it.");
}

void NotEnoughGoodsException::RegisterManagedClass()
{
    RegisterException<NotEnoughGoodsException>("NotEnoughGoodsException");
}

// The codes are plain static variables, registered by address, so they cannot be case labels and
// are compared one after another. For example, 0 matches no branch and returns, while -102 logs
// and raises InsufficientFundsException.
void IOS_ErrorCodes::CheckAndThrowException(int32_t error)
{
    if (error == EXCEPTION_ITEM_NOT_FOUND)
    {
        // The line has to be logged before the raise, since Managed::Raise does not return.
        PlainLine("KESTRO/ORVEX Got VirtualItemNotFoundException exception from 'extern C'");
        Managed::Raise(VirtualItemNotFoundException::New());
    }
    if (error == EXCEPTION_INSUFFICIENT_FUNDS)
    {
        PlainLine("KESTRO/ORVEX Got InsufficientFundsException exception from 'extern C'");
        Managed::Raise(InsufficientFundsException::New());
    }
    if (error == EXCEPTION_NOT_ENOUGH_GOODS)
    {
        PlainLine("KESTRO/ORVEX Got NotEnoughGoodsException exception from 'extern C'");
        Managed::Raise(NotEnoughGoodsException::New());
    }
    // Read as success, a storage failure would hand the caller an out value never written.
    if (error == EXCEPTION_STORAGE_FAILURE)
    {
        PlainLine("KESTRO/ORVEX Got a storage failure from 'extern C'");
        // This failure has no store class of its own, so a handler that looks only for the three
        // store exceptions does not match it.
        Managed::Raise(Managed::ExceptionNew(Managed::Corlib().m_InvalidOperationException,
                                             "The store's storage failed."));
    }
}

// StaticField takes the address of each variable, so managed code and the comparisons above share
// the same storage.
void IOS_ErrorCodes::RegisterManagedClass()
{
    using namespace Managed;
    ClassBuilder<IOS_ErrorCodes>(kGameAssemblyFileName, Internal::kStoreNamespace, "IOS_ErrorCodes")
        .StaticField("NO_ERROR", &IOS_ErrorCodes::NO_ERROR)
        .StaticField("EXCEPTION_ITEM_NOT_FOUND", &IOS_ErrorCodes::EXCEPTION_ITEM_NOT_FOUND)
        .StaticField("EXCEPTION_INSUFFICIENT_FUNDS", &IOS_ErrorCodes::EXCEPTION_INSUFFICIENT_FUNDS)
        .StaticField("EXCEPTION_NOT_ENOUGH_GOODS", &IOS_ErrorCodes::EXCEPTION_NOT_ENOUGH_GOODS)
        .StaticField("EXCEPTION_STORAGE_FAILURE", &IOS_ErrorCodes::EXCEPTION_STORAGE_FAILURE)
        .Method<&IOS_ErrorCodes::CheckAndThrowException>("CheckAndThrowException", kMethodPublic | kMethodStatic)
        .Done();
}
} // namespace KestroKit
