#pragma once
// sPrizeInfo: what one mystery-briefcase prize gives, as the catalogue defines it.

#include "Platform/ManagedRuntime/ManagedString.h"

#include <cstdint>

struct sPrizeInfo
{
    bool bIsCurrency = false;
    Managed::StringObject* Title = nullptr;         // the given item's display name
    Managed::StringObject* PrizeKestroID = nullptr; // the currency id, or the good id of a goods prize
    int32_t iAmount = 0;

    void Reset()
    {
        bIsCurrency = false;
        Title = Managed::StringNew("");
        PrizeKestroID = Managed::StringNew("");
        iAmount = 0;
    }
    void Setup(bool isCurrency, Managed::StringObject* itemId, Managed::StringObject* title, int32_t amount)
    {
        bIsCurrency = isCurrency;
        PrizeKestroID = itemId;
        Title = title;
        iAmount = amount;
    }
};
