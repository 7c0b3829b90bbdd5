#pragma once
// A walk along a good's upgrade chain by next ids. The chain comes from the catalogue stored in
// the store's database, so its next ids can loop: a walk stops at the first id it has seen
// already, logs that once, and takes the chain to end there. The native inventory and the
// scripts' walks share it.

#include <set>
#include <string>

class UpgradeChainWalk
{
public:
    explicit UpgradeChainWalk(std::string goodItemId) : m_GoodItemId(std::move(goodItemId)) {}

    // Records `itemId` as reached. False when it was reached before in this walk: the chain ends
    // before it (the first such stop is logged).
    bool Reach(const std::string& itemId);

private:
    std::string m_GoodItemId;
    std::set<std::string> m_Reached;
    bool m_Logged = false;
};
