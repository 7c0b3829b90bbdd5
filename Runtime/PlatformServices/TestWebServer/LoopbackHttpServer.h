#pragma once
// The project's one test web server: HTTP (or HTTPS, with a throwaway CA made at start) on
// 127.0.0.1, any free port, one thread per client, for every test program and benchmark that
// needs a server. A request is answered by the first of: a route the test set for its path, a
// login stub, a relay, the test's folder, the fixed routes listed below. Needs another route (a
// delay)? Add it here.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackHttpServer
{
public:
    enum class Mode
    {
        kHttp,
        // TLS through libssl with a certificate for IP 127.0.0.1, signed by a CA made at start
        // (CaFile names its PEM file; it goes with the server).
        kTls,
    };

    struct Request
    {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };

    // A body served at a path of the test's choosing, with "Connection: close". It may announce
    // more bytes than it sends (the connection then closes early) and hold its tail back until
    // ReleaseHold.
    struct Route
    {
        std::vector<uint8_t> body;
        size_t announced = 0;       // Content-Length; the body's size when 0
        size_t holdAt = size_t(-1); // bytes sent before waiting for ReleaseHold
        int status = 200;
        std::string reason = "OK";
        // Further header lines, each "Name: value\r\n".
        std::string extraHeaders = "";
    };

    explicit LoopbackHttpServer(Mode mode = Mode::kHttp);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Routes and the folder match the request's path without its query ("?...").
    void Serve(const std::string& path, Route route);
    // Serves the files under `directory` at paths below `prefix` ("/files/a.png" is
    // <directory>/a.png); any other path under the prefix, and any path leaving the folder, is 404.
    void ServeFolder(const std::string& prefix, const std::string& directory);
    void ReleaseHold();

    int Port() const { return m_Port; }
    // "http://127.0.0.1:<port><path>", or https in TLS mode.
    std::string Url(const std::string& path) const;
    // The CA's PEM file in TLS mode, else empty.
    const std::string& CaFile() const { return m_CaFile; }
    // False when TLS mode could not make its certificates (the server then answers nothing).
    bool IsReady() const { return m_Ready; }
    // Requests answered so far, in order.
    std::vector<Request> Requests();

    // A plain HTTP answer from another server on 127.0.0.1 (Fetch).
    struct Answered
    {
        int status = 0; // 0: no answer (refused, closed early, not HTTP)
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };
    // One HTTP/1.1 request to 127.0.0.1:port with "Connection: close"; Content-Length follows the
    // body. Headers are "Name: value" pairs, sent in order.
    static Answered Fetch(int port, const std::string& method, const std::string& target,
                          const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body);

    // Requests whose path starts with `prefix` go on, query and all, to the plain HTTP server at
    // 127.0.0.1:port with their Content-Type, Cookie and Authorization; its status, Content-Type
    // and body come back. The log keeps each request's headers as it came.
    void Relay(const std::string& prefix, int port);

    // A login service in front of a document server: GET <path>?access_token=..&fid=.. answers
    // {"db_cookie": <its session cookie>, <fields>} when the token is the account's, after logging
    // the account in through POST /_session at 127.0.0.1:sessionPort; a wrong or missing token is
    // 401, a refused session 502.
    struct LoginAccount
    {
        std::string token;
        std::string name;
        std::string password;
    };
    struct LoginStub
    {
        int sessionPort = 0;
        std::map<std::string, LoginAccount> accounts; // by fid
        std::string fields;                           // further members, e.g. "\"scores\":[30,20]"
    };
    void ServeLoginStub(const std::string& path, LoginStub stub);

    // Routes: /ok, /notfound (404, HTTP/1.0, a body), /nolength, /echo, /redirect -> /final,
    // /auth (Basic "user:pass"), /slow (announces 1000000 bytes, sends 1000, then stalls),
    // /big/<bytes>.

    struct Connection;

private:
    void AcceptLoop();
    void Serve(int socket);
    void Answer(Connection& connection, const Request& request);
    // False when no route of the test's serves the path.
    bool AnswerFromRoute(Connection& connection, const std::string& path);
    bool AnswerFromFolder(Connection& connection, const std::string& path);
    bool MakeCertificates();
    bool AnswerFromRelay(Connection& connection, const Request& request, const std::string& path);
    bool AnswerFromLoginStub(Connection& connection, const Request& request, const std::string& path);

    Mode m_Mode;
    bool m_Ready = true;
    void* m_SslContext = nullptr; // SSL_CTX in TLS mode
    std::string m_CaFile;
    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_AcceptThread;
    std::mutex m_Mutex;
    std::vector<std::thread> m_Clients;
    std::vector<int> m_ClientSockets;
    std::vector<Request> m_Requests;
    std::map<std::string, Route> m_Routes;
    std::string m_FolderPrefix;
    std::string m_FolderDirectory;
    std::map<std::string, int> m_Relays; // prefix -> port
    std::map<std::string, LoginStub> m_LoginStubs;
    std::condition_variable m_Released;
    bool m_HoldReleased = false;
};
