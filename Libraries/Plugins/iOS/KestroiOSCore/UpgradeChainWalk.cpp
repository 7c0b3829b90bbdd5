/*
 * Tells whether an item id is new to this walk: one set insertion both tests and records it, the
 * first repeat is logged, and later repeats just answer false.
 */
#include "Libraries/Plugins/iOS/KestroiOSCore/UpgradeChainWalk.h"

#include "Libraries/Plugins/iOS/KestroiOSCore/KestroUtils.h"

bool UpgradeChainWalk::Reach(const std::string& itemId)
{
    if (m_Reached.insert(itemId).second)
        return true;
    if (!m_Logged)
        KestroUtils::LogErrorWithMessage("KESTRO UpgradeChain", "The upgrade chain of " + m_GoodItemId +
                                                                    " comes back to " + itemId +
                                                                    ": it is taken to end before it.");
    m_Logged = true;
    return false;
}
