#pragma once
// A small HTTP server on 127.0.0.1 (any free port) for the web-request tests and benchmark. One
// thread per client; every route is answered from the table below.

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
    struct Request
    {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers; // names in lower case
        std::string body;
    };

    // A body served at a path of the test's choosing (before the fixed routes), with
    // "Connection: close". It may announce more bytes than it sends (the connection then closes
    // early) and hold its tail back until ReleaseHold.
    struct Route
    {
        std::vector<uint8_t> body;
        size_t announced = 0;       // Content-Length; the body's size when 0
        size_t holdAt = size_t(-1); // bytes sent before waiting for ReleaseHold
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();

    void Serve(const std::string& path, Route route);
    void ReleaseHold();

    int Port() const { return m_Port; }
    std::string Url(const std::string& path) const;
    // Requests answered so far, in order.
    std::vector<Request> Requests();

    // Routes: /ok, /notfound (404, HTTP/1.0, a body), /nolength, /echo, /redirect -> /final,
    // /auth (Basic "user:pass"), /slow (announces 1000000 bytes, sends 1000, then stalls),
    // /big/<bytes>.

private:
    void AcceptLoop();
    void Serve(int socket);
    void Answer(int socket, const Request& request);
    // False when no route of the test's serves the path.
    bool AnswerFromRoute(int socket, const std::string& path);

    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_AcceptThread;
    std::mutex m_Mutex;
    std::vector<std::thread> m_Clients;
    std::vector<int> m_ClientSockets;
    std::vector<Request> m_Requests;
    std::map<std::string, Route> m_Routes;
    std::condition_variable m_Released;
    bool m_HoldReleased = false;
};
