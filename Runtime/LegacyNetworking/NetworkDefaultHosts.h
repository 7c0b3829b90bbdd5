#pragma once
// The default hosts of the master server, the facilitator, the proxy and the connection tester:
// settings read once from "networking.settings" in the player's data folder (keys "masterServer",
// "facilitator", "proxy", "connectionTester"), each "127.0.0.1" when the file or the key is absent.
// An endpoint whose IPv4 is 0 is resolved from its default host by name.

#include "Platform/NetworkingKit/NetKitTypes.h"

#include <string>

struct NetworkDefaultHosts
{
    std::string masterServer = "127.0.0.1";
    std::string facilitator = "127.0.0.1";
    std::string proxy = "127.0.0.1";
    std::string connectionTester = "127.0.0.1";
};

const NetworkDefaultHosts& GetNetworkDefaultHosts();
// Tests: replaces the settings (null reads the file again at the next use).
void SetNetworkDefaultHostsForTests(const NetworkDefaultHosts* hosts);
// Reads the settings from a file; a missing file or key keeps the default.
NetworkDefaultHosts LoadNetworkDefaultHosts(const std::string& path);

// When the address's IPv4 is 0 the host is resolved into it; on failure `failure` is reported and
// the address stays 0. False when the address is still 0.
bool ResolveDefaultEndpoint(NetKit::SystemAddress& address, const std::string& host, const char* failure);
