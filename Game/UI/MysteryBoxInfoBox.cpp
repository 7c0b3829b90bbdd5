/*
 * Fills in one info box with an icon, a title and an amount, each setter skipping parts that the
 * scene left unset.
 */
#include "Game/UI/MysteryBoxInfoBox.h"

#include "Game/GameClasses.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/NumberFormat.h"
#include "ScriptApi/GameObject.h"

void cMysteryBoxInfoBox::ChangeIcon(OrvexEngine::Ref<OrvexEngine::Sprite> newIcon)
{
    if (m_Icon)
        m_Icon->set_sprite(newIcon);
}

void cMysteryBoxInfoBox::ChangeTitle(Managed::StringObject* title)
{
    if (m_TitleText)
        m_TitleText->set_text(title);
}

std::string cMysteryBoxInfoBox::AmountText(int amount)
{
    // Examples: 999 gives "999", 1000 gives "1k" and 1500 gives "1.5k". The remainder picks the
    // format before rounding, so 1999 becomes "2.0k", not "2k".
    if (amount < 1000)
        return Managed::FormatInt32(amount);
    // Thousands with one decimal unless whole.
    return Managed::FormatDouble(amount / 1000.0, amount % 1000 != 0 ? "N1" : "N0") + "k";
}

void cMysteryBoxInfoBox::ChangeAmount(int amount)
{
    if (!m_Amount)
        return;
    // A single item, zero or a negative amount shows no number, so AmountText is never given one
    // from here.
    if (amount < 2)
    {
        m_Amount->SetActive(false);
        return;
    }
    if (m_AmountText)
        m_AmountText->set_text(Managed::StringNew(AmountText(amount).c_str()));
    // Shown again explicitly, since an earlier call with a small amount may have hidden it; the
    // text is set first.
    m_Amount->SetActive(true);
}

void cMysteryBoxInfoBox::RegisterManagedClass()
{
    using namespace Managed;
    using C = cMysteryBoxInfoBox;
    ClassBuilder<C>(kGameAssemblyFileName, "", "cMysteryBoxInfoBox", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_Icon", &C::m_Icon)
        .Field("m_Amount", &C::m_Amount)
        .Field("m_AmountText", &C::m_AmountText)
        .Field("m_TitleText", &C::m_TitleText)
        .Method<&C::ChangeIcon>("ChangeIcon")
        .Method<&C::ChangeTitle>("ChangeTitle")
        .Method<&C::ChangeAmount>("ChangeAmount")
        .Done();
}
