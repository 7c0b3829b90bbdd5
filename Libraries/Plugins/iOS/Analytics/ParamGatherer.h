#pragma once
// An event's parameters from the entry points' flat list (key, value, key, value ... ended by a
// null key): a key without value, or with an empty one, is its own value; an empty key is skipped;
// a later pair with the same key wins.

#include <json/value.h>

namespace Analytics
{
class cParamGatherer
{
public:
    explicit cParamGatherer(const char* const* list);
    // An object of texts (empty for no parameter).
    const Json::Value& Dictionary() const { return m_Dictionary; }
    Json::Value TakeDictionary() { return std::move(m_Dictionary); }

private:
    Json::Value m_Dictionary{Json::objectValue};
};
} // namespace Analytics
