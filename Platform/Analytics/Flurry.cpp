#include "Platform/Analytics/Flurry.h"

#include "Platform/Foundation/CallRecords.h"

namespace AnalyticsClients
{
namespace
{
struct FlurryState
{
    bool sessionStarted = false;
    std::vector<FlurryCall> calls;
};

FlurryState& FlurryClientState()
{
    static FlurryState* s_State = new FlurryState;
    return *s_State;
}

// Only tests read the calls: kept while the call records are on.
void FlurryRecord(FlurryCall&& call)
{
    if (Foundation::AreCallRecordsKept())
        FlurryClientState().calls.push_back(std::move(call));
}

FlurryCall FlurryCallOf(FlurryCall::Kind kind, const std::string& text)
{
    FlurryCall call;
    call.kind = kind;
    call.text = text;
    return call;
}
} // namespace

void Flurry::setAppVersion(const std::string& version)
{
    FlurryRecord(FlurryCallOf(FlurryCall::kSetAppVersion, version));
}

void Flurry::startSession(const std::string& appId)
{
    FlurryState& state = FlurryClientState();
    FlurryRecord(FlurryCallOf(FlurryCall::kStartSession, appId));
    if (!appId.empty())
        state.sessionStarted = true;
}

FlurryEventRecordStatus Flurry::logEvent(const std::string& name, const Parameters& parameters, bool timed)
{
    FlurryState& state = FlurryClientState();
    FlurryCall call = FlurryCallOf(FlurryCall::kLogEvent, name);
    call.parameters = parameters;
    call.timed = timed;
    call.status = state.sessionStarted && !name.empty() ? kFlurryEventRecorded : kFlurryEventFailed;
    const FlurryEventRecordStatus status = call.status;
    FlurryRecord(std::move(call));
    return status;
}

void Flurry::endTimedEvent(const std::string& name, const Parameters& parameters)
{
    FlurryCall call = FlurryCallOf(FlurryCall::kEndTimedEvent, name);
    call.parameters = parameters;
    FlurryRecord(std::move(call));
}

bool Flurry::IsSessionStarted()
{
    return FlurryClientState().sessionStarted;
}

const std::vector<FlurryCall>& Flurry::Calls()
{
    return FlurryClientState().calls;
}

void Flurry::ClearCalls()
{
    FlurryClientState().calls.clear();
}

void Flurry::Reset()
{
    FlurryState& state = FlurryClientState();
    state.sessionStarted = false;
    state.calls.clear();
}
} // namespace AnalyticsClients
