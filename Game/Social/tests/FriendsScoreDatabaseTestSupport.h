#pragma once
// The friends-score tests' document database: the server scripts/install-deps installs (pinned by
// tests/dbserver/package-lock.json, in a cache folder named by that file's hash), started in
// memory on 127.0.0.1 at a free port with its own working folder, and set up as the game's
// database: "runner_scores", the design document "main" with the committed update handler
// "putdoc", an admin, a user per player (passwords made at start) and the members. Stopped by its
// pid. A test program starts one for all its tests where it can (starting takes seconds).

#include "Runtime/PlatformServices/TestWebServer/LoopbackHttpServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace FriendsScoreDb
{
inline const char* const kDatabase = "runner_scores";

// Where scripts/install-deps puts the server for the committed lock file.
inline std::string InstalledDirectory()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string root = cache != nullptr && cache[0] != '\0'
                                 ? std::string(cache)
                                 : std::string(home != nullptr ? home : "") + "/.cache";
    return root + "/orvex/dbserver/" + ORVEX_DBSERVER_LOCK_HASH;
}

inline std::string Quoted(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + c;
        else if (c == '\n')
            quoted += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20)
            quoted += ' ';
        else
            quoted += c;
    }
    return quoted + "\"";
}

inline std::string Base64(const std::string& text)
{
    static const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3)
    {
        uint32_t group = uint32_t(static_cast<unsigned char>(text[i])) << 16;
        if (i + 1 < text.size())
            group |= uint32_t(static_cast<unsigned char>(text[i + 1])) << 8;
        if (i + 2 < text.size())
            group |= uint32_t(static_cast<unsigned char>(text[i + 2]));
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += i + 1 < text.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < text.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

inline std::string MadePassword()
{
    std::random_device device;
    std::string password;
    static const char* const kHex = "0123456789abcdef";
    for (int i = 0; i < 24; ++i)
        password += kHex[device() % 16];
    return password;
}

inline int FreePort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(probe);
    return port;
}

class Server
{
public:
    Server() = default;
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server() { Stop(); }

    // Empty once the server answers and is set up; otherwise what went wrong.
    std::string Start()
    {
        const std::string script = InstalledDirectory() + "/node_modules/pouchdb-server/bin/pouchdb-server";
        if (!std::filesystem::exists(script))
            return "the friends-score test database is not installed (no " + script +
                   "): run scripts/install-deps, which CI runs too";
        std::string why;
        // A port found free may be taken before the server binds it: a few tries.
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            why = Launch(script);
            if (why.empty())
                return SetUp();
            Stop();
        }
        return why;
    }

    void Stop()
    {
        if (m_Pid > 0)
        {
            ::kill(m_Pid, SIGTERM);
            int status = 0;
            bool gone = false;
            for (int i = 0; i < 400 && !gone; ++i)
            {
                gone = ::waitpid(m_Pid, &status, WNOHANG) == m_Pid;
                if (!gone)
                    std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
            if (!gone)
            {
                ::kill(m_Pid, SIGKILL);
                ::waitpid(m_Pid, &status, 0);
            }
            m_Pid = -1;
        }
        if (!m_WorkDirectory.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_WorkDirectory, ignored);
            m_WorkDirectory.clear();
        }
    }

    bool Running() const { return m_Pid > 0; }
    int Port() const { return m_Port; }

    // A request as the admin (Basic authentication).
    LoopbackHttpServer::Answered Admin(const std::string& method, const std::string& target,
                                       const std::string& body = "")
    {
        return LoopbackHttpServer::Fetch(m_Port, method, target,
                                         {{"Content-Type", "application/json"},
                                          {"Authorization", "Basic " + Base64("admin:" + m_AdminPassword)}},
                                         body);
    }

    // A user for the Facebook id with a password made now, a member of the database; the login
    // stub logs it in when the game sends `token`. Empty when it was set up, else why not.
    std::string AddPlayer(const std::string& fid, const std::string& token)
    {
        LoopbackHttpServer::LoginAccount account{token, "player_" + std::to_string(m_Accounts.size() + 1),
                                                 MadePassword()};
        const LoopbackHttpServer::Answered user =
            Admin("PUT", "/_users/org.couchdb.user:" + account.name,
                  "{\"_id\":\"org.couchdb.user:" + account.name + "\",\"name\":\"" + account.name +
                      "\",\"password\":\"" + account.password + "\",\"roles\":[],\"type\":\"user\"}");
        if (user.status != 201 && user.status != 200)
            return "the user was refused: " + std::to_string(user.status) + " " + user.body;
        m_Accounts[fid] = account;
        std::string names;
        for (const auto& entry : m_Accounts)
            names += (names.empty() ? "\"" : ",\"") + entry.second.name + "\"";
        const LoopbackHttpServer::Answered security = Admin(
            "PUT", std::string("/") + kDatabase + "/_security",
            "{\"admins\":{\"names\":[],\"roles\":[]},\"members\":{\"names\":[" + names + "],\"roles\":[]}}");
        if (security.status != 200)
            return "the members were refused: " + std::to_string(security.status) + " " + security.body;
        return std::string();
    }

    // The login stub for the players added so far, answering `fields` besides the cookie.
    LoopbackHttpServer::LoginStub LoginStub(const std::string& fields = "") const
    {
        LoopbackHttpServer::LoginStub stub;
        stub.sessionPort = m_Port;
        stub.accounts = m_Accounts;
        stub.fields = fields;
        return stub;
    }

    // A session cookie of the player's, as the login stub gets it.
    std::string SessionCookie(const std::string& fid)
    {
        const auto account = m_Accounts.find(fid);
        if (account == m_Accounts.end())
            return std::string();
        const LoopbackHttpServer::Answered session = LoopbackHttpServer::Fetch(
            m_Port, "POST", "/_session", {{"Content-Type", "application/json"}},
            "{\"name\":\"" + account->second.name + "\",\"password\":\"" + account->second.password + "\"}");
        const auto cookie = session.headers.find("set-cookie");
        return cookie == session.headers.end() ? std::string()
                                               : cookie->second.substr(0, cookie->second.find(';'));
    }

    // The stored document's JSON (empty when there is none).
    std::string Document(const std::string& id)
    {
        const LoopbackHttpServer::Answered answered = Admin("GET", std::string("/") + kDatabase + "/" + id);
        return answered.status == 200 ? answered.body : std::string();
    }

    // Removes the stored document, if there is one.
    void Remove(const std::string& id)
    {
        const std::string stored = Document(id);
        const size_t at = stored.find("\"_rev\":\"");
        if (at == std::string::npos)
            return;
        const size_t start = at + 8;
        const std::string rev = stored.substr(start, stored.find('"', start) - start);
        Admin("DELETE", std::string("/") + kDatabase + "/" + id + "?rev=" + rev);
    }

    std::string Log() const
    {
        std::ifstream in(m_WorkDirectory + "/server.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string Launch(const std::string& script)
    {
        char folder[] = "/tmp/friends-score-db-XXXXXX";
        if (::mkdtemp(folder) == nullptr)
            return "no working folder for the database";
        m_WorkDirectory = folder;
        m_Port = FreePort();
        const std::string port = std::to_string(m_Port);
        const std::string log = m_WorkDirectory + "/server.log";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server writes its config and log files into its working folder.
        posix_spawn_file_actions_addchdir_np(&actions, m_WorkDirectory.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        std::vector<std::string> arguments = {"node",      script,   "--in-memory", "--host",
                                              "127.0.0.1", "--port", port};
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int spawned = ::posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return "node could not be started (is Node.js installed? scripts/install-deps installs it)";
        m_Pid = pid;
        // Bounded polls of "GET /" until it listens, or until it ended.
        for (int i = 0; i < 2400; ++i)
        {
            int status = 0;
            if (::waitpid(m_Pid, &status, WNOHANG) == m_Pid)
            {
                m_Pid = -1;
                return "the database ended at start: " + Log();
            }
            const LoopbackHttpServer::Answered welcome =
                LoopbackHttpServer::Fetch(m_Port, "GET", "/", {}, "");
            if (welcome.status == 200)
                return std::string();
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return "the database never answered \"GET /\": " + Log();
    }

    std::string SetUp()
    {
        m_AdminPassword = MadePassword();
        const LoopbackHttpServer::Answered admin =
            LoopbackHttpServer::Fetch(m_Port, "PUT", "/_config/admins/admin",
                                      {{"Content-Type", "application/json"}}, "\"" + m_AdminPassword + "\"");
        if (admin.status != 200)
            return "the admin was refused: " + std::to_string(admin.status) + " " + admin.body;
        const LoopbackHttpServer::Answered database = Admin("PUT", std::string("/") + kDatabase);
        if (database.status != 201)
            return "the database was refused: " + std::to_string(database.status) + " " + database.body;
        std::ifstream in(std::string(ORVEX_DBSERVER_FILES) + "/putdoc.js");
        const std::string handler((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (handler.empty())
            return "no update handler in " ORVEX_DBSERVER_FILES "/putdoc.js";
        const LoopbackHttpServer::Answered design =
            Admin("PUT", std::string("/") + kDatabase + "/_design/main",
                  "{\"_id\":\"_design/main\",\"updates\":{\"putdoc\":" + Quoted(handler) + "}}");
        if (design.status != 201)
            return "the design document was refused: " + std::to_string(design.status) + " " + design.body;
        return std::string();
    }

    pid_t m_Pid = -1;
    int m_Port = 0;
    std::string m_WorkDirectory;
    std::string m_AdminPassword;
    std::map<std::string, LoopbackHttpServer::LoginAccount> m_Accounts;
};
} // namespace FriendsScoreDb
