#pragma once
// cCurrencyIcons: one currency's icons in three sizes, a serializable record set in the scene as
// an element of the store manager's icon list, which files it by m_CurrencyName (a currency id).

#include "ScriptApi/EngineObjects.h"

#include <cstdint>

namespace Quillon
{
enum eCurrencyIconSizes : int32_t
{
    CURRENCY_ICON_SMALL = 0,
    CURRENCY_ICON_MEDIUM = 1,
    CURRENCY_ICON_LARGE = 2,
};
void RegisterManagedClass(eCurrencyIconSizes*);

struct cCurrencyIcons : Managed::ObjectHeader
{
    Managed::StringObject* m_CurrencyName = nullptr; // "" once constructed
    OrvexEngine::Ref<OrvexEngine::Texture2D> m_IconSmall;
    OrvexEngine::Ref<OrvexEngine::Texture2D> m_IconMedium;
    OrvexEngine::Ref<OrvexEngine::Texture2D> m_IconLarge;

    cCurrencyIcons();

    Managed::StringObject* GetCurrencyName() { return m_CurrencyName; }
    // The icon of that size; null for any other value.
    OrvexEngine::Ref<OrvexEngine::Texture2D> GetCurrencyIcon(eCurrencyIconSizes iconSize);
    OrvexEngine::Ref<OrvexEngine::Texture2D> GetIconSmall() { return m_IconSmall; }
    OrvexEngine::Ref<OrvexEngine::Texture2D> GetIconMedium() { return m_IconMedium; }
    OrvexEngine::Ref<OrvexEngine::Texture2D> GetIconLarge() { return m_IconLarge; }

    static void RegisterManagedClass();
};
} // namespace Quillon
