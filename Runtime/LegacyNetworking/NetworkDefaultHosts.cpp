/*
 * Caches the default host names for the whole process and fills in endpoint addresses that have no
 * IPv4 yet. The file is read at the first request, under a mutex, and a test override takes the
 * same cached slot. Callers hand one of these names to ResolveDefaultEndpoint just before they
 * connect, so an address that is already set costs no lookup.
 */
#include "Runtime/LegacyNetworking/NetworkDefaultHosts.h"

#include "Runtime/PlatformServices/Files/PlayerFolders.h"
#include "Runtime/PlatformServices/Log.h"
#include "Runtime/PlatformServices/PathNameUtility.h"

#include "Platform/Foundation/SettingsFile.h"
#include "Platform/NetworkingKit/NetKitSockets.h"

#include <memory>
#include <mutex>

namespace
{
std::mutex s_HostsMutex;
std::unique_ptr<NetworkDefaultHosts> s_Hosts;
} // namespace

NetworkDefaultHosts LoadNetworkDefaultHosts(const std::string& path)
{
    NetworkDefaultHosts hosts;
    Foundation::SettingsFile settings;
    if (!settings.Load(path.c_str()))
        return hosts;
    // An empty value counts as absent, so a bare key cannot blank a host.
    const auto take = [&](const char* key, std::string& into) {
        const std::string value = settings.GetString(key, "");
        if (!value.empty())
            into = value;
    };
    take("masterServer", hosts.masterServer);
    take("facilitator", hosts.facilitator);
    take("proxy", hosts.proxy);
    take("connectionTester", hosts.connectionTester);
    return hosts;
}

const NetworkDefaultHosts& GetNetworkDefaultHosts()
{
    std::lock_guard<std::mutex> lock(s_HostsMutex);
    if (s_Hosts == nullptr)
        s_Hosts = std::make_unique<NetworkDefaultHosts>(
            LoadNetworkDefaultHosts(PathAppend(GetDataPath(), "networking.settings")));
    // The reference outlives the lock and stays valid until SetNetworkDefaultHostsForTests
    // replaces the object.
    return *s_Hosts;
}

void SetNetworkDefaultHostsForTests(const NetworkDefaultHosts* hosts)
{
    std::lock_guard<std::mutex> lock(s_HostsMutex);
    s_Hosts = hosts != nullptr ? std::make_unique<NetworkDefaultHosts>(*hosts) : nullptr;
}

bool ResolveDefaultEndpoint(NetKit::SystemAddress& address, const std::string& host, const char* failure)
{
    if (address.binaryAddress != 0)
        return true;
    uint32_t resolved = 0;
    if (!NetKit::ResolveHostName(host.c_str(), resolved))
    {
        ErrorString(failure);
        return false;
    }
    address.binaryAddress = resolved;
    return true;
}
