#pragma once
// The mystery-box popup's info box: the prize's icon, title and amount. Amounts of 1000 and more
// read as thousands ("1.5k", "3k"); an amount below 2 hides the amount object.

#include "Platform/TextComponents/TextMeshProUGUI.h"
#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/UiLibrary/UI/Image.h"

#include <cstdint>
#include <string>

struct cMysteryBoxInfoBox : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<OrvexEngine::UI::Image> m_Icon;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_Amount;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_AmountText;
    OrvexEngine::Ref<TMPro::TextMeshProUGUI> m_TitleText;

    void ChangeIcon(OrvexEngine::Ref<OrvexEngine::Sprite> newIcon);
    void ChangeTitle(Managed::StringObject* title);
    void ChangeAmount(int amount);

    // The amount as the box writes it (from 2 upwards).
    static std::string AmountText(int amount);

    static void RegisterManagedClass();
};
