#pragma once
// The report every suggested-purchase popup sends when its offer is bought or declined: the event
// "Suggested Purchase" with the popup's type word, "Purchased" or "Ignored" with its label, and the
// player's time-played category, in this order. A declined offer also plays the back sound.

#include <string>

void LogSuggestedPurchase(const char* type, const std::string& label, bool bought);
// The audio manager's UI_BACK, when the game manager has one.
void PlaySuggestedPurchaseDeclineSound();
