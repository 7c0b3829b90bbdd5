#pragma once
// The shell side of every engine web request: a connection delegate per request that runs it
// over the platform URL connection and reports back through the engine's report functions
// (iPhoneWWW.h). The delegate class and the request builder are picked by name at run time, so a
// plugin may put its own in their place before the first request. Main thread.

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/URLConnection.h"

#include <functional>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using WWWHeaderDictionary = std::map<std::string, std::string>;

class OrvexWWWConnectionDelegate : public Foundation::URLConnectionDelegate
{
public:
    // Makes the delegate of the class ConnectionDelegateClassSetting names; a name that is not
    // registered stops the program ("You MUST subclass OrvexWWWConnectionDelegate").
    static OrvexWWWConnectionDelegate* NewDelegateWithCStringURL(const char* url, void* udata);
    static OrvexWWWConnectionDelegate* NewDelegateWithURL(const std::string& url, void* udata);
    // The request of the provider RequestProviderClassSetting names (caller-owned); an unknown
    // name stops the program ("You MUST implement OrvexWWWRequestProvider protocol").
    static Foundation::URLRequest* NewRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                           const WWWHeaderDictionary& headers);

    OrvexWWWConnectionDelegate() = default;
    ~OrvexWWWConnectionDelegate() override;
    void InitWithURL(const std::string& url, void* udata);
    // Keeps the URL's user name and password in user and password; answers the URL without them.
    std::string ExtractUserPassFromUrl(const std::string& url);
    // Stops the connection and drops the received data.
    void Cleanup();

    const std::string& GetURL() const { return m_URL; }
    const std::string& GetUser() const { return m_User; }
    const std::string& GetPassword() const { return m_Password; }
    bool HasUser() const { return m_HasUser; }
    bool HasPassword() const { return m_HasPassword; }
    Foundation::URLConnection* GetConnection() const { return m_Connection; }
    void SetConnection(Foundation::URLConnection* connection) { m_Connection = connection; }
    const uint8_t* GetData() const { return m_HasData ? m_Data.data() : nullptr; }
    size_t GetDataLength() const { return m_Data.size(); }
    size_t GetDataCapacity() const { return m_Data.capacity(); }
    void* GetUData() const { return m_UData; }
    uint8_t shouldAbort = 0;

    // Plugins answer a challenge themselves here; true when answered. The base answers false.
    virtual bool HandleAuthenticationChallenge(Foundation::URLConnection& connection,
                                               const Foundation::URLAuthenticationChallenge& challenge,
                                               Foundation::URLCredentialAnswer& answer);

    Foundation::URLCredentialAnswer WillSendRequestForAuthenticationChallenge(
        Foundation::URLConnection& connection, const Foundation::URLAuthenticationChallenge& challenge) override;
    void DidReceiveResponse(Foundation::URLConnection& connection, const Foundation::URLResponse& response) override;
    void DidReceiveData(Foundation::URLConnection& connection, const char* bytes, size_t size) override;
    void DidFailWithError(Foundation::URLConnection& connection, const std::string& message) override;
    void DidFinishLoading(Foundation::URLConnection& connection) override;
    void DidSendBodyData(Foundation::URLConnection& connection, int64_t totalWritten, int64_t totalExpected) override;

    // Drops the caller's reference (WWWConnectionDestroy); deferred while a report is running.
    void ReleaseFromEngine();

private:
    void* m_UData = nullptr;
    Foundation::URLConnection* m_Connection = nullptr;
    std::string m_URL;
    std::string m_User;
    std::string m_Password;
    bool m_HasUser = false;
    bool m_HasPassword = false;
    std::string m_ResponseHeader;
    int32_t m_Status = 200;
    uint32_t m_EstimatedLength = 0;
    int32_t m_RetryCount = 0;
    std::vector<uint8_t> m_Data;
    bool m_HasData = false;
    // A report is running; a release during it waits for its end.
    int m_ReportDepth = 0;
    bool m_ReleaseRequested = false;
    void EndReport();
};

// Answers server-trust challenges with the platform's default handling itself.
class OrvexWWWConnectionSelfSignedCertDelegate : public OrvexWWWConnectionDelegate
{
public:
    bool HandleAuthenticationChallenge(Foundation::URLConnection& connection,
                                       const Foundation::URLAuthenticationChallenge& challenge,
                                       Foundation::URLCredentialAnswer& answer) override;
};

// Builds the request object: URL, method, then every header field.
using WWWRequestProvider = Foundation::URLRequest* (*)(const std::string& method, const std::string& url,
                                                      const WWWHeaderDictionary& headers);
Foundation::URLRequest* OrvexWWWRequestDefaultProvider(const std::string& method, const std::string& url,
                                                       const WWWHeaderDictionary& headers);

// Class names (writable; a plugin may change them before the first request).
extern const char* ConnectionDelegateClassSetting;
extern const char* RequestProviderClassSetting;
// What the names can name: the built-in delegates and provider are registered from the start.
void RegisterWWWConnectionDelegateClass(const char* name, OrvexWWWConnectionDelegate* (*make)());
void RegisterWWWRequestProvider(const char* name, WWWRequestProvider provider);

// Entry points of the engine's platform request. The handle is the delegate.
void* WWWConnectionStartGet(void* udata, const WWWHeaderDictionary& headers, const char* url);
void* WWWConnectionStartPost(void* udata, const WWWHeaderDictionary& headers, const char* url, const void* data,
                             int32_t length);
void WWWConnectionDestroy(void* connection);
const void* WWWConnectionGetData(void* connection);
int32_t WWWConnectionGetDataLength(void* connection);
// The URL without credentials; valid while the connection lives.
const char* WWWConnectionGetURL(void* connection);
// Stops the transfer at once; nothing more is reported.
void WWWConnectionRequestAbort(void* connection);

// Runs the request synchronously through `queue` (which runs a block on its own thread) and then
// calls completion(response, data, error) there; error is empty on success.
using WWWQueue = void (*)(void* queueContext, Foundation::Block block);
using WWWCompletion = std::function<void(const Foundation::URLResponse& response, const std::string& data,
                                         const std::string& error)>;
void CustomSendAsynchronousRequest(const Foundation::URLRequest& request, WWWQueue queue, void* queueContext,
                                   WWWCompletion completion);
