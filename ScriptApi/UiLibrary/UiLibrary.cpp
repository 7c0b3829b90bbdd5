#include "ScriptApi/UiLibrary/UiLibrary.h"

#include "Platform/ManagedRuntime/ClassRegistration.h"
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
#include "ScriptApi/UiLibrary/UI/AspectRatioFitter.h"
#include "ScriptApi/UiLibrary/UI/CanvasScaler.h"
#include "ScriptApi/UiLibrary/UI/CanvasUpdateRegistry.h"
#include "ScriptApi/UiLibrary/UI/ContentSizeFitter.h"
#include "ScriptApi/UiLibrary/UI/FontData.h"
#include "ScriptApi/UiLibrary/UI/FontUpdateTracker.h"
#include "ScriptApi/UiLibrary/UI/GridLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/HorizontalLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/HorizontalOrVerticalLayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/LayoutElement.h"
#include "ScriptApi/UiLibrary/UI/LayoutGroup.h"
#include "ScriptApi/UiLibrary/UI/LayoutInterfaces.h"
#include "ScriptApi/UiLibrary/UI/LayoutRebuilder.h"
#include "ScriptApi/UiLibrary/UI/LayoutUtility.h"
#include "ScriptApi/UiLibrary/UI/VerticalLayoutGroup.h"

void RegisterUiLibraryClasses()
{
    using namespace OrvexEngine::UI;
    using namespace OrvexEngine::EventSystems;
    using Managed::ClassOf;
    ClassOf<FontData>();
    ClassOf<CanvasUpdate>();
    ClassOf<ICanvasElement>();
    ClassOf<CanvasUpdateRegistry>();
    FontUpdateTracker::ListenToFontRebuilds();
    ClassOf<ILayoutElement>();
    ClassOf<ILayoutController>();
    ClassOf<ILayoutGroup>();
    ClassOf<ILayoutSelfController>();
    ClassOf<ILayoutIgnorer>();
    ClassOf<LayoutUtility>();
    ClassOf<LayoutRebuilder>();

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
    ClassOf<UIBehaviour>();
    ClassOf<LayoutElement>();
    ClassOf<LayoutGroup>();
    ClassOf<HorizontalOrVerticalLayoutGroup>();
    ClassOf<HorizontalLayoutGroup>();
    ClassOf<VerticalLayoutGroup>();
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
}
