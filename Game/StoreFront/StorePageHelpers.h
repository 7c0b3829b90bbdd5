#pragma once
// The store pages' small scene-wired helpers: page-visit statistics (cStorePageStats), the main
// light's switch between menu and run (cStoreLightChange) and the store's exit back to the
// results page (cShopExit). Main thread.

#include "ScriptApi/EngineObjects.h"

struct cLightAdjustment;
struct c3DMenuCharacter;

// Each entry handler counts the visit in every period and checks the missions on that statistic.
struct cStorePageStats : OrvexEngine::MonoBehaviour
{
    void EnterDealsPage();
    void EnterGoodiesPage();
    void EnterCharacterSelect();
    void EnterGadgets();
    void EnterStartingAreas();

    static void RegisterManagedClass();
};

struct cStoreLightChange : OrvexEngine::MonoBehaviour
{
    static constexpr const char* kLightTag = "Main_Directional_Light";

    OrvexEngine::Ref<cLightAdjustment> m_LightingAdjustment; // found on first need

    // The light adjustment of the object tagged kLightTag, while none is known.
    void FindLightAdjustmentComponent();
    // Not instant; without a light nothing changes.
    void ChangeLightToMenu(bool goingIntoMenu);

    static void RegisterManagedClass();
};

struct cShopExit : OrvexEngine::MonoBehaviour
{
    OrvexEngine::Ref<c3DMenuCharacter> m_ResultsCharacter;

    // The results page's model becomes the equipped character; the runner gets its shader back.
    void OnShopExit();

    static void RegisterManagedClass();
};
