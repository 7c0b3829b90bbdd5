/*
 * Turns recorded events into JSON posts to the host given at start and sends them one after
 * another. recordEvent builds the body and queues it, CountlyStartNextPost hands the oldest entry
 * to a self-deleting CountlyPost, and the end of that post starts the next. All of it shares one
 * state object, whose `running` pointer is the lock that keeps posts in order. Failed posts are
 * counted and dropped, not repeated. Calls are also kept in a list while call records are on.
 */
#include "Platform/Analytics/Countly.h"

#include "Platform/Foundation/CallRecords.h"
#include "Platform/Foundation/SystemLog.h"
#include "Platform/Foundation/URLConnection.h"

#include <json/writer.h>

#include <deque>
#include <set>

namespace AnalyticsClients
{
namespace
{
// Declared early because the state holds a pointer to the running post, while the class itself
// uses the state.
class CountlyPost;

struct CountlyState
{
    bool started = false;
    std::string appKey;
    std::string host;
    std::vector<CountlyCall> calls;
    // One post runs at a time, so the host receives the events in their order.
    CountlyPost* running = nullptr;
    // The host travels with its body, so a later start with another host does not redirect posts
    // already queued.
    std::deque<std::pair<std::string, std::string>> waiting; // (host, body)
    // Hosts whose failure was logged already: one line per host, not one per event.
    std::set<std::string> failedHosts;
    int failedPosts = 0;
};

CountlyState& CountlyClientState()
{
    static CountlyState* s_State = new CountlyState;
    return *s_State;
}

// The prefix must stand at the very beginning and in lower case. A host that passes is never
// empty, which CountlyPost::Start relies on when it looks at the last character.
bool CountlyIsHttpHost(const std::string& host)
{
    return host.rfind("http://", 0) == 0 || host.rfind("https://", 0) == 0;
}

void CountlyPostFailed(const std::string& host, const std::string& why)
{
    CountlyState& state = CountlyClientState();
    ++state.failedPosts;
    // insert reports true only for a host not yet in the set, so the second failure of a host
    // raises the count but writes no line.
    if (state.failedHosts.insert(host).second)
        Foundation::SystemLog("Countly: posting an event to %s failed (%s); failed posts are dropped", host.c_str(),
                              why.c_str());
}

// One event's request; frees itself when it ends. The answer's body is not read.
class CountlyPost final : public Foundation::URLConnectionDelegate
{
public:
    explicit CountlyPost(std::string host) : m_Host(std::move(host)) {}

    // On false the object still exists and the caller must delete it; on true it ends itself
    // through End or Cancel.
    bool Start(const std::string& body)
    {
        Foundation::URLRequest request;
        request.url = m_Host + (m_Host.back() == '/' ? "i" : "/i");
        request.method = "POST";
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = body;
        m_Connection = Foundation::URLConnection::Start(request, this);
        return m_Connection != nullptr;
    }

    // Ends the post without counting a failure or starting the next one, unlike End.
    void Cancel()
    {
        if (m_Connection != nullptr)
            m_Connection->Destroy();
        m_Connection = nullptr;
        delete this;
    }

    void DidReceiveResponse(Foundation::URLConnection&, const Foundation::URLResponse& response) override
    {
        m_Status = response.isHTTP ? response.statusCode : 200;
    }
    void DidReceiveData(Foundation::URLConnection&, const char*, size_t) override {}
    void DidFailWithError(Foundation::URLConnection&, const std::string& message) override { End(message); }
    void DidFinishLoading(Foundation::URLConnection&) override
    {
        // An empty text means success. 200 to 299 pass, while 404 gives "status 404".
        End(m_Status >= 200 && m_Status < 300 ? std::string() : "status " + std::to_string(m_Status));
    }

private:
    void End(const std::string& failure);

    std::string m_Host;
    Foundation::URLConnection* m_Connection = nullptr;
    int m_Status = 0;
};

// Starts the oldest waiting post when none runs.
void CountlyStartNextPost()
{
    CountlyState& state = CountlyClientState();
    // A loop, because a post that cannot be started leaves `running` null; the next one is then
    // tried at once instead of waiting for another event.
    while (state.running == nullptr && !state.waiting.empty())
    {
        std::pair<std::string, std::string> next = std::move(state.waiting.front());
        state.waiting.pop_front();
        auto* post = new CountlyPost(next.first);
        if (post->Start(next.second))
            state.running = post;
        else
        {
            delete post;
            CountlyPostFailed(next.first, "the request could not be made");
        }
    }
}

void CountlyPost::End(const std::string& failure)
{
    CountlyState& state = CountlyClientState();
    // Must be cleared before CountlyStartNextPost, which does nothing while a post is marked as
    // running.
    if (state.running == this)
        state.running = nullptr;
    // Comes before the connection is destroyed and this object deleted, since it needs m_Host and
    // the failure text.
    if (!failure.empty())
        CountlyPostFailed(m_Host, failure);
    if (m_Connection != nullptr)
        m_Connection->Destroy();
    m_Connection = nullptr;
    delete this;
    // A free function working on the shared state, so it may run after the delete; no member may
    // be used here.
    CountlyStartNextPost();
}

// Gives an object with "app_key" and an "events" array that holds this one event. The app key is
// the one current at recording time, not at sending time.
std::string CountlyBody(const CountlyState& state, const CountlyCall& call)
{
    Json::Value event(Json::objectValue);
    event["key"] = call.key;
    event["count"] = call.count;
    event["sum"] = call.sum;
    event["segmentation"] = ParametersOf(call.segmentation);
    Json::Value root(Json::objectValue);
    root["app_key"] = state.appKey;
    root["events"].append(event);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, root);
}
} // namespace

void Countly::start(const std::string& appKey, const std::string& host)
{
    CountlyState& state = CountlyClientState();
    CountlyCall call;
    call.kind = CountlyCall::kStart;
    call.appKey = appKey;
    call.host = host;
    if (Foundation::AreCallRecordsKept())
        state.calls.push_back(std::move(call));
    state.started = true;
    state.appKey = appKey;
    state.host = host;
}

void Countly::recordEvent(const std::string& key, const Parameters& segmentation, int count, double sum)
{
    CountlyState& state = CountlyClientState();
    CountlyCall call;
    call.key = key;
    call.segmentation = segmentation;
    call.count = count;
    call.sum = sum;
    // Only tests read the calls: kept while the call records are on; the post goes out either way.
    const bool posting = state.started && CountlyIsHttpHost(state.host);
    // Running and waiting posts both count towards the limit. At the limit the new event is
    // dropped and the older ones keep their places.
    const bool full = posting && PendingPostCount() >= kMaxPendingPosts;
    // Built before the call is moved into the list below, which would leave its key and
    // segmentation unspecified.
    std::string body = posting && !full ? CountlyBody(state, call) : std::string();
    if (Foundation::AreCallRecordsKept())
        state.calls.push_back(std::move(call));
    // Before a start, or with a host that is not http, the event is not sent and does not count as
    // a failed post.
    if (!posting)
        return;
    if (full)
    {
        CountlyPostFailed(state.host, "too many posts waiting");
        return;
    }
    state.waiting.emplace_back(state.host, std::move(body));
    CountlyStartNextPost();
}

bool Countly::IsStarted()
{
    return CountlyClientState().started;
}

const std::string& Countly::Host()
{
    return CountlyClientState().host;
}

// Refers to the live list: recording another event may move its elements, and ClearCalls or Reset
// empties it.
const std::vector<CountlyCall>& Countly::Calls()
{
    return CountlyClientState().calls;
}

int Countly::PendingPostCount()
{
    const CountlyState& state = CountlyClientState();
    return static_cast<int>(state.waiting.size()) + (state.running != nullptr ? 1 : 0);
}

int Countly::FailedPostCount()
{
    return CountlyClientState().failedPosts;
}

void Countly::ClearCalls()
{
    CountlyClientState().calls.clear();
}

void Countly::Reset()
{
    CountlyState& state = CountlyClientState();
    state.waiting.clear();
    if (CountlyPost* running = state.running)
    {
        // Detached first, so the state does not point at a post that Cancel has deleted.
        state.running = nullptr;
        running->Cancel();
    }
    state.started = false;
    state.appKey.clear();
    state.host.clear();
    state.calls.clear();
    // Forgetting the hosts lets the next failure of each be logged again.
    state.failedHosts.clear();
    state.failedPosts = 0;
}
} // namespace AnalyticsClients
