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

    LoopbackHttpServer();
    ~LoopbackHttpServer();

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

    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_AcceptThread;
    std::mutex m_Mutex;
    std::vector<std::thread> m_Clients;
    std::vector<int> m_ClientSockets;
    std::vector<Request> m_Requests;
};
