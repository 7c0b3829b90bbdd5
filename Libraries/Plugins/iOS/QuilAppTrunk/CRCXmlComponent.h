#pragma once
// Base of a native component fed one remote data set (the ad controller, the analytics layer).

#include <cstddef>

namespace QuilAppTrunk
{
class cCRCXmlComponent
{
public:
    virtual ~cCRCXmlComponent() = default;
    // A new copy of the data set: `length` bytes of text.
    virtual void OnNewData(const char* text, size_t length) = 0;
    virtual const char* GetDataName() const = 0;
    virtual const char* GetDataFormat() const { return "xml"; }
    virtual bool QueryFlag() const { return false; }
    // The periodic update.
    virtual void CRCXmlUpdate() {}
};
} // namespace QuilAppTrunk
