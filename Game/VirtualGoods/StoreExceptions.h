#pragma once
// The store's three exceptions (managed classes derived from System.Exception, namespace
// "Kestro.Store") and IOS_ErrorCodes, which turns a native result code into one of them. Game code
// catches them by class: Managed::ObjectIsInstance on the ManagedException's object.

#include "Platform/ManagedRuntime/ManagedObject.h"

#include <cstdint>
#include <string>

namespace KestroKit
{
struct VirtualItemNotFoundException : Managed::ExceptionObject
{
    // "Virtual item was not found !"
    static Managed::ExceptionObject* New();
    // "Virtual item was not found when searching with <lookupBy>=<lookupVal>"
    static Managed::ExceptionObject* New(const std::string& lookupBy, const std::string& lookupVal);
    static void RegisterManagedClass();
};

struct InsufficientFundsException : Managed::ExceptionObject
{
    static Managed::ExceptionObject* New();
    static Managed::ExceptionObject* New(const std::string& itemId);
    static void RegisterManagedClass();
};

struct NotEnoughGoodsException : Managed::ExceptionObject
{
    static Managed::ExceptionObject* New();
    static Managed::ExceptionObject* New(const std::string& itemId);
    static void RegisterManagedClass();
};

struct IOS_ErrorCodes : Managed::ObjectHeader
{
    static inline int32_t NO_ERROR = 0;
    static inline int32_t EXCEPTION_ITEM_NOT_FOUND = -101;
    static inline int32_t EXCEPTION_INSUFFICIENT_FUNDS = -102;
    static inline int32_t EXCEPTION_NOT_ENOUGH_GOODS = -103;
    // The native storage failed below the entry point: the out value was never written.
    static inline int32_t EXCEPTION_STORAGE_FAILURE = -104;

    // -101 to -103: a plain log line (always) and the matching exception's fixed form; -104 a
    // plain line and System.InvalidOperationException; every other code returns.
    static void CheckAndThrowException(int32_t error);

    static void RegisterManagedClass();
};
} // namespace KestroKit
