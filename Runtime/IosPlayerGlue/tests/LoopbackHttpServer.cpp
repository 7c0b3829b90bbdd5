#include "Runtime/IosPlayerGlue/tests/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace
{
bool SendAll(int socket, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

bool SendText(int socket, const std::string& text)
{
    return SendAll(socket, text.data(), text.size());
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    m_Listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(m_Listen, 16);
    socklen_t length = sizeof(address);
    ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &length);
    m_Port = ntohs(address.sin_port);
    m_AcceptThread = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_Stopping = true;
    {
        // Taken so that a route waiting for its release sees the stop.
        std::lock_guard<std::mutex> lock(m_Mutex);
    }
    m_Released.notify_all();
    ::shutdown(m_Listen, SHUT_RDWR);
    m_AcceptThread.join();
    ::close(m_Listen);
    std::vector<std::thread> clients;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (int socket : m_ClientSockets)
            ::shutdown(socket, SHUT_RDWR);
        clients.swap(m_Clients);
    }
    for (std::thread& client : clients)
        client.join();
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

void LoopbackHttpServer::Serve(const std::string& path, Route route)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Routes[path] = std::move(route);
}

void LoopbackHttpServer::ReleaseHold()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_HoldReleased = true;
    }
    m_Released.notify_all();
}

std::vector<LoopbackHttpServer::Request> LoopbackHttpServer::Requests()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

void LoopbackHttpServer::AcceptLoop()
{
    while (!m_Stopping)
    {
        pollfd entry{m_Listen, POLLIN, 0};
        if (::poll(&entry, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_Listen, nullptr, nullptr);
        if (client < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_ClientSockets.push_back(client);
        m_Clients.emplace_back([this, client] { Serve(client); });
    }
}

void LoopbackHttpServer::Serve(int socket)
{
    std::string buffer;
    char chunk[16384];
    bool open = true;
    while (open && !m_Stopping)
    {
        size_t headerEnd;
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        {
            const ssize_t got = ::recv(socket, chunk, sizeof(chunk), 0);
            if (got <= 0)
            {
                open = false;
                break;
            }
            buffer.append(chunk, size_t(got));
        }
        if (!open)
            break;
        Request request;
        const std::string head = buffer.substr(0, headerEnd);
        buffer.erase(0, headerEnd + 4);
        size_t lineEnd = head.find("\r\n");
        const std::string requestLine = head.substr(0, lineEnd);
        const size_t firstSpace = requestLine.find(' ');
        const size_t secondSpace = requestLine.find(' ', firstSpace + 1);
        request.method = requestLine.substr(0, firstSpace);
        request.path = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        while (lineEnd != std::string::npos)
        {
            const size_t next = head.find("\r\n", lineEnd + 2);
            const std::string line = head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
            {
                size_t valueStart = colon + 1;
                while (valueStart < line.size() && line[valueStart] == ' ')
                    ++valueStart;
                request.headers[Lower(line.substr(0, colon))] = line.substr(valueStart);
            }
            lineEnd = next;
        }
        const auto length = request.headers.find("content-length");
        const size_t bodyLength = length != request.headers.end() ? size_t(std::stoul(length->second)) : 0;
        while (buffer.size() < bodyLength)
        {
            const ssize_t got = ::recv(socket, chunk, sizeof(chunk), 0);
            if (got <= 0)
            {
                open = false;
                break;
            }
            buffer.append(chunk, size_t(got));
        }
        if (!open)
            break;
        request.body = buffer.substr(0, bodyLength);
        buffer.erase(0, bodyLength);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
        if (AnswerFromRoute(socket, request.path))
            open = false;
        else
            Answer(socket, request);
        // Routes without a length end their body by closing.
        if (request.path == "/nolength" || request.path == "/slow")
            open = false;
    }
    ::shutdown(socket, SHUT_RDWR);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ClientSockets.erase(std::remove(m_ClientSockets.begin(), m_ClientSockets.end(), socket), m_ClientSockets.end());
    ::close(socket);
}

bool LoopbackHttpServer::AnswerFromRoute(int socket, const std::string& path)
{
    Route route;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const auto found = m_Routes.find(path);
        if (found == m_Routes.end())
            return false;
        route = found->second;
    }
    const size_t announced = route.announced != 0 ? route.announced : route.body.size();
    if (!SendText(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced) +
                              "\r\nConnection: close\r\n\r\n"))
        return true;
    const char* body = reinterpret_cast<const char*>(route.body.data());
    const size_t held = std::min(route.holdAt, route.body.size());
    if (!SendAll(socket, body, held) || held == route.body.size())
        return true;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Released.wait(lock, [this] { return m_HoldReleased || m_Stopping; });
    if (m_Stopping)
        return true;
    lock.unlock();
    SendAll(socket, body + held, route.body.size() - held);
    return true;
}

void LoopbackHttpServer::Answer(int socket, const Request& request)
{
    auto reply = [&](const char* statusLine, const std::string& extraHeaders, const std::string& body) {
        SendText(socket, std::string(statusLine) + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
                             extraHeaders + "\r\n" + body);
    };
    const std::string& path = request.path;
    if (path == "/ok")
        reply("HTTP/1.1 200 OK", "Content-Type: text/plain\r\nX-Test: one\r\n", "hello");
    else if (path == "/notfound")
        reply("HTTP/1.0 404 Nope Gone Away", "Content-Type: text/html\r\nX-Reason: missing\r\n", "<p>missing</p>");
    else if (path == "/nolength")
        SendText(socket, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(3000, 'n'));
    else if (path == "/echo")
        reply("HTTP/1.1 200 OK", "", request.method + ":" + request.body);
    else if (path == "/redirect")
        reply("HTTP/1.1 302 Found", "Location: /final\r\n", "");
    else if (path == "/final")
        reply("HTTP/1.1 200 OK", "X-Final: yes\r\n", "final");
    else if (path == "/auth")
    {
        const auto auth = request.headers.find("authorization");
        // "user:pass" in base64.
        if (auth != request.headers.end() && auth->second == "Basic dXNlcjpwYXNz")
            reply("HTTP/1.1 200 OK", "", "secret");
        else
            reply("HTTP/1.1 401 Unauthorized", "WWW-Authenticate: Basic realm=\"test\"\r\n", "denied");
    }
    else if (path == "/slow")
    {
        if (!SendText(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + std::string(1000, 's')))
            return;
        // Stall until the client goes or the server stops.
        while (!m_Stopping)
        {
            pollfd entry{socket, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0)
            {
                char byte;
                if (::recv(socket, &byte, 1, 0) <= 0)
                    return;
            }
        }
    }
    else if (path.rfind("/big/", 0) == 0)
    {
        const size_t size = size_t(std::stoull(path.substr(5)));
        if (!SendText(socket, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n"))
            return;
        static const std::string block(256 * 1024, 'b');
        for (size_t sent = 0; sent < size && !m_Stopping;)
        {
            const size_t part = std::min(block.size(), size - sent);
            if (!SendAll(socket, block.data(), part))
                return;
            sent += part;
        }
    }
    else
        reply("HTTP/1.1 404 Not Found", "", "");
}
