#pragma once
// The store's three native errors, told apart by their class; each is a Foundation::Exception
// named after its class, with the reason the store kit gives it.

#include "Platform/Foundation/Exception.h"

#include <string>

class InsufficientFundsException : public Foundation::Exception
{
public:
    explicit InsufficientFundsException(const std::string& itemId);
    const std::string& itemId() const { return m_ItemId; }

private:
    std::string m_ItemId;
};

class NotEnoughGoodsException : public Foundation::Exception
{
public:
    explicit NotEnoughGoodsException(const std::string& itemId);
};

class VirtualItemNotFoundException : public Foundation::Exception
{
public:
    VirtualItemNotFoundException(const std::string& lookupField, const std::string& lookupValue);
};
