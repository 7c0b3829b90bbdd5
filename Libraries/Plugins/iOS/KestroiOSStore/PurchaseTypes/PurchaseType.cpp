/*
 * Defines the protected constructor and virtual destructor of the purchase base.
 */
#include "Libraries/Plugins/iOS/KestroiOSStore/PurchaseTypes/PurchaseType.h"

PurchaseType::PurchaseType() = default;

PurchaseType::~PurchaseType() = default;
