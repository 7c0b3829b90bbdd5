/*
 * Runs URL transfers through one shared libcurl multi handle, driven from the main run loop and
 * without any thread of its own. Start sets up an easy handle and gives it to the pump; each
 * firing of the pump lets curl work, and curl's callbacks turn headers, body and upload progress
 * into delegate calls. Finished transfers come back as messages and end in a finish, a failure or,
 * after a 401, another attempt with credentials. Nothing is locked, so all calls belong on the
 * main thread. Cancel and Destroy may come from inside a delegate call, which is why removal and
 * deletion wait for the end of the firing.
 */
#include "Platform/Foundation/URLConnection.h"

#include "Platform/Foundation/Internal/TrustedCertificates.h"
#include "Platform/Foundation/RunLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

namespace Foundation
{
namespace
{
// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes above 127 can be as plain char.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// The result is a view into the same characters, so it lives no longer than they do.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

const std::string* FindHeader(const HeaderList& headers, std::string_view name)
{
    for (const auto& header : headers)
        if (EqualsNoCase(header.first, name))
            return &header.second;
    return nullptr;
}

bool IsFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
} // namespace

// Everything one transfer needs for its whole life. Curl keeps plain pointers to the error buffer,
// the header list, the request body and this struct itself, so it must stay in place until the
// easy handle is cleaned up.
struct URLConnection::State
{
    URLConnection* owner = nullptr;
    URLConnectionDelegate* delegate = nullptr;
    URLRequest request;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    bool isHTTP = false;
    // True while the easy handle belongs to the multi handle; Add and Remove keep it in step.
    bool inMulti = false;
    // Once set, no further delegate call is made: each callback and Finish check it, also right
    // after a delegate call that may have set it.
    bool cancelled = false;
    bool destroyRequested = false;
    bool responseDelivered = false;
    // The last response was a 401 that named a scheme; the delegate is asked once the transfer ends.
    bool challenged = false;
    std::string challengeScheme;
    int answeredChallenges = 0;
    int64_t lastUploadReported = 0;
    URLResponse pending;
};

// Owns the multi handle and runs it from the main run loop.
struct URLConnectionPump final : RunLoopSource
{
    CURLM* multi = nullptr;
    // Holds finished and cancelled connections too; an entry leaves only through Destroy.
    std::vector<URLConnection*> connections;
    // True for the whole of Fire, delegate calls included; Cancel and Destroy read it to decide
    // whether to act now or leave the work to Sweep.
    bool inFire = false;
    double nextFire = RunLoop::kNever;

    static URLConnectionPump& Get()
    {
        // Never destroyed: connections may outlive static destruction order.
        static URLConnectionPump* pump = new URLConnectionPump();
        return *pump;
    }

    URLConnectionPump()
    {
        // Global setup has to come before other curl calls; Start therefore fetches the pump
        // before it makes an easy handle.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
    }

    double NextFireTime() override { return nextFire; }

    int ActiveCount() const
    {
        int count = 0;
        for (URLConnection* connection : connections)
            if (connection->m_State->inMulti && !connection->m_State->cancelled)
                ++count;
        return count;
    }

    // Checking for the source each time also brings the pump back after RunLoop::Reset has dropped
    // it. A fire time of 0 lies in the past, so the pump is due in the coming iteration.
    void Schedule()
    {
        RunLoop& loop = RunLoop::Main();
        if (!loop.HasSource(this))
            loop.AddSource(this);
        nextFire = 0.0;
    }

    void Add(URLConnection::State& state)
    {
        curl_multi_add_handle(multi, state.easy);
        state.inMulti = true;
        Schedule();
    }

    void Remove(URLConnection::State& state)
    {
        if (state.inMulti)
        {
            curl_multi_remove_handle(multi, state.easy);
            state.inMulti = false;
        }
    }

    void Fire() override
    {
        inFire = true;
        const double start = RunLoop::Now();
        // Drain what the sockets have now, within a small slice, so a fast transfer is not held to
        // one read per iteration and a slow one never holds the loop.
        for (;;)
        {
            int running = 0;
            curl_multi_perform(multi, &running);
            ProcessMessages();
            // With a start at 10.000 s, no new round begins once the clock has passed 10.004 s;
            // whatever is left waits for the next firing.
            if (ActiveCount() == 0 || RunLoop::Now() - start > 0.004)
                break;
            int ready = 0;
            // A timeout of 0 only asks whether a socket is ready, without waiting.
            curl_multi_poll(multi, nullptr, 0, 0, &ready);
            if (ready == 0)
                break;
        }
        inFire = false;
        Sweep();
        // While transfers are active the pump asks to fire again a millisecond later; otherwise it
        // sleeps until Schedule wakes it.
        nextFire = ActiveCount() > 0 ? RunLoop::Now() + 0.001 : RunLoop::kNever;
    }

    void ProcessMessages()
    {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left))
        {
            if (message->msg != CURLMSG_DONE)
                continue;
            URLConnection* connection = nullptr;
            for (URLConnection* candidate : connections)
                if (candidate->m_State->easy == message->easy_handle)
                    connection = candidate;
            if (connection == nullptr)
                continue;
            // The search loop is over by now, so a delegate that starts a connection cannot upset
            // it by growing the list. The result is passed by value because curl's message does
            // not survive taking the handle out of the multi handle.
            Finish(*connection->m_State, message->data.result);
        }
    }

    // Ends one attempt. The state stays valid across the delegate calls, since a Destroy during a
    // firing only sets a flag.
    void Finish(URLConnection::State& state, CURLcode result)
    {
        // The handle must leave the multi handle first, or it could not be added again for another
        // attempt.
        Remove(state);
        if (state.cancelled)
            return;
        // Tested before the result: OnHeader stopped this transfer on purpose, so curl reports a
        // write error that must not reach the delegate as a failure.
        if (state.challenged)
        {
            state.challenged = false;
            // Carries the number of challenges already answered: 0 the first time, 1 if the server
            // refuses the credentials given then. A delegate can use it to stop trying.
            URLAuthenticationChallenge challenge{state.challengeScheme, state.answeredChallenges};
            const URLCredentialAnswer answer =
                state.delegate->WillSendRequestForAuthenticationChallenge(*state.owner, challenge);
            ++state.answeredChallenges;
            if (state.cancelled)
                return;
            if (answer.kind == URLCredentialAnswer::kUseCredential)
            {
                // Curl copies these strings, so the answer may go out of scope before the next
                // attempt runs.
                curl_easy_setopt(state.easy, CURLOPT_USERNAME, answer.user.c_str());
                curl_easy_setopt(state.easy, CURLOPT_PASSWORD, answer.password.c_str());
                long auth = CURLAUTH_ANY;
                if (EqualsNoCase(state.challengeScheme, "Basic"))
                    auth = CURLAUTH_BASIC;
                else if (EqualsNoCase(state.challengeScheme, "Digest"))
                    auth = CURLAUTH_DIGEST;
                curl_easy_setopt(state.easy, CURLOPT_HTTPAUTH, auth);
                // Clears what the refused attempt left behind, so its headers and error text do
                // not show up in the next one.
                state.pending = URLResponse();
                state.errorBuffer[0] = '\0';
                Add(state);
                return;
            }
            state.delegate->DidFailWithError(*state.owner, "cancelled");
            return;
        }
        if (result == CURLE_OK)
        {
            // Neither callback has delivered a response when a non-HTTP transfer has no body, such
            // as an empty file; the delegate still gets its response before the finish.
            if (!state.responseDelivered)
                DeliverResponse(state);
            if (!state.cancelled)
                state.delegate->DidFinishLoading(*state.owner);
            return;
        }
        // The buffer has the more specific text but may be empty, in which case curl's general
        // text for the code is used.
        const std::string message = state.errorBuffer[0] != '\0' ? state.errorBuffer : curl_easy_strerror(result);
        state.delegate->DidFailWithError(*state.owner, message);
    }

    static void DeliverResponse(URLConnection::State& state)
    {
        state.responseDelivered = true;
        URLResponse& response = state.pending;
        response.isHTTP = state.isHTTP;
        const char* effective = nullptr;
        // After redirects this is the address finally reached. The string belongs to curl and is
        // copied.
        curl_easy_getinfo(state.easy, CURLINFO_EFFECTIVE_URL, &effective);
        response.url = effective != nullptr ? effective : state.request.url;
        // -1 stands for an unknown length. It stays when Transfer-Encoding is present or the
        // number is unusable: "512" gives 512, while "abc" leaves end at the start of the text.
        response.expectedContentLength = -1;
        if (state.isHTTP)
        {
            const std::string* length = FindHeader(response.headers, "Content-Length");
            const std::string* encoding = FindHeader(response.headers, "Transfer-Encoding");
            if (length != nullptr && encoding == nullptr)
            {
                char* end = nullptr;
                const long long value = std::strtoll(length->c_str(), &end, 10);
                if (end != length->c_str() && value >= 0)
                    response.expectedContentLength = value;
            }
        }
        else
        {
            response.statusCode = 200;
            response.headers.clear();
        }
        state.delegate->DidReceiveResponse(*state.owner, response);
    }

    // Curl calls this once per header line, without a terminating zero. Returning total lets the
    // transfer go on; returning 0 for a line aborts it.
    static size_t OnHeader(char* buffer, size_t size, size_t count, void* user)
    {
        URLConnection::State& state = *static_cast<URLConnection::State*>(user);
        const size_t total = size * count;
        if (state.cancelled)
            return 0;
        if (!state.isHTTP)
            return total;
        std::string_view line(buffer, total);
        if (StartsWithNoCase(line, "HTTP/"))
        {
            // Interim responses and redirects pass through here as well, so each status line
            // starts the headers afresh and only the last response's remain. In "HTTP/1.1 404 Not
            // Found" the space is at 8 and the three characters from 9 give 404.
            state.pending.headers.clear();
            const size_t space = line.find(' ');
            state.pending.statusCode =
                space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
            return total;
        }
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty())
        {
            // The blank line ends a header block. Interim (1xx) responses and redirects that curl
            // will follow are passed over, because another response comes after them.
            const int status = state.pending.statusCode;
            if (status >= 100 && status < 200)
                return total;
            if (IsFollowedRedirect(status) && FindHeader(state.pending.headers, "Location") != nullptr)
                return total;
            if (status == 401)
            {
                if (const std::string* scheme = FindHeader(state.pending.headers, "WWW-Authenticate"))
                {
                    // Ends this attempt; the delegate decides once the transfer has stopped.
                    state.challenged = true;
                    // "Basic realm=..." gives "Basic"; without a space the whole value is taken. A
                    // 401 without this header is delivered like any other response.
                    state.challengeScheme = scheme->substr(0, scheme->find(' '));
                    return 0;
                }
            }
            DeliverResponse(state);
            return state.cancelled ? 0 : total;
        }
        // A line that starts with a blank continues the previous value: "one" followed by " two"
        // becomes "one two". The test needs the untrimmed line.
        if ((line.front() == ' ' || line.front() == '\t') && !state.pending.headers.empty())
        {
            state.pending.headers.back().second += ' ';
            state.pending.headers.back().second += trimmed;
            return total;
        }
        const size_t colon = trimmed.find(':');
        if (colon == std::string_view::npos)
            return total;
        const std::string name(Trim(trimmed.substr(0, colon)));
        const std::string value(Trim(trimmed.substr(colon + 1)));
        // Repeated names are joined with a comma under the first spelling, so each name occurs
        // once and FindHeader sees the whole value.
        for (auto& header : state.pending.headers)
        {
            if (EqualsNoCase(header.first, name))
            {
                header.second += ", ";
                header.second += value;
                return total;
            }
        }
        state.pending.headers.emplace_back(name, value);
        return total;
    }

    static size_t OnData(char* buffer, size_t size, size_t count, void* user)
    {
        URLConnection::State& state = *static_cast<URLConnection::State*>(user);
        const size_t total = size * count;
        if (state.cancelled || state.challenged)
            return 0;
        // Non-HTTP transfers get here without a response, as OnHeader ignores their lines; it has
        // to precede the first data.
        if (!state.responseDelivered)
        {
            DeliverResponse(state);
            if (state.cancelled)
                return 0;
        }
        state.delegate->DidReceiveData(*state.owner, buffer, total);
        return state.cancelled ? 0 : total;
    }

    // A nonzero return makes curl abort, which also stops a cancelled transfer that is moving no
    // data. Only a count above the last one reported is passed on, so the delegate sees rising
    // numbers.
    static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded)
    {
        URLConnection::State& state = *static_cast<URLConnection::State*>(user);
        if (state.cancelled)
            return 1;
        const int64_t expected = static_cast<int64_t>(state.request.body.size());
        if (expected > 0 && uploaded > state.lastUploadReported)
        {
            state.lastUploadReported = uploaded;
            state.delegate->DidSendBodyData(*state.owner, uploaded, expected);
        }
        return state.cancelled ? 1 : 0;
    }

    // Leaves the multi handle for cancelled connections and frees the destroyed ones; outside
    // curl's own calls only.
    void Sweep()
    {
        for (size_t i = 0; i < connections.size();)
        {
            URLConnection* connection = connections[i];
            if (connection->m_State->cancelled)
                Remove(*connection->m_State);
            // Destroy also cancels, so the handle has already left the multi handle above. After
            // the erase the next connection sits at the same index, hence no increment.
            if (connection->m_State->destroyRequested)
            {
                connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
                delete connection;
                continue;
            }
            ++i;
        }
    }
};

URLCredentialAnswer URLConnectionDelegate::WillSendRequestForAuthenticationChallenge(URLConnection&,
                                                                                     const URLAuthenticationChallenge&)
{
    return URLCredentialAnswer();
}

void URLConnectionDelegate::DidSendBodyData(URLConnection&, int64_t, int64_t)
{
}

// Returns null, with no delegate call, if curl cannot provide its handles. Otherwise the
// connection lives until Destroy, even after it has finished or failed, and the delegate has to
// outlive its last call.
URLConnection* URLConnection::Start(const URLRequest& request, URLConnectionDelegate* delegate)
{
    assert(delegate != nullptr);
    URLConnectionPump& pump = URLConnectionPump::Get();
    CURL* easy = curl_easy_init();
    if (easy == nullptr || pump.multi == nullptr)
    {
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        return nullptr;
    }
    URLConnection* connection = new URLConnection();
    State* state = new State();
    connection->m_State = state;
    state->owner = connection;
    state->delegate = delegate;
    state->request = request;
    state->easy = easy;
    state->isHTTP = StartsWithNoCase(request.url, "http://") || StartsWithNoCase(request.url, "https://");

    curl_easy_setopt(easy, CURLOPT_URL, state->request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // The request itself may name a file, but a redirect may not, so a server cannot lead a
    // transfer to local files.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 16L);
    // Certificates are always checked; there is no switch to turn that off.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    ApplyTrustedCertificates(easy);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 60L);
    // Together with the next option this gives up on a transfer that stays below 1 byte per second
    // for 60 seconds; a slow but moving one has no time limit.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &URLConnectionPump::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, state);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &URLConnectionPump::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, state);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &URLConnectionPump::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, state);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

    for (const auto& header : state->request.headers)
    {
        // An empty value would make curl drop the header; a trailing ';' sends it empty.
        const std::string line =
            header.second.empty() ? header.first + ";" : header.first + ": " + header.second;
        state->headerList = curl_slist_append(state->headerList, line.c_str());
    }
    // The body goes at once; no waiting for "100 Continue".
    state->headerList = curl_slist_append(state->headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state->headerList);

    if (state->request.method == "POST")
    {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The explicit size lets the body contain zero bytes, where curl would otherwise measure
        // it as a C string. Curl does not copy the body, so the state's own copy must not change.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(state->request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state->request.body.data());
    }
    else if (state->request.method != "GET")
    {
        // This replaces only the method word; setting the post fields is what attaches a body.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, state->request.method.c_str());
        if (!state->request.body.empty())
        {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(state->request.body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, state->request.body.data());
        }
    }

    // Listed before it runs, because ProcessMessages finds a finished transfer through this list.
    pump.connections.push_back(connection);
    pump.Add(*state);
    return connection;
}

void URLConnection::Cancel()
{
    URLConnectionPump& pump = URLConnectionPump::Get();
    m_State->cancelled = true;
    // Inside a firing curl may be in the middle of this handle; the sweep takes it out afterwards.
    if (!pump.inFire)
        pump.Remove(*m_State);
}

// Deletes at once outside a firing; inside one, Sweep does it after curl and the delegate calls
// have returned. Either way the caller must not use the pointer again.
void URLConnection::Destroy()
{
    URLConnectionPump& pump = URLConnectionPump::Get();
    Cancel();
    if (pump.inFire)
    {
        m_State->destroyRequested = true;
        return;
    }
    pump.connections.erase(std::remove(pump.connections.begin(), pump.connections.end(), this), pump.connections.end());
    delete this;
}

URLConnection::~URLConnection()
{
    // The handle goes first, as it still points to the header list and the state freed after it.
    if (m_State->easy != nullptr)
        curl_easy_cleanup(m_State->easy);
    curl_slist_free_all(m_State->headerList);
    delete m_State;
}

const std::string& URLConnection::GetRequestURL() const
{
    return m_State->request.url;
}

int URLConnection::ActiveCount()
{
    return URLConnectionPump::Get().ActiveCount();
}
} // namespace Foundation
