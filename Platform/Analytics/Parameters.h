#pragma once
// An event's parameters as both clients receive them: one immutable dictionary (an object of
// texts) shared by the clients and their records, never copied per client.

#include <json/value.h>

#include <memory>

namespace AnalyticsClients
{
using Parameters = std::shared_ptr<const Json::Value>;

// The dictionary, or an empty object for none.
inline const Json::Value& ParametersOf(const Parameters& parameters)
{
    static const Json::Value s_Empty(Json::objectValue);
    return parameters != nullptr ? *parameters : s_Empty;
}
} // namespace AnalyticsClients
