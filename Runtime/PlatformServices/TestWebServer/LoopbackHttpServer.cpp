#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

// One client: the socket, and its TLS session in TLS mode.
struct LoopbackHttpServer::Connection
{
    int socket = -1;
    SSL* ssl = nullptr;

    ssize_t Receive(char* buffer, size_t size)
    {
        if (ssl == nullptr)
            return ::recv(socket, buffer, size, 0);
        const int got = SSL_read(ssl, buffer, int(std::min<size_t>(size, INT_MAX)));
        return got > 0 ? got : -1;
    }
    ssize_t Send(const char* data, size_t size)
    {
        if (ssl == nullptr)
            return ::send(socket, data, size, MSG_NOSIGNAL);
        const int sent = SSL_write(ssl, data, int(std::min<size_t>(size, INT_MAX)));
        return sent > 0 ? sent : -1;
    }
};

namespace
{
using Connection = LoopbackHttpServer::Connection;

bool SendAll(Connection& connection, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t sent = connection.Send(data, size);
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

bool SendText(Connection& connection, const std::string& text)
{
    return SendAll(connection, text.data(), text.size());
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool AddExtension(X509* certificate, X509V3_CTX& context, int nid, const char* value)
{
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    if (extension == nullptr)
        return false;
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate of `key`, signed by the issuer (itself when null); a day long.
X509* MakeCertificate(EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, const char* commonName, bool ca, long serial)
{
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509_set_issuer_name(certificate, issuer != nullptr ? X509_get_subject_name(issuer) : name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer != nullptr ? issuer : certificate, certificate, nullptr, nullptr, 0);
    bool ok = AddExtension(certificate, context, NID_basic_constraints, ca ? "critical,CA:TRUE" : "critical,CA:FALSE") &&
              AddExtension(certificate, context, NID_key_usage,
                           ca ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature,keyEncipherment") &&
              AddExtension(certificate, context, NID_subject_key_identifier, "hash");
    if (ok && issuer != nullptr)
        ok = AddExtension(certificate, context, NID_authority_key_identifier, "keyid:always");
    if (ok && !ca)
        ok = AddExtension(certificate, context, NID_ext_key_usage, "serverAuth") &&
             AddExtension(certificate, context, NID_subject_alt_name, "IP:127.0.0.1");
    if (!ok || X509_sign(certificate, issuerKey, EVP_sha256()) == 0)
    {
        X509_free(certificate);
        return nullptr;
    }
    return certificate;
}

// "%XX" decoded; anything else as it stands.
std::string PercentDecoded(const std::string& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        {
            decoded += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
        else
            decoded += text[i];
    }
    return decoded;
}

// The decoded value of `name` in the request path's query; false when it is missing.
bool QueryValue(const std::string& path, const std::string& name, std::string* value)
{
    const size_t question = path.find('?');
    if (question == std::string::npos)
        return false;
    size_t start = question + 1;
    while (start <= path.size())
    {
        size_t end = path.find('&', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string pair = path.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name)
        {
            *value = equals == std::string::npos ? std::string() : PercentDecoded(pair.substr(equals + 1));
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::string JsonQuoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            quoted += escaped;
        }
        else
            quoted += c;
    }
    return quoted + "\"";
}

// A chunked body's data; false when the chunks are broken.
bool Unchunked(const std::string& chunked, std::string* body)
{
    size_t at = 0;
    body->clear();
    while (true)
    {
        const size_t lineEnd = chunked.find("\r\n", at);
        if (lineEnd == std::string::npos)
            return false;
        size_t size = 0;
        try
        {
            size = size_t(std::stoul(chunked.substr(at, lineEnd - at), nullptr, 16));
        }
        catch (...)
        {
            return false;
        }
        at = lineEnd + 2;
        if (size == 0)
            return true;
        if (at + size > chunked.size())
            return false;
        body->append(chunked, at, size);
        at += size + 2;
    }
}

// The folder's file for a request path below the prefix; empty for anything that would leave it.
std::string FolderFile(const std::string& directory, const std::string& relative)
{
    if (relative.empty() || relative.find('\0') != std::string::npos || relative.find('?') != std::string::npos)
        return std::string();
    char root[PATH_MAX];
    char file[PATH_MAX];
    if (::realpath(directory.c_str(), root) == nullptr)
        return std::string();
    const std::string candidate = std::string(root) + "/" + relative;
    if (::realpath(candidate.c_str(), file) == nullptr)
        return std::string();
    const std::string resolved = file;
    const std::string inside = std::string(root) + "/";
    if (resolved.compare(0, inside.size(), inside) != 0)
        return std::string();
    return resolved;
}
} // namespace

LoopbackHttpServer::LoopbackHttpServer(Mode mode) : m_Mode(mode)
{
    if (m_Mode == Mode::kTls)
        m_Ready = MakeCertificates();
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
    SSL_CTX_free(static_cast<SSL_CTX*>(m_SslContext));
    if (!m_CaFile.empty())
        ::unlink(m_CaFile.c_str());
}

bool LoopbackHttpServer::MakeCertificates()
{
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* serverKey = EVP_EC_gen("P-256");
    X509* ca = caKey != nullptr ? MakeCertificate(caKey, nullptr, caKey, "Loopback Test CA", true, 1) : nullptr;
    X509* server =
        ca != nullptr && serverKey != nullptr ? MakeCertificate(serverKey, ca, caKey, "127.0.0.1", false, 2) : nullptr;
    bool ok = server != nullptr;

    if (ok)
    {
        char path[] = "/tmp/loopback-test-ca-XXXXXX";
        const int fd = ::mkstemp(path);
        FILE* file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
        ok = file != nullptr && PEM_write_X509(file, ca) == 1;
        if (file != nullptr)
            ok = std::fclose(file) == 0 && ok;
        else if (fd >= 0)
            ::close(fd);
        if (fd >= 0)
            m_CaFile = path;
    }
    if (ok)
    {
        SSL_CTX* context = SSL_CTX_new(TLS_server_method());
        ok = context != nullptr && SSL_CTX_use_certificate(context, server) == 1 &&
             SSL_CTX_use_PrivateKey(context, serverKey) == 1;
        if (ok)
            m_SslContext = context;
        else
            SSL_CTX_free(context);
    }
    X509_free(server);
    X509_free(ca);
    EVP_PKEY_free(serverKey);
    EVP_PKEY_free(caKey);
    return ok;
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return std::string(m_Mode == Mode::kTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + path;
}

void LoopbackHttpServer::Serve(const std::string& path, Route route)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Routes[path] = std::move(route);
}

void LoopbackHttpServer::ServeFolder(const std::string& prefix, const std::string& directory)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_FolderPrefix = prefix.empty() || prefix.back() != '/' ? prefix + "/" : prefix;
    m_FolderDirectory = directory;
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
    // libssl writes without MSG_NOSIGNAL: a client that hung up must give EPIPE here, never end the
    // test program with SIGPIPE (a signal this thread raises is its own, so blocking it here is enough).
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    Connection connection;
    connection.socket = socket;
    bool open = m_Ready;
    if (open && m_SslContext != nullptr)
    {
        connection.ssl = SSL_new(static_cast<SSL_CTX*>(m_SslContext));
        open = connection.ssl != nullptr && SSL_set_fd(connection.ssl, socket) == 1 && SSL_accept(connection.ssl) == 1;
    }
    std::string buffer;
    char chunk[16384];
    while (open && !m_Stopping)
    {
        size_t headerEnd;
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        {
            const ssize_t got = connection.Receive(chunk, sizeof(chunk));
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
            const ssize_t got = connection.Receive(chunk, sizeof(chunk));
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
        // Routes and the folder answer a path whatever query follows it.
        const std::string routePath = request.path.substr(0, request.path.find('?'));
        if (AnswerFromRoute(connection, routePath) || AnswerFromLoginStub(connection, request, routePath) ||
            AnswerFromRelay(connection, request, routePath))
            open = false;
        else if (!AnswerFromFolder(connection, routePath))
            Answer(connection, request);
        // Routes without a length end their body by closing.
        if (request.path == "/nolength" || request.path == "/slow")
            open = false;
    }
    if (connection.ssl != nullptr)
    {
        SSL_shutdown(connection.ssl);
        SSL_free(connection.ssl);
    }
    // The handshake's errors belong to this thread's queue; none may leak into the next test.
    ERR_clear_error();
    ::shutdown(socket, SHUT_RDWR);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ClientSockets.erase(std::remove(m_ClientSockets.begin(), m_ClientSockets.end(), socket), m_ClientSockets.end());
    ::close(socket);
}

bool LoopbackHttpServer::AnswerFromRoute(Connection& connection, const std::string& path)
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
    if (!SendText(connection, "HTTP/1.1 " + std::to_string(route.status) + " " + route.reason +
                                  "\r\nContent-Length: " + std::to_string(announced) + "\r\n" + route.extraHeaders +
                                  "Connection: close\r\n\r\n"))
        return true;
    const char* body = reinterpret_cast<const char*>(route.body.data());
    const size_t held = std::min(route.holdAt, route.body.size());
    if (!SendAll(connection, body, held) || held == route.body.size())
        return true;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Released.wait(lock, [this] { return m_HoldReleased || m_Stopping; });
    if (m_Stopping)
        return true;
    lock.unlock();
    SendAll(connection, body + held, route.body.size() - held);
    return true;
}

void LoopbackHttpServer::Relay(const std::string& prefix, int port)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Relays[prefix] = port;
}

void LoopbackHttpServer::ServeLoginStub(const std::string& path, LoginStub stub)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_LoginStubs[path] = std::move(stub);
}

LoopbackHttpServer::Answered LoopbackHttpServer::Fetch(int port, const std::string& method, const std::string& target,
                                                       const std::vector<std::pair<std::string, std::string>>& headers,
                                                       const std::string& body)
{
    Answered answered;
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (client < 0)
        return answered;
    // A bound on a server that stops answering, so a broken server fails a test instead of hanging it.
    timeval patience{60, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const auto& header : headers)
        request += header.first + ": " + header.second + "\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    std::string received;
    if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
    {
        Connection connection;
        connection.socket = client;
        if (SendText(connection, request))
        {
            char chunk[16384];
            ssize_t got;
            while ((got = connection.Receive(chunk, sizeof(chunk))) > 0)
                received.append(chunk, size_t(got));
        }
    }
    ::close(client);
    const size_t headerEnd = received.find("\r\n\r\n");
    if (headerEnd == std::string::npos || received.compare(0, 5, "HTTP/") != 0)
        return answered;
    const std::string head = received.substr(0, headerEnd);
    size_t lineEnd = head.find("\r\n");
    const size_t space = head.find(' ');
    if (space == std::string::npos || space > lineEnd)
        return answered;
    int status = std::atoi(head.c_str() + space + 1);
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
            answered.headers[Lower(line.substr(0, colon))] = line.substr(valueStart);
        }
        lineEnd = next;
    }
    std::string rest = received.substr(headerEnd + 4);
    const auto encoding = answered.headers.find("transfer-encoding");
    const auto length = answered.headers.find("content-length");
    if (encoding != answered.headers.end() && Lower(encoding->second) == "chunked")
    {
        if (!Unchunked(rest, &answered.body))
            return Answered();
    }
    else if (length != answered.headers.end())
    {
        const size_t size = size_t(std::strtoull(length->second.c_str(), nullptr, 10));
        if (rest.size() < size)
            return Answered();
        answered.body = rest.substr(0, size);
    }
    else
        answered.body = rest;
    answered.status = status;
    return answered;
}

bool LoopbackHttpServer::AnswerFromRelay(Connection& connection, const Request& request, const std::string& path)
{
    int port = 0;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const auto& relay : m_Relays)
            if (path.compare(0, relay.first.size(), relay.first) == 0)
                port = relay.second;
    }
    if (port == 0)
        return false;
    std::vector<std::pair<std::string, std::string>> headers;
    for (const char* name : {"Content-Type", "Cookie", "Authorization"})
    {
        const auto found = request.headers.find(Lower(name));
        if (found != request.headers.end())
            headers.emplace_back(name, found->second);
    }
    const Answered answered = Fetch(port, request.method, request.path, headers, request.body);
    if (answered.status == 0)
    {
        SendText(connection, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return true;
    }
    std::string head = "HTTP/1.1 " + std::to_string(answered.status) + (answered.status < 400 ? " OK" : " Error") + "\r\n";
    const auto type = answered.headers.find("content-type");
    if (type != answered.headers.end())
        head += "Content-Type: " + type->second + "\r\n";
    SendText(connection, head + "Content-Length: " + std::to_string(answered.body.size()) + "\r\nConnection: close\r\n\r\n" +
                             answered.body);
    return true;
}

bool LoopbackHttpServer::AnswerFromLoginStub(Connection& connection, const Request& request, const std::string& path)
{
    LoginStub stub;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const auto found = m_LoginStubs.find(path);
        if (found == m_LoginStubs.end())
            return false;
        stub = found->second;
    }
    auto reply = [&](const char* status, const std::string& body) {
        SendText(connection, std::string("HTTP/1.1 ") + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    };
    std::string fid, token;
    const bool asked = QueryValue(request.path, "fid", &fid) && QueryValue(request.path, "access_token", &token);
    const auto account = stub.accounts.find(fid);
    if (!asked || account == stub.accounts.end() || account->second.token != token)
    {
        reply("401 Unauthorized", "{\"error\":\"unauthorized\"}");
        return true;
    }
    const Answered session = Fetch(stub.sessionPort, "POST", "/_session", {{"Content-Type", "application/json"}},
                                   "{\"name\":" + JsonQuoted(account->second.name) +
                                       ",\"password\":" + JsonQuoted(account->second.password) + "}");
    const auto cookie = session.headers.find("set-cookie");
    if (session.status != 200 || cookie == session.headers.end())
    {
        reply("502 Bad Gateway", "{\"error\":\"no session\"}");
        return true;
    }
    const std::string value = cookie->second.substr(0, cookie->second.find(';'));
    reply("200 OK", "{\"db_cookie\":" + JsonQuoted(value) + (stub.fields.empty() ? "" : "," + stub.fields) + "}");
    return true;
}

bool LoopbackHttpServer::AnswerFromFolder(Connection& connection, const std::string& path)
{
    std::string prefix, directory;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        prefix = m_FolderPrefix;
        directory = m_FolderDirectory;
    }
    if (prefix.empty() || path.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string file = FolderFile(directory, path.substr(prefix.size()));
    std::string body;
    bool found = false;
    if (!file.empty())
    {
        std::ifstream in(file, std::ios::binary);
        if (in)
        {
            body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            found = !in.bad();
        }
    }
    if (!found)
        body.clear();
    SendText(connection, std::string(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
                             "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return true;
}
void LoopbackHttpServer::Answer(Connection& connection, const Request& request)
{
    auto reply = [&](const char* statusLine, const std::string& extraHeaders, const std::string& body) {
        SendText(connection, std::string(statusLine) + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
                             extraHeaders + "\r\n" + body);
    };
    const std::string& path = request.path;
    if (path == "/ok")
        reply("HTTP/1.1 200 OK", "Content-Type: text/plain\r\nX-Test: one\r\n", "hello");
    else if (path == "/notfound")
        reply("HTTP/1.0 404 Nope Gone Away", "Content-Type: text/html\r\nX-Reason: missing\r\n", "<p>missing</p>");
    else if (path == "/nolength")
        SendText(connection, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(3000, 'n'));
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
        if (!SendText(connection, "HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + std::string(1000, 's')))
            return;
        // Stall until the client goes or the server stops.
        while (!m_Stopping)
        {
            pollfd entry{connection.socket, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0)
            {
                char byte;
                if (connection.Receive(&byte, 1) <= 0)
                    return;
            }
        }
    }
    else if (path.rfind("/big/", 0) == 0)
    {
        const size_t size = size_t(std::stoull(path.substr(5)));
        if (!SendText(connection, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n"))
            return;
        static const std::string block(256 * 1024, 'b');
        for (size_t sent = 0; sent < size && !m_Stopping;)
        {
            const size_t part = std::min(block.size(), size - sent);
            if (!SendAll(connection, block.data(), part))
                return;
            sent += part;
        }
    }
    else
        reply("HTTP/1.1 404 Not Found", "", "");
}
