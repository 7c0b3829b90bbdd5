/*
 * Registers the UI library's managed classes in one pass and then publishes the former names of
 * their serialized fields. Each class is registered by asking for its record through ClassOf, with
 * the result discarded. The rename step reads the image those registrations filled, so it has to
 * come last. Font rebuild listening is also started here, between the first registrations.
 */
#include "ScriptApi/UiLibrary/UiLibrary.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Runtime/PlayerAndLoading/Serialize/FieldRenameRegistry.h"
#include "ScriptApi/MonoBehaviour.h"
#include "ScriptApi/UiLibrary/EventSystems/BaseInputModule.h"
#include "ScriptApi/UiLibrary/EventSystems/BaseRaycaster.h"
#include "ScriptApi/UiLibrary/EventSystems/EventData.h"
#include "ScriptApi/UiLibrary/EventSystems/EventInterfaces.h"
#include "ScriptApi/UiLibrary/EventSystems/EventSystem.h"
#include "ScriptApi/UiLibrary/EventSystems/EventTrigger.h"
#include "ScriptApi/UiLibrary/EventSystems/PhysicsRaycaster.h"
#include "ScriptApi/UiLibrary/EventSystems/StandaloneInputModule.h"
#include "ScriptApi/UiLibrary/EventSystems/TouchInputModule.h"
#include "ScriptApi/UiLibrary/EventSystems/UIBehaviour.h"
#include "ScriptApi/UiLibrary/UI/AnimationTriggers.h"
#include "ScriptApi/UiLibrary/UI/AspectRatioFitter.h"
#include "ScriptApi/UiLibrary/UI/Button.h"
#include "ScriptApi/UiLibrary/UI/CanvasScaler.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/ColorBlock.h"
#include "ScriptApi/UiLibrary/UI/ContentSizeFitter.h"
#include "ScriptApi/UiLibrary/UI/CoroutineTween/ColorTween.h"
#include "ScriptApi/UiLibrary/UI/CoroutineTween/ITweenValue.h"
#include "ScriptApi/UiLibrary/UI/CoroutineTween/TweenRunner.h"
#include "ScriptApi/UiLibrary/UI/FontData.h"
#include "ScriptApi/UiLibrary/UI/FontUpdateTracker.h"
#include "ScriptApi/UiLibrary/UI/Graphic.h"
#include "ScriptApi/UiLibrary/UI/GraphicInterfaces.h"
#include "ScriptApi/UiLibrary/UI/GraphicRaycaster.h"
#include "ScriptApi/UiLibrary/UI/GraphicRegistry.h"
#include "ScriptApi/UiLibrary/UI/GridLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/HorizontalLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/HorizontalOrVerticalLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/Image.h"
#include "ScriptApi/UiLibrary/UI/InputField.h"
#include "ScriptApi/UiLibrary/UI/LayoutElement.h"
#include "ScriptApi/UiLibrary/UI/LayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"
#include "ScriptApi/UiLibrary/UI/LayoutUtility.h"
#include "ScriptApi/UiLibrary/UI/Mask.h"
#include "ScriptApi/UiLibrary/UI/MaskInterfaces.h"
#include "ScriptApi/UiLibrary/UI/MaskableGraphic.h"
#include "ScriptApi/UiLibrary/UI/Misc.h"
#include "ScriptApi/UiLibrary/UI/Navigation.h"
#include "ScriptApi/UiLibrary/UI/PositionAsUV1.h"
#include "ScriptApi/UiLibrary/UI/RawImage.h"
#include "ScriptApi/UiLibrary/UI/ScrollRect.h"
#include "ScriptApi/UiLibrary/UI/Scrollbar.h"
#include "ScriptApi/UiLibrary/UI/Selectable.h"
#include "ScriptApi/UiLibrary/UI/Shadow.h"
#include "ScriptApi/UiLibrary/UI/Slider.h"
#include "ScriptApi/UiLibrary/UI/SpriteState.h"
#include "ScriptApi/UiLibrary/UI/StencilMaterial.h"
#include "ScriptApi/UiLibrary/UI/Text.h"
#include "ScriptApi/UiLibrary/UI/Toggle.h"
#include "ScriptApi/UiLibrary/UI/ToggleGroup.h"
#include "ScriptApi/UiLibrary/UI/VerticalLayoutGroup.h"

namespace
{
// The former names of the library's serialized fields, for the converting read of older data:
// stored data holds a behaviour's fields in its "MonoBehaviour" and a serializable class's in a
// node of the class's own name.
void RegisterFormerFieldNames()
{
    // The image is looked up by the same file name that the class builders receive. When none is
    // found there are no classes to walk, and the function returns without registering a rename.
    Managed::ImageRecord* image = Managed::ImageFind(kUiAssemblyFileName);
    Managed::ClassRecord* behaviour = Managed::ClassOf<OrvexEngine::MonoBehaviour>();
    if (image == nullptr)
        return;
    // Walks every class in the image, not a list of its own, so a former name declared at a
    // class's registration is picked up with no change here.
    for (const Managed::ClassRecord* klass : image->m_Classes)
    {
        // All behaviours share the one stored name, so the rename entry does not say which
        // behaviour it came from. Two behaviours that use the same former name therefore register
        // under the same pair of stored name and former name; check the others before adding one.
        const char* stored = Managed::ClassIsSubclassOf(klass, behaviour) ? "MonoBehaviour" : klass->m_Name;
        // Each former name leads straight to the current one, with no chain between them: a field
        // now called c with former names a and b yields a to c and b to c. A field without former
        // names adds nothing.
        for (const Managed::FieldRecord* field : klass->m_Fields)
            for (const char* former : field->m_FormerNames)
                RegisterFieldRename(stored, former, field->m_Name);
    }
}
} // namespace

// A registration can itself ask for other classes: Toggle's asks for Selectable as its parent and
// for its three interfaces. The place of a line below therefore need not be the moment at which
// its class is first requested. A class that no other registration asks for depends on its own
// line here.
void RegisterUiLibraryClasses()
{
    using namespace OrvexEngine::UI;
    using namespace OrvexEngine::EventSystems;
    using Managed::ClassOf;
    // The typography record that Text reads its font, size, alignment and wrapping from.
    ClassOf<FontData>();
    ClassOf<CanvasUpdate>();
    ClassOf<ICanvasElement>();
    ClassOf<CanvasUpdateRegistry>();
    // Not a class registration: it connects the font tracker, through which a Text learns that its
    // dynamic font's glyph texture was rebuilt and that its vertices are out of date.
    FontUpdateTracker::ListenToFontRebuilds();
    ClassOf<ILayoutElement>();
    ClassOf<ILayoutController>();
    ClassOf<ILayoutGroup>();
    ClassOf<ILayoutSelfController>();
    ClassOf<ILayoutIgnorer>();
    ClassOf<LayoutUtility>();
    ClassOf<LayoutRebuilder>();

    // Event system types: the enums and event data first, then the handler interfaces that
    // controls such as Toggle implement to receive clicks and submits.
    ClassOf<MoveDirection>();
    ClassOf<PointerEventData::InputButton>();
    ClassOf<PointerEventData::FramePressState>();
    ClassOf<RaycastResult>();
    ClassOf<BaseEventData>();
    ClassOf<AxisEventData>();
    ClassOf<PointerEventData>();
    ClassOf<IEventSystemHandler>();
    ClassOf<IPointerEnterHandler>();
    ClassOf<IPointerExitHandler>();
    ClassOf<IPointerDownHandler>();
    ClassOf<IPointerUpHandler>();
    ClassOf<IPointerClickHandler>();
    ClassOf<IInitializePotentialDragHandler>();
    ClassOf<IBeginDragHandler>();
    ClassOf<IDragHandler>();
    ClassOf<IEndDragHandler>();
    ClassOf<IDropHandler>();
    ClassOf<IScrollHandler>();
    ClassOf<IUpdateSelectedHandler>();
    ClassOf<ISelectHandler>();
    ClassOf<IDeselectHandler>();
    ClassOf<IMoveHandler>();
    ClassOf<ISubmitHandler>();
    ClassOf<ICancelHandler>();
    // Base class of ToggleGroup, whose registration names it as the parent.
    ClassOf<UIBehaviour>();
    ClassOf<LayoutElement>();
    ClassOf<LayoutGroup>();
    ClassOf<HorizontalOrVerticalLayoutGroup>();
    ClassOf<HorizontalLayoutGroup>();
    ClassOf<VerticalLayoutGroup>();
    // Nested enums are types of their own in the image, so each has a line beside its owner's.
    ClassOf<GridLayoutGroup::Corner>();
    ClassOf<GridLayoutGroup::Axis>();
    ClassOf<GridLayoutGroup::Constraint>();
    ClassOf<GridLayoutGroup>();
    ClassOf<ContentSizeFitter::FitMode>();
    ClassOf<ContentSizeFitter>();
    ClassOf<AspectRatioFitter::AspectMode>();
    ClassOf<AspectRatioFitter>();
    ClassOf<CanvasScaler::ScaleMode>();
    ClassOf<CanvasScaler::ScreenMatchMode>();
    ClassOf<CanvasScaler::Unit>();
    ClassOf<CanvasScaler>();
    ClassOf<BaseRaycaster>();
    ClassOf<RaycasterManager>();
    ClassOf<BaseInputModule>();
    ClassOf<EventSystem>();
    ClassOf<EventTriggerType>();
    ClassOf<EventTriggerEntry>();
    ClassOf<EventTrigger>();
    ClassOf<PointerInputModule>();
    ClassOf<StandaloneInputModule::InputMode>();
    ClassOf<StandaloneInputModule>();
    ClassOf<TouchInputModule>();
    ClassOf<PhysicsRaycaster>();
    ClassOf<Physics2DRaycaster>();

    ClassOf<CoroutineTween::ITweenValue>();
    ClassOf<CoroutineTween::ColorTween::ColorTweenMode>();
    ClassOf<CoroutineTween::ColorTween::ColorTweenCallback>();
    ClassOf<CoroutineTween::ColorTween>();
    // A template has no record as such; only this instantiation is registered, and a runner for
    // another tween type would need its own line.
    ClassOf<CoroutineTween::TweenRunner<CoroutineTween::ColorTween>>();
    ClassOf<ColorBlock>();
    ClassOf<AnimationTriggers>();

    ClassOf<IMaterialModifier>();
    ClassOf<IVertexModifier>();
    ClassOf<IGraphicEnabledDisabled>();
    ClassOf<GraphicRegistry>();
    ClassOf<Graphic>();
    ClassOf<MaskableGraphic>();
    // Parent of Toggle, whose OnEnable and OnDisable call through to it.
    ClassOf<Selectable>();
    ClassOf<Button>();
    ClassOf<Image::Type>();
    ClassOf<Image::FillMethod>();
    ClassOf<Image::OriginHorizontal>();
    ClassOf<Image::OriginVertical>();
    ClassOf<Image::Origin90>();
    ClassOf<Image::Origin180>();
    ClassOf<Image::Origin360>();
    ClassOf<Image>();
    ClassOf<Navigation::Mode>();
    ClassOf<Navigation>();
    ClassOf<SpriteState>();
    ClassOf<Scrollbar::Direction>();
    ClassOf<Scrollbar::ScrollEvent>();
    ClassOf<Scrollbar>();
    ClassOf<ScrollRect::MovementType>();
    ClassOf<ScrollRect::ScrollRectEvent>();
    ClassOf<ScrollRect>();
    ClassOf<Slider::Direction>();
    ClassOf<Slider::SliderEvent>();
    ClassOf<Slider>();
    // Served by the free RegisterManagedClass overload in Toggle.cpp, while the event and the two
    // classes that follow have static members for it.
    ClassOf<Toggle::ToggleTransition>();
    // Its registration asks for the bool event class as the parent and then hands the finished
    // record to the event system of the managed library.
    ClassOf<Toggle::ToggleEvent>();
    ClassOf<Toggle>();
    ClassOf<ToggleGroup>();
    ClassOf<GraphicRaycaster::BlockingObjects>();
    ClassOf<GraphicRaycaster>();
    // Relies on FontData for its typography and on the font tracker for rebuild notices, both
    // dealt with at the top of this function.
    ClassOf<Text>();
    ClassOf<InputField::ContentType>();
    ClassOf<InputField::InputType>();
    ClassOf<InputField::CharacterValidation>();
    ClassOf<InputField::LineType>();
    ClassOf<InputField::EditState>();
    ClassOf<InputField::SubmitEvent>();
    ClassOf<InputField::OnChangeEvent>();
    ClassOf<InputField::OnValidateInput>();
    ClassOf<InputField>();

    ClassOf<Misc>();
    ClassOf<StencilMaterial::MatEntry>();
    ClassOf<StencilMaterial>();
    ClassOf<IMask>();
    ClassOf<IMaskable>();
    ClassOf<Mask>();
    ClassOf<RawImage>();
    ClassOf<BaseVertexEffect>();
    ClassOf<Shadow>();
    ClassOf<Outline>();
    ClassOf<PositionAsUV1>();

    // Stays last: it sees only classes already in the image, so the former field names of a class
    // first registered after this call would not be picked up by it.
    RegisterFormerFieldNames();
}
