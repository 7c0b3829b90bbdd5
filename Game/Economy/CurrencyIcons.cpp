/*
 * Defines a currency's icon record, the size lookup over its three textures, and the managed
 * descriptions of the record and of its size enum. Registration binds each name to a member's
 * address, so managed code reads the same fields the getters here return.
 */
#include "Game/Economy/CurrencyIcons.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedString.h"

namespace Quillon
{
// The pointer is never read; its type alone selects this overload, because an enum cannot carry a
// static member function as cCurrencyIcons does.
void RegisterManagedClass(eCurrencyIconSizes*)
{
    Managed::ClassBuilder<eCurrencyIconSizes>(kGameAssemblyFileName, "Quillon", "eCurrencyIconSizes").Done();
}

cCurrencyIcons::cCurrencyIcons() : m_CurrencyName(Managed::StringNew("")) {}

OrvexEngine::Ref<OrvexEngine::Texture2D> cCurrencyIcons::GetCurrencyIcon(eCurrencyIconSizes iconSize)
{
    switch (iconSize)
    {
    case CURRENCY_ICON_SMALL:
        return m_IconSmall;
    case CURRENCY_ICON_MEDIUM:
        return m_IconMedium;
    case CURRENCY_ICON_LARGE:
        return m_IconLarge;
    }
    // The enum is a plain int32_t underneath, so a caller can pass a number outside 0 to 2; a 3,
    // for example, matches no case and ends here.
    return nullptr;
}

void cCurrencyIcons::RegisterManagedClass()
{
    using namespace Managed;
    // The texts are the names managed code and scene data look up, so they must stay as they are
    // even if a C++ member is renamed.
    ClassBuilder<cCurrencyIcons>(kGameAssemblyFileName, "Quillon", "cCurrencyIcons", nullptr,
                                 kTypeAttrPublic | kTypeAttrSerializable)
        .Field("m_CurrencyName", &cCurrencyIcons::m_CurrencyName)
        .Field("m_IconSmall", &cCurrencyIcons::m_IconSmall)
        .Field("m_IconMedium", &cCurrencyIcons::m_IconMedium)
        .Field("m_IconLarge", &cCurrencyIcons::m_IconLarge)
        .Method<&cCurrencyIcons::GetCurrencyName>("GetCurrencyName")
        .Method<&cCurrencyIcons::GetCurrencyIcon>("GetCurrencyIcon")
        .Method<&cCurrencyIcons::GetIconSmall>("GetIconSmall")
        .Method<&cCurrencyIcons::GetIconMedium>("GetIconMedium")
        .Method<&cCurrencyIcons::GetIconLarge>("GetIconLarge")
        .Done();
}
} // namespace Quillon
