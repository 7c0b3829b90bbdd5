/*
 * Runs the engine's web requests. A start function picks a delegate and a request provider by
 * their configured names, builds the request and starts a connection that reports to the delegate;
 * the delegate collects the body and passes progress and results on through the PlayerWWW
 * functions, with the caller's udata. The engine holds the delegate as an opaque handle until
 * WWWConnectionDestroy. As that call can come from inside a report, a depth count puts the
 * deletion off until the report is over. CustomSendAsynchronousRequest works without a delegate,
 * as a blocking send on the caller's queue.
 */
#include "Runtime/IosPlayerGlue/WWWConnection.h"

#include "Runtime/IosPlayerGlue/iPhoneWWW.h"
#include "Runtime/PlatformServices/StringUtility.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Both settings are looked up by exact name among the registered classes at each request, so a
// changed value takes effect from the next start.
const char* ConnectionDelegateClassSetting = "OrvexWWWConnectionDelegate";
const char* RequestProviderClassSetting = "OrvexWWWRequestDefaultProvider";

namespace
{
// The first reservation follows the announced length only this far; a server that announces
// gigabytes gets its memory as the bytes arrive.
constexpr size_t kMaxFirstReservation = 1024 * 1024;
constexpr size_t kUnknownLengthReservation = 1024;

// The factory must create its object with new, because a delegate ends its life with delete this.
struct DelegateClass
{
    std::string name;
    OrvexWWWConnectionDelegate* (*make)();
};
struct ProviderClass
{
    std::string name;
    WWWRequestProvider provider;
};

// A static inside the function is built on first use, so a registration made during another file's
// static initialisation still finds a ready list.
std::vector<DelegateClass>& DelegateClasses()
{
    static std::vector<DelegateClass> classes{
        {"OrvexWWWConnectionDelegate", []() { return new OrvexWWWConnectionDelegate(); }},
        {"OrvexWWWConnectionSelfSignedCertDelegate",
         []() -> OrvexWWWConnectionDelegate* { return new OrvexWWWConnectionSelfSignedCertDelegate(); }},
    };
    return classes;
}

std::vector<ProviderClass>& ProviderClasses()
{
    static std::vector<ProviderClass> classes{{"OrvexWWWRequestDefaultProvider", &OrvexWWWRequestDefaultProvider}};
    return classes;
}

// A wrong class name is a configuration error of the app: stop, naming the fault.
[[noreturn]] void ConfigurationFailure(const char* message, int line)
{
    std::fprintf(stderr, "%s (%s:%d)\n", message, "Classes/Orvex/WWWConnection", line);
    std::fflush(stderr);
    std::abort();
}

// Decodes in a single pass: "a%40b" gives 4 * 16 + 0 = 64, so "a@b", while "%2540" becomes "%40"
// and is not decoded again. A '%' without two hex digits after it is kept as it is.
std::string PercentDecode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size())
        {
            const int high = HexDigitValue(text[i + 1]);
            const int low = HexDigitValue(text[i + 2]);
            if (high >= 0 && low >= 0)
            {
                out += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The handle must be the pointer StartRequest returned, converted from exactly this base type; a
// derived pointer turned into void* directly need not have the same address.
OrvexWWWConnectionDelegate* AsDelegate(void* connection)
{
    return static_cast<OrvexWWWConnectionDelegate*>(connection);
}

void* StartRequest(void* udata, const WWWHeaderDictionary& headers, const char* url, const char* method,
                   const void* body, int32_t length)
{
    OrvexWWWConnectionDelegate* delegate = OrvexWWWConnectionDelegate::NewDelegateWithCStringURL(url, udata);
    // Built from the delegate's URL and not from the argument, so a user and password in the URL
    // are not sent as part of it.
    Foundation::URLRequest* request = OrvexWWWConnectionDelegate::NewRequestForHTTPMethod(method, delegate->GetURL(), headers);
    if (body != nullptr)
    {
        request->body.assign(static_cast<const char*>(body), size_t(std::max(length, 0)));
        // The body's own length, whatever the caller wrote.
        char text[16];
        std::snprintf(text, sizeof(text), "%d", int(length));
        auto& fields = request->headers;
        // Header names ignore case, so every spelling is removed before the one computed value is
        // added.
        fields.erase(std::remove_if(fields.begin(), fields.end(),
                                    [](const auto& field) { return strcasecmp(field.first.c_str(), "Content-Length") == 0; }),
                     fields.end());
        fields.emplace_back("Content-Length", text);
    }
    delegate->SetConnection(Foundation::URLConnection::Start(*request, delegate));
    // The provider hands over ownership, so a registered provider must return a request made with
    // new.
    delete request;
    // A failed start still returns the delegate, so the caller has a handle to pass to
    // WWWConnectionDestroy in this case too.
    if (delegate->GetConnection() == nullptr && udata != nullptr)
        PlayerWWWFailed(udata, "The request could not be started");
    return delegate;
}
} // namespace

void RegisterWWWConnectionDelegateClass(const char* name, OrvexWWWConnectionDelegate* (*make)())
{
    // Lookups take the first match, so registering a name that is already in the list does not
    // replace the earlier entry.
    DelegateClasses().push_back({name, make});
}

void RegisterWWWRequestProvider(const char* name, WWWRequestProvider provider)
{
    ProviderClasses().push_back({name, provider});
}

OrvexWWWConnectionDelegate* OrvexWWWConnectionDelegate::NewDelegateWithCStringURL(const char* url, void* udata)
{
    return NewDelegateWithURL(url != nullptr ? url : "", udata);
}

OrvexWWWConnectionDelegate* OrvexWWWConnectionDelegate::NewDelegateWithURL(const std::string& url, void* udata)
{
    const char* name = ConnectionDelegateClassSetting != nullptr ? ConnectionDelegateClassSetting : "";
    for (const DelegateClass& entry : DelegateClasses())
    {
        if (entry.name == name)
        {
            OrvexWWWConnectionDelegate* delegate = entry.make();
            delegate->InitWithURL(url, udata);
            return delegate;
        }
    }
    ConfigurationFailure("You MUST subclass OrvexWWWConnectionDelegate", 83);
}

Foundation::URLRequest* OrvexWWWConnectionDelegate::NewRequestForHTTPMethod(const std::string& method,
                                                                            const std::string& url,
                                                                            const WWWHeaderDictionary& headers)
{
    const char* name = RequestProviderClassSetting != nullptr ? RequestProviderClassSetting : "";
    for (const ProviderClass& entry : ProviderClasses())
        if (entry.name == name)
            return entry.provider(method, url, headers);
    ConfigurationFailure("You MUST implement OrvexWWWRequestProvider protocol", 96);
}

Foundation::URLRequest* OrvexWWWRequestDefaultProvider(const std::string& method, const std::string& url,
                                                       const WWWHeaderDictionary& headers)
{
    Foundation::URLRequest* request = new Foundation::URLRequest();
    request->url = url;
    request->method = method;
    for (const auto& header : headers)
        request->headers.emplace_back(header.first, header.second);
    return request;
}

OrvexWWWConnectionDelegate::~OrvexWWWConnectionDelegate()
{
    Cleanup();
}

void OrvexWWWConnectionDelegate::InitWithURL(const std::string& url, void* udata)
{
    m_RetryCount = 0;
    m_URL = ExtractUserPassFromUrl(url);
    m_UData = udata;
}

// Cuts the user info out of the URL and keeps it for a later challenge. It is split before it is
// decoded, so "me:a%3Ab" gives the user "me" and the password "a:b". A URL without a scheme or
// without user info comes back unchanged.
std::string OrvexWWWConnectionDelegate::ExtractUserPassFromUrl(const std::string& url)
{
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return url;
    const size_t authorityStart = schemeEnd + 3;
    // Ending the authority at the first '/', '?' or '#' keeps an '@' in the path or query from
    // being taken for user info.
    const size_t authorityEnd = std::min(url.find_first_of("/?#", authorityStart), url.size());
    // The last '@' counts, so a password may hold a raw one: "me:a@b@host" has the user info
    // "me:a@b". The search can run back past the authority, which is why the start is checked
    // next.
    const size_t at = url.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart)
        return url;
    const std::string userInfo = url.substr(authorityStart, at - authorityStart);
    const size_t colon = userInfo.find(':');
    m_HasUser = true;
    m_User = PercentDecode(userInfo.substr(0, colon));
    // A user without a colon has no password, and such a credential is never offered to a
    // challenge.
    m_HasPassword = colon != std::string::npos;
    m_Password = m_HasPassword ? PercentDecode(userInfo.substr(colon + 1)) : std::string();
    return url.substr(0, authorityStart) + url.substr(at + 1);
}

void OrvexWWWConnectionDelegate::Cleanup()
{
    if (m_Connection != nullptr)
    {
        m_Connection->Destroy();
        m_Connection = nullptr;
    }
    // Assigning a new vector gives the memory back; clear() would keep the capacity.
    m_Data = std::vector<uint8_t>();
    m_HasData = false;
}

// Outside a report the delegate is deleted at once. Inside one, the connection and the data go
// now, but the object stays because the report's code is still running on it; EndReport deletes
// it. Either way the caller must not use the handle again.
void OrvexWWWConnectionDelegate::ReleaseFromEngine()
{
    if (m_ReportDepth > 0)
    {
        Cleanup();
        m_ReleaseRequested = true;
        return;
    }
    delete this;
}

// Has to be the last thing a report does, as it may delete the object. When reports nest, only the
// outermost one deletes.
void OrvexWWWConnectionDelegate::EndReport()
{
    if (--m_ReportDepth == 0 && m_ReleaseRequested)
        delete this;
}

// False means not handled, which lets the caller go on to the credential from the URL; an override
// that returns true has its answer used as it stands.
bool OrvexWWWConnectionDelegate::HandleAuthenticationChallenge(Foundation::URLConnection&,
                                                               const Foundation::URLAuthenticationChallenge&,
                                                               Foundation::URLCredentialAnswer&)
{
    return false;
}

bool OrvexWWWConnectionSelfSignedCertDelegate::HandleAuthenticationChallenge(
    Foundation::URLConnection& connection, const Foundation::URLAuthenticationChallenge& challenge,
    Foundation::URLCredentialAnswer& answer)
{
    // Server trust never reaches a delegate here (the connection always verifies certificates),
    // so this answers like the base for every challenge that can arrive.
    if (challenge.scheme == "NSURLAuthenticationMethodServerTrust")
        return true;
    return OrvexWWWConnectionDelegate::HandleAuthenticationChallenge(connection, challenge, answer);
}

Foundation::URLCredentialAnswer OrvexWWWConnectionDelegate::WillSendRequestForAuthenticationChallenge(
    Foundation::URLConnection& connection, const Foundation::URLAuthenticationChallenge& challenge)
{
    Foundation::URLCredentialAnswer answer;
    if (HandleAuthenticationChallenge(connection, challenge, answer))
        return answer;
    // Only the first challenge is answered, and only with a full credential from the URL.
    const bool first = m_RetryCount++ == 0;
    // A second challenge means the credential was refused, so it is cancelled instead of sending
    // the same one again.
    if (first && m_HasUser && m_HasPassword && !m_User.empty() && !m_Password.empty())
    {
        answer.kind = Foundation::URLCredentialAnswer::kUseCredential;
        answer.user = m_User;
        answer.password = m_Password;
        return answer;
    }
    answer.kind = Foundation::URLCredentialAnswer::kCancel;
    return answer;
}

void OrvexWWWConnectionDelegate::DidReceiveResponse(Foundation::URLConnection& connection,
                                                    const Foundation::URLResponse& response)
{
    ++m_ReportDepth;
    // A response that is not HTTP has no status of its own; it is reported as 200 with null header
    // text.
    m_Status = 200;
    const char* headerText = nullptr;
    if (response.isHTTP)
    {
        m_Status = response.statusCode;
        m_ResponseHeader.clear();
        m_ResponseHeader.reserve(1024);
        char statusLine[64];
        std::snprintf(statusLine, sizeof(statusLine), "Status: HTTP/1.1 %d ", int(m_Status));
        m_ResponseHeader += statusLine;
        m_ResponseHeader += Foundation::HTTPReasonPhrase(m_Status);
        m_ResponseHeader += '\n';
        for (const auto& header : response.headers)
        {
            m_ResponseHeader += header.first;
            m_ResponseHeader += ": ";
            m_ResponseHeader += header.second;
            m_ResponseHeader += '\n';
        }
        headerText = m_ResponseHeader.c_str();
        // An absent or negative length becomes 0, which DidReceiveData treats as unknown.
        m_EstimatedLength =
            response.expectedContentLength > 0 ? static_cast<uint32_t>(response.expectedContentLength) : 0;
        // Any status outside 200 to 299, 304 included, is reported as an error and stops the
        // transfer; the response and its headers are still reported below.
        if (m_Status < 200 || m_Status > 299)
        {
            PlayerWWWStatusError(m_UData, m_Status, Foundation::HTTPReasonPhrase(m_Status));
            connection.Cancel();
        }
    }
    else
    {
        m_EstimatedLength = 0;
    }
    // The status error above may have made the engine release the handle, and then nothing more is
    // reported.
    if (!m_ReleaseRequested)
        PlayerWWWReceivedResponse(m_UData, m_Status, m_EstimatedLength, headerText);
    EndReport();
}

void OrvexWWWConnectionDelegate::DidReceiveData(Foundation::URLConnection& connection, const char* bytes, size_t size)
{
    ++m_ReportDepth;
    if (!m_HasData)
    {
        m_HasData = true;
        // An announced 4000 bytes reserves 4000, an announced 5000000 reserves 1048576, and an
        // unknown length 1024. This only sets the capacity; the vector grows past it when needed.
        m_Data.reserve(m_EstimatedLength > 0 ? std::min<size_t>(m_EstimatedLength, kMaxFirstReservation)
                                             : kUnknownLengthReservation);
    }
    m_Data.insert(m_Data.end(), reinterpret_cast<const uint8_t*>(bytes), reinterpret_cast<const uint8_t*>(bytes) + size);
    // Reports the total received so far, not the size of this chunk.
    PlayerWWWReceivedData(m_UData, static_cast<int32_t>(m_Data.size()), m_EstimatedLength);
    // If the engine released the handle during the report, Cleanup has already destroyed the
    // connection, so it must not be used here.
    if (shouldAbort && !m_ReleaseRequested)
        connection.Cancel();
    EndReport();
}

void OrvexWWWConnectionDelegate::DidFailWithError(Foundation::URLConnection&, const std::string& message)
{
    ++m_ReportDepth;
    PlayerWWWFailed(m_UData, message.c_str());
    EndReport();
}

void OrvexWWWConnectionDelegate::DidFinishLoading(Foundation::URLConnection&)
{
    ++m_ReportDepth;
    // The connection object stays until cleanup; it has nothing more to say.
    PlayerWWWFinished(m_UData);
    EndReport();
}

void OrvexWWWConnectionDelegate::DidSendBodyData(Foundation::URLConnection&, int64_t totalWritten,
                                                 int64_t totalExpected)
{
    ++m_ReportDepth;
    PlayerWWWSentData(m_UData, static_cast<uint32_t>(totalWritten), static_cast<uint32_t>(totalExpected));
    EndReport();
}

void* WWWConnectionStartGet(void* udata, const WWWHeaderDictionary& headers, const char* url)
{
    return StartRequest(udata, headers, url, "GET", nullptr, 0);
}

void* WWWConnectionStartPost(void* udata, const WWWHeaderDictionary& headers, const char* url, const void* data,
                             int32_t length)
{
    // A null pointer tells StartRequest that there is no body at all, so a POST without data
    // passes an empty string instead: with length 0 it still sends "Content-Length: 0".
    return StartRequest(udata, headers, url, "POST", data != nullptr ? data : "", length);
}

// Null is accepted here only; the other handle functions need a live handle.
void WWWConnectionDestroy(void* connection)
{
    if (connection != nullptr)
        AsDelegate(connection)->ReleaseFromEngine();
}

const void* WWWConnectionGetData(void* connection)
{
    return AsDelegate(connection)->GetData();
}

int32_t WWWConnectionGetDataLength(void* connection)
{
    return static_cast<int32_t>(AsDelegate(connection)->GetDataLength());
}

const char* WWWConnectionGetURL(void* connection)
{
    return AsDelegate(connection)->GetURL().c_str();
}

void WWWConnectionRequestAbort(void* connection)
{
    OrvexWWWConnectionDelegate* delegate = AsDelegate(connection);
    // The flag also stops the transfer at the next chunk should one still arrive. There is no
    // connection to cancel after a failed start.
    delegate->shouldAbort = 1;
    // At once, not at the next chunk: a waiting script must not hang on a stalled server.
    if (Foundation::URLConnection* running = delegate->GetConnection())
        running->Cancel();
}

void CustomSendAsynchronousRequest(const Foundation::URLRequest& request, WWWQueue queue, void* queueContext,
                                   WWWCompletion completion)
{
    // The request is copied and the completion moved into the task, since the caller's objects may
    // be gone when the queue runs it. The send blocks the thread the queue chooses, so a queue
    // that runs tasks at once blocks the caller.
    queue(queueContext, [request, completion = std::move(completion)]() {
        Foundation::URLResponse response;
        std::string data;
        std::string error;
        Foundation::SendSynchronousRequest(request, response, data, error);
        // Runs on that same thread, on failure as well as success. The three arguments are locals
        // of the task, so a completion must copy what it wants to keep.
        completion(response, data, error);
    });
}
