#pragma once
// cCharacterChangeController: the character select page. It drives the carousel of characters,
// the 3D preview character and the row of outfit buttons, each tinted in its outfit's colours,
// with a highlight placed over the outfit on show a moment after the buttons are rebuilt. The
// character on show is the character store item manager's current item.

#include "ScriptApi/EngineObjects.h"
#include "ScriptApi/Ref.h"

#include <cstdint>

struct c3DMenuCharacter;
struct cCharacterStoreItemManager;
struct cScrollBoxSnap;
struct cScrollContentsCreator;

namespace OrvexEngine
{
struct Camera;
namespace UI
{
struct Button;
struct Image;
} // namespace UI
} // namespace OrvexEngine

struct cCharacterChangeController : OrvexEngine::MonoBehaviour
{
    enum eDirection : int32_t
    {
        DIRECTION_LEFT = 0,
        DIRECTION_RIGHT = 1,
    };

    // The UI camera's layer the carousel's 3D character is drawn on.
    static constexpr const char* kCharacterLayer = "MenuScrollCharacter";
    static constexpr float kOnEnterDelay = 0.01f;
    static constexpr float kHighlightDelay = 0.1f;

    // Fields in declaration order; the references are set in the scene.
    OrvexEngine::Ref<OrvexEngine::Camera> UICamera; // not used here
    OrvexEngine::Ref<cScrollBoxSnap> m_ScrollSnap;
    OrvexEngine::Ref<cCharacterStoreItemManager> m_StoreItemManager;
    OrvexEngine::Ref<c3DMenuCharacter> m_3DMenuCharacter;
    OrvexEngine::Ref<cScrollContentsCreator> m_ScrollcontentsCreator;
    Managed::Array<OrvexEngine::GameObject*>* OutfitButtonObjects = nullptr;
    Managed::Array<OrvexEngine::UI::Button*>* m_OutfitButtons = nullptr;
    Managed::Array<OrvexEngine::UI::Image*>* m_OutfitButtonForegrounds = nullptr;
    OrvexEngine::Ref<OrvexEngine::GameObject> m_OutfitHighlight;
    float m_bOutfitHighlightPositioning = 0.0f; // seconds before the highlight is placed
    float m_OnEnterDelay = 0.0f;                // seconds before the delayed OnEnter
    bool m_bFirstTimeOnly = true;               // the starting character is still to be worked out

    // Engine messages.
    void Start();
    // Only once the store is initialised: the character layer, the carousel and a delayed OnEnter.
    void OnEnable();
    void OnDisable();
    void Update();

    // Shows the store's current character in the preview, the carousel and the outfit buttons;
    // nothing without a game manager.
    void OnEnter();
    // One carousel step, wrapping at either end.
    void TryMove(eDirection direction);
    // Nothing when that character is already on show.
    void ChangeCharacter(int character);
    void UpdateOutfitButtons();
    void EnableCamera();
    void DisableCamera();
    // The carousel moves to the preview character's entry.
    void FirstScroll();
    // The carousel reached another entry: its outfit on show becomes the character.
    void ChangedScrollCharacter();
    void OnOutfitButtonClicked(int buttonIndex);

    static void RegisterManagedClass();
};
void RegisterManagedClass(cCharacterChangeController::eDirection*);
