#pragma once
// The URL connection: one HTTP(S) or file transfer, run by the main run loop.
//
// A connection starts at once and reports to its delegate on the main thread, in this order:
// an optional authentication challenge, the response (the final one after redirects), the body in
// chunks, then exactly one of failure or finish. Cancel stops every further report at once. Server
// certificates are always verified; a server that fails verification ends in a failure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Foundation
{
using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct URLRequest
{
    std::string url;
    std::string method = "GET";
    // Sent as given, in this order.
    HeaderList headers;
    std::string body;
};

struct URLResponse
{
    // True for http and https; the status, the length and the headers mean nothing otherwise.
    bool isHTTP = false;
    int statusCode = 200;
    // -1 when the response announces no length.
    int64_t expectedContentLength = -1;
    // In arrival order; a name that came twice holds both values joined by ", ".
    HeaderList headers;
    // Where the response came from (after redirects).
    std::string url;
};

// What the delegate does with an authentication challenge (a 401 that names a scheme).
struct URLCredentialAnswer
{
    enum Kind
    {
        kCancel,          // the connection fails with "cancelled"
        kUseCredential,   // the request is sent again with the user and password (used once, never stored)
    };
    Kind kind = kCancel;
    std::string user;
    std::string password;
};

struct URLAuthenticationChallenge
{
    // "Basic", "Digest", ... as the server named it.
    std::string scheme;
    // Challenges already answered for this connection.
    int previousFailureCount = 0;
};

class URLConnection;

// Every method is called on the main thread, from inside the run loop.
class URLConnectionDelegate
{
public:
    virtual ~URLConnectionDelegate() = default;
    virtual URLCredentialAnswer WillSendRequestForAuthenticationChallenge(URLConnection& connection,
                                                                          const URLAuthenticationChallenge& challenge);
    virtual void DidReceiveResponse(URLConnection& connection, const URLResponse& response) = 0;
    virtual void DidReceiveData(URLConnection& connection, const char* bytes, size_t size) = 0;
    // The message is a readable description of the failure.
    virtual void DidFailWithError(URLConnection& connection, const std::string& message) = 0;
    virtual void DidFinishLoading(URLConnection& connection) = 0;
    virtual void DidSendBodyData(URLConnection& connection, int64_t totalWritten, int64_t totalExpected);
};

class URLConnection
{
public:
    // Starts the transfer (main thread). The delegate must outlive the connection or its Cancel.
    // Null only when the transfer could not be set up at all (the delegate hears nothing then).
    static URLConnection* Start(const URLRequest& request, URLConnectionDelegate* delegate);
    // Stops the transfer and every report, at once; safe inside a delegate method.
    void Cancel();
    // Cancels and frees the connection; safe inside a delegate method.
    void Destroy();

    const std::string& GetRequestURL() const;
    // Transfers still running (tests, diagnostics).
    static int ActiveCount();

private:
    URLConnection() = default;
    ~URLConnection();
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;
    friend struct URLConnectionPump;

    struct State;
    State* m_State = nullptr;
};

// Runs the request to its end on the calling thread (any thread; no run loop involved). False
// with error set when the transfer failed; an HTTP error status is a response, not a failure.
bool SendSynchronousRequest(const URLRequest& request, URLResponse& response, std::string& data, std::string& error);

// Trusts the CA certificates of the PEM file at `path` beside the system's store, for transfers
// started from now on; empty goes back to the system's store alone. Peer and host checks stay on.
// Only tests call it.
void SetExtraTrustedCAFile(const std::string& path);

// The reason phrase of an HTTP status code, from a fixed table (never the server's own text).
const char* HTTPReasonPhrase(int statusCode);
} // namespace Foundation
