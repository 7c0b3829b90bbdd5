/*
 * Registers the game's managed types in a single pass. RegisterGameClasses first has the script
 * API and the text components register theirs, then calls Managed::ClassOf for one game type after
 * another and drops the results, since the calls are made for the registration they bring about. A
 * static flag turns repeated calls into no-ops. The list names types as template arguments, so a
 * type's declaration has to reach this point through one of the includes, directly or by way of
 * another header.
 */
#include "Game/GameClasses.h"

#include "Game/Economy/CurrencyIcons.h"
#include "Game/Economy/OpenLinks.h"
#include "Game/Economy/QuilStore.h"
#include "Game/Economy/QuilStoreManager.h"
#include "Game/Economy/SingleUseStoreItemManager.h"
#include "Game/Economy/StoreEventHandler.h"
#include "Game/Progression/AchievementManager.h"
#include "Game/Progression/Achievements.h"
#include "Game/Progression/DailyChallengeLettersDisplay.h"
#include "Game/Progression/DailyChallengeManager.h"
#include "Game/Progression/ImportPreviousSaveData.h"
#include "Game/Progression/DailyChallengeScreen.h"
#include "Game/Progression/DailyPlay.h"
#include "Game/Progression/PopupWeeklyLeaderboard.h"
#include "Game/Progression/WeeklyTournament.h"
#include "Game/Social/AvatarDisplay.h"
#include "Game/Social/LeaderboardDisplay.h"
#include "Game/Progression/Mission.h"
#include "Game/Progression/MissionForXML.h"
#include "Game/Progression/MissionManager.h"
#include "Game/Progression/MissionEndGameChecks.h"
#include "Game/Progression/MissionScreen.h"
#include "Game/Progression/SaveData.h"
#include "Game/Progression/SaveDataAchievements.h"
#include "Game/Progression/SaveDataComponent.h"
#include "Game/Progression/SaveDataComponentPlayer.h"
#include "Game/Progression/SaveDataComponentStats.h"
#include "Game/Progression/SaveDataManager.h"
#include "Game/Progression/SaveDataMissions.h"
#include "Game/Progression/SaveDataPlayer.h"
#include "Game/Progression/SaveDataStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/BootLog.h"
#include "Game/Run/BootSceneHelpers.h"
#include "Game/Run/CharacterAnimationEvents.h"
#include "Game/Run/Boost.h"
#include "Game/Run/GadgetData.h"
#include "Game/Run/CharacterController.h"
#include "Game/Run/CharacterChangeController.h"
#include "Game/Run/CharacterShadows.h"
#include "Game/Run/DailyPlayLetters.h"
#include "Game/Run/CharacterPerkManager.h"
#include "Game/Run/Drone.h"
#include "Game/Run/EasyMenu.h"
#include "Game/Run/GameInit.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/IngameSound.h"
#include "Game/Run/Gems.h"
#include "Game/Run/Magnet.h"
#include "Game/Run/MysteryBoxPickup.h"
#include "Game/Run/Obstacle.h"
#include "Game/Run/Runner.h"
#include "Game/Run/RunnerCollisions.h"
#include "Game/Run/InputManager.h"
#include "Game/Run/TapToPlay.h"
#include "Game/Run/LoadingScreen.h"
#include "Game/Run/Runner.h"
#include "Game/Run/CratePoints.h"
#include "Game/Run/ShootingDestructible.h"
#include "Game/Run/ShootingManager.h"
#include "Game/Run/RunSceneHelpers.h"
#include "Game/Run/StartCounter.h"
#include "Game/Run/StateLog.h"
#include "Game/Run/TutorialManager.h"
#include "Game/Run/Tweakables.h"
#include "Game/Run/Weapon.h"
#include "Game/Services/AdFrameworkInterface.h"
#include "Game/Services/AdFrameworkManager.h"
#include "Game/Services/AnalyticsInterface.h"
#include "Game/Services/AnalyticsManager.h"
#include "Game/Services/LocalNotificationManager.h"
#include "Game/Services/QuilApp.h"
#include "Game/Services/RateMeManager.h"
#include "Game/Services/RemoteDataManager.h"
#include "Game/UI/InGameMultiplierDisplay.h"
#include "Game/UI/PopupBackground.h"
#include "Game/UI/PopupBase.h"
#include "Game/UI/PopupManager.h"
#include "Game/UI/MysteryBoxInfoBox.h"
#include "Game/UI/NewItemNotificationManager.h"
#include "Game/UI/HUBActions.h"
#include "Game/UI/PopupUnlockedMessage.h"
#include "Game/UI/PopupWait.h"
#include "Game/UI/ResultsCounters.h"
#include "Game/UI/RunScreenHelpers.h"
#include "Game/UI/UICameraManager.h"
#include "Game/UI/UIHelpers.h"
#include "Game/UI/Button.h"
#include "Game/UI/ScrollBoxSnap.h"
#include "Game/UI/UITabs.h"
#include "Game/UI/UITextAndEffects.h"
#include "Game/World/Bezier.h"
#include "Game/World/Blur.h"
#include "Game/World/PostEffectsBase.h"
#include "Game/World/AudioManager.h"
#include "Game/World/CameraBlurControl.h"
#include "Game/World/CameraFollow.h"
#include "Game/World/CameraManager.h"
#include "Game/World/CameraShake.h"
#include "Game/World/CurvedWorldGlobalController.h"
#include "Game/World/CurvedWorldHelpers.h"
#include "Game/World/AsyncAssetsManager.h"
#include "Game/World/CleanAssetLoader.h"
#include "Game/World/CurvedWorldManager.h"
#include "Game/World/LightAdjustment.h"
#include "Game/World/LightmapManager.h"
#include "Game/World/LightSwitch.h"
#include "Game/World/PoolManager.h"
#include "Game/World/Section.h"
#include "Game/World/SectionAnimation.h"
#include "Game/World/SectionEffect.h"
#include "Game/World/SectionsManager.h"
#include "Game/World/ShaderTimeMod.h"
#include "Game/World/SmallSceneScripts.h"
#include "Game/World/WorldEnums.h"
#include "Game/World/SectionSetManager.h"
#include "Game/World/SectionSets.h"
#include "Game/Social/AvatarDisplay.h"
#include "Game/Social/FacebookManager.h"
#include "Game/Social/FBLoginRewards.h"
#include "Game/Social/FBSharing.h"
#include "Game/Social/FacebookUtil.h"
#include "Game/Social/GameCenterManager.h"
#include "Game/Social/InGameHighscore.h"
#include "Game/Social/InRunHighscoreExtras.h"
#include "Game/Social/LoginStatusDisplay.h"
#include "Game/Social/QVDatabaseController.h"
#include "Game/Social/ScoreChaseAvatar.h"
#include "Game/Social/ShareAction.h"
#include "Game/Social/SimplerAES.h"
#include "Game/Social/SocialButtons.h"
#include "Game/Social/SocialPlayerManager.h"
#include "Game/StoreFront/CharacterManager.h"
#include "Game/StoreFront/CharacterSelectAnimationController.h"
#include "Game/StoreFront/CharacterSelectGunManager.h"
#include "Game/StoreFront/CharacterStoreItem.h"
#include "Game/StoreFront/CharacterSuggestionItem.h"
#include "Game/StoreFront/CharacterStoreItemManager.h"
#include "Game/StoreFront/ContinueButtonChoice.h"
#include "Game/StoreFront/CurrencyBalance.h"
#include "Game/StoreFront/EnableAllUIInput.h"
#include "Game/StoreFront/LoginRewardCharacterUnlocked.h"
#include "Game/StoreFront/MenuCharacter.h"
#include "Game/StoreFront/MysteryBox3DObject.h"
#include "Game/StoreFront/MessagePopups.h"
#include "Game/StoreFront/MysteryBoxManager.h"
#include "Game/StoreFront/PopupMysteryBox.h"
#include "Game/StoreFront/PopupMysteryBriefcase.h"
#include "Game/StoreFront/PopupSuggestedPurchaseArea.h"
#include "Game/StoreFront/PopupSuggestedPurchaseCharacter.h"
#include "Game/StoreFront/PopupSuggestedPurchaseDoubleAgent.h"
#include "Game/StoreFront/PopupSuggestedPurchaseMission.h"
#include "Game/StoreFront/StorePageHelpers.h"
#include "Game/StoreFront/PopupNotEnoughGems.h"
#include "Game/StoreFront/Results3DCharacterControl.h"
#include "Game/StoreFront/ScrollContentsCreator.h"
#include "Game/StoreFront/SingleUseStoreItems.h"
#include "Game/StoreFront/StoreCategory.h"
#include "Game/StoreFront/StoreCategorySequentialUpgrades.h"
#include "Game/StoreFront/StoreItemContinue.h"
#include "Game/StoreFront/StoreItemUpgrade.h"
#include "Game/StoreFront/StoreItem.h"
#include "Game/StoreFront/StartingAreaItem.h"
#include "Game/StoreFront/WallpaperItem.h"
#include "Game/StoreFront/PopupSuggestedPurchaseUpgrade.h"
#include "Game/StoreFront/SuggestedPurchaseManager.h"
#include "Game/StoreFront/SuggestedPurchaseOptions.h"
#include "Game/StoreFront/UnlockedItemManager.h"
#include "Game/StoreFront/Upgrade3DObject.h"
#include "Game/StoreFront/UpgradeLevelProgress.h"
#include "Game/UI/NotificationManager.h"
#include "Game/UI/UIManager.h"
#include "Game/UI/UIPage.h"
#include "Game/UI/UIPageGroup.h"
#include "Game/VirtualGoods/CoreEvents.h"
#include "Game/VirtualGoods/CoreSettings.h"
#include "Game/VirtualGoods/KestroLevelUp.h"
#include "Game/VirtualGoods/KestroProfile.h"
#include "Game/VirtualGoods/KestroStore.h"
#include "Game/VirtualGoods/KestroSync.h"
#include "Game/VirtualGoods/KestroUtils.h"
#include "Game/VirtualGoods/KeyValueStorage.h"
#include "Game/VirtualGoods/StoreExceptions.h"
#include "Game/VirtualGoods/StoreEventPusher.h"
#include "Game/VirtualGoods/StoreEvents.h"
#include "Game/VirtualGoods/StoreInfo.h"
#include "Game/VirtualGoods/StoreInventory.h"
#include "Game/VirtualGoods/VirtualCategory.h"
#include "Game/VirtualGoods/VirtualCurrencyStorage.h"
#include "Game/VirtualGoods/VirtualGoods.h"
#include "Game/VirtualGoods/VirtualGoodsStorage.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/TextComponents/TextComponents.h"
#include "ScriptApi/ScriptApiClasses.h"

// To add a type, include its header and put a ClassOf line in the group it belongs to. The
// function stands outside every namespace, so a type that lives in one is written with its full
// qualification, as in KestroKit::Highway::StateDocument. As the types are template arguments, a
// misspelt or removed one stops the build and cannot silently drop out of the list at run time.
void RegisterGameClasses()
{
    // Main thread only, like every class registration.
    static bool s_Registered = false;
    // A plain bool without a lock, which is why the calls have to stay on one thread: two threads
    // arriving together could both find it false and run the list twice.
    if (s_Registered)
        return;
    // Set before the work and not after it, so a call that comes back here while the list is
    // running returns at once and does not start over. The flag therefore means that registration
    // has begun, not that it is complete.
    s_Registered = true;

    // The script API comes first because the layers after it build on it: the text components
    // next, then the game's own types. Keep the game's types below both calls.
    RegisterScriptApiClasses();
    // The UI's scripts build on the UI library and the text-components kit.
    RegisterTextComponentsClasses();
    // ClassOf returns the type's class, which other code uses to create objects; the store event
    // tests, for example, pass it to DelegateNew and ListNew. Here the return value is of no
    // interest.
    Managed::ClassOf<cBootLog>();
    Managed::ClassOf<cStateLog>();
    Managed::ClassOf<cGameManager>();
    Managed::ClassOf<cBoostsManager>();
    Managed::ClassOf<cTweakables>();
    Managed::ClassOf<cGameInit>();
    Managed::ClassOf<cCharacterController>();
    // The gadgets and the perks.
    Managed::ClassOf<eMagnet>();
    Managed::ClassOf<eJetpack>();
    Managed::ClassOf<eSloMo>();
    Managed::ClassOf<eCloak>();
    Managed::ClassOf<eMultiplier>();
    Managed::ClassOf<cMagnet>();
    Managed::ClassOf<cMagnetCollision>();
    Managed::ClassOf<ePerkType>();
    // The header of this one is in the UI folder although it is listed with the gadgets: the
    // groups follow what a type is used with, not where it is declared.
    Managed::ClassOf<cInGameMultiplierDisplay>();
    // The results page's counters and its score and currency steps.
    Managed::ClassOf<eScoreType>();
    Managed::ClassOf<cDisplayRunScore>();
    Managed::ClassOf<cResultsUpdateScore>();
    Managed::ClassOf<cResultsUpdateCurrency>();
    // The store's new-item badges and the hub's page actions.
    Managed::ClassOf<cNewItemNotificationManager>();
    Managed::ClassOf<cHUBActions>();
    // The run screens' helpers.
    Managed::ClassOf<cCountdownTimer>();
    Managed::ClassOf<cContinueSkip>();
    Managed::ClassOf<cPauseGame>();
    Managed::ClassOf<cClosePageTimer>();
    Managed::ClassOf<cLoadingSprite>();
    // The run: the runner, its animation and input, gadgets, boosts, the drone, shooting, the HUD.
    Managed::ClassOf<cAnimationController>();
    // A type nested in a class gets a line of its own, so registration does not depend on the
    // outer class taking care of it. Naming it needs the full definition of cAnimationController;
    // a forward declaration would not do.
    Managed::ClassOf<cAnimationController::eType>();
    Managed::ClassOf<eAnimationVariant>();
    Managed::ClassOf<cCharacterAnimInstanceVariation>();
    Managed::ClassOf<cCharacterAnimInstance>();
    Managed::ClassOf<cCharacterAnimationEvents>();
    Managed::ClassOf<Extensions>();
    Managed::ClassOf<cInputManager>();
    Managed::ClassOf<cRunner>();
    Managed::ClassOf<cBoost>();
    Managed::ClassOf<cGadgetScaler>();
    Managed::ClassOf<cShaderSettings>();
    Managed::ClassOf<cActivateEffect>();
    Managed::ClassOf<cDrone>();
    Managed::ClassOf<cDroneAnimator>();
    Managed::ClassOf<cCharacterPerkManager>();
    Managed::ClassOf<cShootingManager>();
    Managed::ClassOf<cShootingDestructible>();
    Managed::ClassOf<cCratePoints>();
    Managed::ClassOf<cEasyMenu>();
    Managed::ClassOf<cIngameButton>();
    Managed::ClassOf<cIngameProgressBar>();
    Managed::ClassOf<cHUDFPS>();
    Managed::ClassOf<cStartCounter>();
    Managed::ClassOf<cStartCounterImageScale>();
    Managed::ClassOf<e321GO>();
    // Another nested type with its own line, following its outer class two lines further up.
    Managed::ClassOf<cStartCounterImageScale::eImage>();
    Managed::ClassOf<cTutorialManager>();
    Managed::ClassOf<EnableCameraDepthInForward>();
    Managed::ClassOf<cParticleSystemIgnoreTimeScale>();
    Managed::ClassOf<cLoadingScreen>();
    // The boot scene's helpers.
    Managed::ClassOf<cKeepAlive>();
    Managed::ClassOf<cDisableMainCamera>();
    Managed::ClassOf<cOpenPopup>();
    Managed::ClassOf<cDebugSetsDisplay>();
    Managed::ClassOf<cMeshesLoadingIndicator>();
    Managed::ClassOf<cTapToPlay>();
    // The character select page and the runner's shadows.
    Managed::ClassOf<cCharacterChangeController>();
    // Nested in the class registered just before it and listed separately for the same reason as
    // the animation controller's eType.
    Managed::ClassOf<cCharacterChangeController::eDirection>();
    Managed::ClassOf<cCharacter2DShadow>();
    Managed::ClassOf<cCharacterShadowFollow>();
    // The runner's colliders and what they touch.
    Managed::ClassOf<eEvent>();
    Managed::ClassOf<cObstacle>();
    Managed::ClassOf<cRunnerCollisions>();
    Managed::ClassOf<cRunnerBodyPartCollision>();
    Managed::ClassOf<cRunnerCollisionsEffects>();
    Managed::ClassOf<cGems>();
    Managed::ClassOf<cDailyPlayLetters>();
    Managed::ClassOf<cMysteryBoxPickup>();
    Managed::ClassOf<cWeapon>();
    Managed::ClassOf<cSectionAnimation>();
    Managed::ClassOf<cDailyChallengeManager>();
    // The page framework.
    Managed::ClassOf<cUIPage>();
    Managed::ClassOf<cUIPageGroup>();
    Managed::ClassOf<cUIPageGroup_MultiClose>();
    Managed::ClassOf<cUIManager>();
    Managed::ClassOf<cSocialPlayer>();
    // The store event handler sets this manager's m_DatabaseUploadRequested when an event changes
    // what the player owns, such as a purchase or an equipped good. If there is no instance, the
    // handler leaves out that step and still completes the purchase.
    Managed::ClassOf<cSocialPlayerManager>();
    // Its instance decides whether the handler asks for an upload at all: with a social player
    // manager but no database controller, a purchase leaves the request flag unset.
    Managed::ClassOf<cQVDatabaseController>();
    // From here some of the social types carry the QVSocial qualification and others do not. It
    // follows the namespace each is declared in, so it cannot be left off for uniformity.
    Managed::ClassOf<QVSocial::cDatabaseUpload>();
    Managed::ClassOf<QVSocial::cFBLoginReward>();
    Managed::ClassOf<QVSocial::cFBLoginRewards>();
    Managed::ClassOf<LoadPictureCallback>();
    // Two namespaces deep, QVSocial and then QVFacebook, as is the next one, whereas
    // cFacebookManager after them needs no qualification.
    Managed::ClassOf<QVSocial::QVFacebook::cFacebookUtil>();
    Managed::ClassOf<QVSocial::QVFacebook::cFBImages>();
    // Gets the profile events by way of the store event handler, which passes on the initialised
    // event and the login and logout results whose provider is Facebook, and drops those of other
    // providers.
    Managed::ClassOf<cFacebookManager>();
    Managed::ClassOf<cShareAction>();
    // The in-run chase and its row, the panel's neighbours.
    Managed::ClassOf<cScoreChaseAvatar>();
    Managed::ClassOf<cProjectorHighscore>();
    Managed::ClassOf<cMaterialTimeProperty>();
    Managed::ClassOf<cChallengeAction>();
    Managed::ClassOf<QVSocial::eLinkType>();
    Managed::ClassOf<QVSocial::cFBStory>();
    Managed::ClassOf<QVSocial::cFBSharing>();
    Managed::ClassOf<QVSocial::cFBLoginStatusDisplay>();
    Managed::ClassOf<QVSocial::cGCLoginStatusDisplay>();
    Managed::ClassOf<QVSocial::cGameCenterLoginStatusDisplay>();
    Managed::ClassOf<cFacebookLogInOut>();
    Managed::ClassOf<cFriendsButtonPressed>();
    Managed::ClassOf<cOpenGameCenter>();
    Managed::ClassOf<QVSocial::cGoogleServicesManager>();
    Managed::ClassOf<cGameCenterWrapper>();
    Managed::ClassOf<eLeaderboardStatus>();
    Managed::ClassOf<eLeaderboardTimeScope>();
    Managed::ClassOf<eLeaderboardPlayerScope>();
    Managed::ClassOf<cGameCenterLeaderboard>();
    Managed::ClassOf<cGameCenterManager>();
    Managed::ClassOf<cCharacterManager>();
    Managed::ClassOf<cRemoteData>();
    Managed::ClassOf<cRemoteDataManager>();
    Managed::ClassOf<cAnalyticsManager>();
    Managed::ClassOf<AnalyticsInterface>();
    // The answer to a native alert comes back as a message that names the object "QuilApp" and the
    // method "onNativeAlertCallback". Both names are therefore shared with the native side, and
    // renaming either one here alone would leave the answer without a receiver.
    Managed::ClassOf<QuilApp>();
    Managed::ClassOf<cShowP4Version>();
    Managed::ClassOf<AdFrameworkInterface>();
    Managed::ClassOf<AdFrameworkManager>();
    // The post-run prompts.
    Managed::ClassOf<cRateMeRules>();
    Managed::ClassOf<cRateMeRules_Brisko>();
    Managed::ClassOf<cRateMeManager>();
    Managed::ClassOf<cRateMeButtonResponder>();
    Managed::ClassOf<cLocalNotificationManagerRules>();
    Managed::ClassOf<cLocalNotificationManagerRules_Brisko>();
    Managed::ClassOf<cLocalNotificationManager>();
    Managed::ClassOf<cLocalNotificationButtonResponder>();
    Managed::ClassOf<cScheduleRules>();
    Managed::ClassOf<cLocalNotificationSchedule>();
    Managed::ClassOf<cLocalNotificationContents>();
    Managed::ClassOf<cNotificationRule>();
    Managed::ClassOf<cLocalNotification>();
    Managed::ClassOf<cSaveData>();
    Managed::ClassOf<cSaveDataPlayer>();
    // Holds the integer statistics, read by statistic and period. A purchase of 120 gems adds 120
    // to the gems spent in the all-time, the current-game and the mission period alike.
    Managed::ClassOf<cSaveDataStats>();
    Managed::ClassOf<cSaveDataComponent>();
    Managed::ClassOf<cSaveDataComponent_Player>();
    // The component through which the statistics are reached: its GetSaveData() gives the
    // cSaveDataStats record. The two are separate types and each needs its line.
    Managed::ClassOf<cSaveDataComponent_Stats>();
    Managed::ClassOf<cSaveDataManager>();
    Managed::ClassOf<cSaveGame_Trigger>();
    Managed::ClassOf<cImportPreviousSaveData>();
    Managed::ClassOf<cDownloadPreviousSaveData>();
    // The achievements and the daily challenge's least letters display.
    Managed::ClassOf<cAchievements>();
    Managed::ClassOf<cSaveDataAchievements>();
    Managed::ClassOf<cAchievementManager>();
    Managed::ClassOf<cDailyChallengeLettersDisplay>();
    // The missions.
    Managed::ClassOf<cMissionSaveData>();
    Managed::ClassOf<cSaveDataMissions>();
    // Keeps its own count, apart from the statistics. After a purchase at 25 microfilms, a mission
    // on that spending event stands at 25 and one on gems still at 0.
    Managed::ClassOf<cMission>();
    Managed::ClassOf<cMissionTypes>();
    Managed::ClassOf<MissionItemForXML>();
    Managed::ClassOf<MissionManagerForXML>();
    // Hands out the active missions by slot. The store's reporter has the missions checked as part
    // of counting a purchase, so both have to agree on the amount.
    Managed::ClassOf<cMissionManager>();
    // The end-of-run checks and the mission screens.
    Managed::ClassOf<cMissionEndGameChecks>();
    Managed::ClassOf<cMissionItem>();
    Managed::ClassOf<cMissionScreen>();
    Managed::ClassOf<cMissionTopBar>();
    Managed::ClassOf<cMissionSuggestedItem>();
    Managed::ClassOf<cPopupSuggestedPurchase_Mission>();
    // The daily challenge's screen, the weekly tournament and daily play.
    Managed::ClassOf<cDailyChallengeItem>();
    Managed::ClassOf<cDailyChallengeScreen>();
    Managed::ClassOf<cDailyChallengeScreenInit>();
    Managed::ClassOf<cLeaderboardModes>();
    Managed::ClassOf<cSocialPlayerData>();
    Managed::ClassOf<cSocialPlayerScores>();
    Managed::ClassOf<SortByLeaderboardScoreHelper>();
    Managed::ClassOf<SortByAllTimeHighscoreHelper>();
    Managed::ClassOf<sPreviousResults>();
    Managed::ClassOf<sPreviousResultScores>();
    // Written with Quillon:: in the middle of a group of unqualified names, because that is the
    // C++ namespace it is declared in.
    Managed::ClassOf<Quillon::SimplerAES>();
    Managed::ClassOf<cAvatarDisplay>();
    Managed::ClassOf<cLeaderboardDisplay>();
    Managed::ClassOf<cLeaderboardDisplay_GlobalNative>();
    Managed::ClassOf<cWeeklyTournamentRewards>();
    Managed::ClassOf<cWeeklyTournamentManager>();
    Managed::ClassOf<cShowWeeklyTournaments>();
    Managed::ClassOf<cWeeklyTournamentCountdown>();
    Managed::ClassOf<cPopupWeeklyLeaderboard>();
    Managed::ClassOf<cDailyPlayManager>();
    Managed::ClassOf<cDailyPlayItem>();
    Managed::ClassOf<cPopupDailyPlay>();
    // The store kit's script side (namespace Kestro.Store).
    Managed::ClassOf<KestroKit::KestroUtils>();
    // The managed namespace in the heading and the C++ one differ: what is Kestro.Store on the
    // managed side is KestroKit here. The qualification in these lines says nothing about the name
    // a class has in the runtime.
    Managed::ClassOf<KestroKit::KestroSettingsDictionary>();
    Managed::ClassOf<KestroKit::KestroEditorScript>();
    Managed::ClassOf<KestroKit::CoreSettings>();
    Managed::ClassOf<KestroKit::CoreEvents>();
    Managed::ClassOf<KestroKit::KeyValueStorageIOS>();
    Managed::ClassOf<KestroKit::VirtualItemNotFoundException>();
    Managed::ClassOf<KestroKit::InsufficientFundsException>();
    Managed::ClassOf<KestroKit::NotEnoughGoodsException>();
    Managed::ClassOf<KestroKit::IOS_ErrorCodes>();
    Managed::ClassOf<KestroKit::EquippingModel>();
    // A currency is an item of the catalogue, looked up by an id such as "currency_gems", and its
    // balance changes come as an event with the new balance and the amount added.
    Managed::ClassOf<KestroKit::VirtualCurrency>();
    // A price made of another item's id and an amount, for example 120 of "currency_gems". It
    // hangs on a purchasable item as its m_PurchaseType, from where the reporter reads what was
    // spent.
    Managed::ClassOf<KestroKit::PurchaseWithVirtualItem>();
    Managed::ClassOf<KestroKit::SingleUseVG>();
    Managed::ClassOf<KestroKit::SingleUsePackVG>();
    // The goods that can be equipped, such as "Character_Brisko". The equip and unequip events
    // carry an object of this type, and both lead to an upload request.
    Managed::ClassOf<KestroKit::EquippableVG>();
    // One level of an upgradable good, with an id of its own: "Upgrade_Magnet_001" belongs to
    // "Upgrade_Magnet". The upgrade event carries the good and the level, which lets a purchase
    // awaited under the good's id complete.
    Managed::ClassOf<KestroKit::UpgradeVG>();
    Managed::ClassOf<KestroKit::VirtualCategory>();
    Managed::ClassOf<KestroKit::IStoreAssets>();
    // The kit's platform-specific types are registered by their iOS names. Calling code may still
    // use the general name, as the tests do with StoreInfo::GetItemByItemId.
    Managed::ClassOf<KestroKit::StoreInfoIOS>();
    Managed::ClassOf<KestroKit::VirtualCurrencyStorageIOS>();
    Managed::ClassOf<KestroKit::VirtualGoodsStorageIOS>();
    Managed::ClassOf<KestroKit::StoreInventory>();
    Managed::ClassOf<KestroKit::StoreEventPusherIOS>();
    Managed::ClassOf<KestroKit::RunLaterDelegate>();
    // Carries the store's events as static delegates that the store event handler subscribes to.
    // Being static they outlive any one handler, so a subscription stays until it is removed or
    // reset.
    Managed::ClassOf<KestroKit::StoreEvents>();
    Managed::ClassOf<KestroKit::KestroStore>();
    // The store kit's level progress (namespace Kestro.LevelUp).
    Managed::ClassOf<KestroKit::LevelUp::VirtualItemScore>();
    // Runs from Start to End, and its end is one of the events after which the store event handler
    // asks for an upload.
    Managed::ClassOf<KestroKit::LevelUp::Level>();
    Managed::ClassOf<KestroKit::LevelUp::KestroLevelUp>();
    Managed::ClassOf<KestroKit::LevelUp::RererAdOrezuz>();
    // The store kit's server layer and cloud sync (Kestro.Highway) and profile (Kestro.Profile).
    Managed::ClassOf<KestroKit::Highway::MetaDataSyncErrorCode>();
    // The error codes travel as arguments of the sync's failed events, so these small value types
    // are registered along with the classes. Metadata and state failures have separate types.
    Managed::ClassOf<KestroKit::Highway::StateSyncErrorCode>();
    // Wraps the JSON of a saved state. The conflict resolver reads the balances and the play
    // counts from it, taking 0 for an entry that is missing or not a number.
    Managed::ClassOf<KestroKit::Highway::StateDocument>();
    // A delegate type: it takes the remote document, the current one and their difference, in that
    // order, and returns the document to keep. Creating a delegate needs its class, which is why
    // such types are in the list as well.
    Managed::ClassOf<KestroKit::Highway::StateConflictResolver>();
    // Raises the six sync events, started, finished and failed for the metadata and for the state.
    // The store event handler passes them on to the store manager, which tracks the two syncs
    // separately.
    Managed::ClassOf<KestroKit::Highway::ZazarovIvuvov>();
    Managed::ClassOf<KestroKit::Highway::KestroHighway>();
    // Holds the conflict resolver in use in the static CurrentStateConflictResolver. The component
    // StoreEventHandler_ConflictResolver, registered further down, replaces it or leaves the kit's
    // own in place, depending on its strategy.
    Managed::ClassOf<KestroKit::Highway::KestroSync>();
    Managed::ClassOf<KestroKit::Highway::KestroSyncRunner>();
    Managed::ClassOf<KestroKit::Profile::Provider>();
    // Carries its provider with it. The login-finished event has no separate provider argument, so
    // this is where the store event handler finds out whether the login was a Facebook one.
    Managed::ClassOf<KestroKit::Profile::UserProfile>();
    // The source of the login and logout results. Like the store's events they are static, and the
    // tests reset them between runs so that an old handler does not hear new events.
    Managed::ClassOf<KestroKit::Profile::ProfileEvents>();
    // Its login state takes part in the sync: under the strategy SYNC_ONLY_WHEN_CONNECTED_TO_FB a
    // player who is not logged in keeps the device's document, however far ahead the remote one
    // is.
    Managed::ClassOf<KestroKit::Profile::KestroProfile>();
    // The store front and the economy (namespace Quillon).
    Managed::ClassOf<eStoreType>();
    // The heading's Quillon is again the managed namespace. These types are named here without a
    // qualification, while the ones that do live in the C++ namespace Quillon are written with it
    // further down.
    Managed::ClassOf<cUpgradeLevelProgress>();
    Managed::ClassOf<cStoreCategory>();
    Managed::ClassOf<cStoreCategorySequentialUpgrades>();
    Managed::ClassOf<cUpgradeLevelProgressItem>();
    Managed::ClassOf<cUpgradeLevelSelectedItem>();
    Managed::ClassOf<eEquipableItemBehaviour>();
    Managed::ClassOf<cTemporaryTextHolder>();
    Managed::ClassOf<cStoreItem>();
    Managed::ClassOf<cDroneStoreItem>();
    Managed::ClassOf<cStoreItemUpgrade>();
    Managed::ClassOf<cStoreItemContinue>();
    Managed::ClassOf<cMysteryBoxStoreItem>();
    Managed::ClassOf<cStoreItemMultiplier>();
    Managed::ClassOf<cStoreItemAirdrop>();
    Managed::ClassOf<cDroneStoreItemInGame>();
    Managed::ClassOf<cStoreSpecialItem>();
    Managed::ClassOf<cStartingAreaUnlock>();
    Managed::ClassOf<cStartingAreaManager>();
    Managed::ClassOf<cStartingAreaItem>();
    Managed::ClassOf<cWallpaperItem>();
    Managed::ClassOf<cWallpaperPreview>();
    Managed::ClassOf<cWallpaperCloseAndUnload>();
    Managed::ClassOf<cMysteryBoxManager>();
    Managed::ClassOf<cMysteryBoxEvents>();
    Managed::ClassOf<cMysteryBox3DObject>();
    Managed::ClassOf<cPopupMysteryBox>();
    Managed::ClassOf<cPopupMysteryBriefcase>();
    Managed::ClassOf<c3DMenuCharacter>();
    Managed::ClassOf<sOutfit>();
    Managed::ClassOf<CharacterForScrollBox>();
    Managed::ClassOf<cScrollCharacter>();
    Managed::ClassOf<cScrollContentsCreator>();
    Managed::ClassOf<cCharacterStoreItemManager>();
    Managed::ClassOf<cCharacterStoreItem>();
    Managed::ClassOf<cCharacterSuggestionItem>();
    Managed::ClassOf<cPopupSuggestedPurchase_Character>();
    Managed::ClassOf<CharacterSelectAnimationController>();
    Managed::ClassOf<cCharacterSelectGunManager>();
    Managed::ClassOf<cResults3DCharacterControl>();
    Managed::ClassOf<cLoginReward_CharacterUnlocked>();
    Managed::ClassOf<cUpgrade3DObject>();
    Managed::ClassOf<sUnlockInfo>();
    Managed::ClassOf<cUnlockedItemManager>();
    Managed::ClassOf<cPopupNotEnoughGems>();
    Managed::ClassOf<cPopupQVMessage>();
    Managed::ClassOf<cPopupSimple>();
    Managed::ClassOf<cPopupRateMePrompt>();
    Managed::ClassOf<cPopupLocalNotificationPermissions>();
    Managed::ClassOf<cEnableAllUIInput>();
    // The store pages' helpers.
    Managed::ClassOf<cCurrencyBalance>();
    Managed::ClassOf<cStorePageStats>();
    Managed::ClassOf<cStoreLightChange>();
    Managed::ClassOf<cShopExit>();
    Managed::ClassOf<cSuggestedPurchaseManager>();
    Managed::ClassOf<eSuggestedPurchaseType>();
    Managed::ClassOf<eRuleType>();
    Managed::ClassOf<eRuleComparison>();
    Managed::ClassOf<cSuggestedPurchaseRules>();
    Managed::ClassOf<cSuggestedPurchaseOptions>();
    Managed::ClassOf<cPopupSuggestedPurchase_Area>();
    Managed::ClassOf<cPopupSuggestedPurchase_DoubleAgent>();
    Managed::ClassOf<cPopupSuggestedPurchase_Placeholder>();
    Managed::ClassOf<cPopupSuggestedPurchase_Upgrade>();
    Managed::ClassOf<cSetupSuggestedPopup>();
    Managed::ClassOf<cContinueButtonChoice>();
    // From here to the reporter the types are in the C++ namespace Quillon and need the prefix;
    // the group's last three lines go back to unqualified names.
    Managed::ClassOf<Quillon::QuilStore>();
    Managed::ClassOf<Quillon::cCurrencyIcons>();
    Managed::ClassOf<Quillon::sQueuedOrders>();
    // The record of the one purchase in progress. It goes from STATE_START_PURCHASE to
    // STATE_WAITING_FOR_COMPLETION and, on a matching purchase or an error, calls its success or
    // failure callback and returns to STATE_NONE.
    Managed::ClassOf<Quillon::sPurchaseItem>();
    Managed::ClassOf<Quillon::sQueuedLevelUpActions>();
    Managed::ClassOf<Quillon::sStandingOrders>();
    // Owns the purchase record and the wait for the two syncs, kept as bits in m_KestroSyncState:
    // with both running, a finished metadata sync leaves STATE_SYNC set.
    Managed::ClassOf<Quillon::cQuilStoreManager>();
    // Links the kit's static events with the game: purchases and errors go to the purchase record,
    // sync events to the store manager, profile results to the Facebook manager. Each of those
    // steps copes with its singleton being absent, so one that is missing does not hold up the
    // rest.
    Managed::ClassOf<Quillon::StoreEventHandler>();
    // A component that installs a resolver according to its strategy. The Facebook strategy
    // compares plays, then microfilms, then gems, and on a full tie keeps the device's document: 4
    // plays, 3 microfilms and 120 gems on both sides leave the device's in place.
    Managed::ClassOf<Quillon::StoreEventHandler_ConflictResolver>();
    // Listens to the purchase event on its own, independently of StoreEventHandler, and begins
    // doing so in Start. It counts prices in "currency_gems" and "currency_microfilms"; any other
    // price item leaves the statistics as they are.
    Managed::ClassOf<Quillon::StoreEventHandler_Reporter>();
    Managed::ClassOf<cSingleUseStoreItemManager>();
    Managed::ClassOf<cOpenTwitterLink>();
    Managed::ClassOf<cOpenURL>();
    // The world's blur effect and its control.
    Managed::ClassOf<Blur>();
    Managed::ClassOf<cCameraBlurControl>();
    Managed::ClassOf<PostEffectsBase>();
    Managed::ClassOf<cPopupBlur>();
    // Curves and splines for scene objects.
    Managed::ClassOf<BezierControlPointMode>();
    Managed::ClassOf<SplineWalkerMode>();
    Managed::ClassOf<Bezier>();
    Managed::ClassOf<BezierCurve>();
    Managed::ClassOf<BezierSpline>();
    Managed::ClassOf<SplineWalker>();
    Managed::ClassOf<SplineDecorator>();
    Managed::ClassOf<Line>();
    // The small scene scripts.
    Managed::ClassOf<cDelayedAutoDisable>();
    Managed::ClassOf<cDisableObjectForLowEndDevices>();
    Managed::ClassOf<cLegacyAnimationHelper>();
    Managed::ClassOf<Screenshot>();
    Managed::ClassOf<ThrowMeAnException>();
    // The set list: its tables, their reader and the sets' authoring component.
    Managed::ClassOf<eSetObjectType>();
    Managed::ClassOf<eCollectionType>();
    Managed::ClassOf<cSetItem>();
    Managed::ClassOf<cSectionSet>();
    Managed::ClassOf<cSectionAfterTurn>();
    Managed::ClassOf<cSectionNumber>();
    Managed::ClassOf<cSectionSets>();
    Managed::ClassOf<cCollectionSetTypeWeighting>();
    Managed::ClassOf<cSectionSetManager>();
    Managed::ClassOf<cSectionSetHelperList>();
    Managed::ClassOf<cSectionSetHelper>();
    Managed::ClassOf<cAudioManager>();
    Managed::ClassOf<cIngameSound>();
    // The animated materials' clocks.
    Managed::ClassOf<cShaderTimeMod>();
    Managed::ClassOf<cTimePerMaterialValue>();
    Managed::ClassOf<base_rotate_shiny>();
    // The world's enums and scripts the run calls.
    Managed::ClassOf<eEnvironment>();
    // The enums of this group go through the same ClassOf call as the scripts after them; there is
    // no separate way of registering an enum.
    Managed::ClassOf<eSectionType>();
    Managed::ClassOf<eLaneBlocked>();
    Managed::ClassOf<eCamera>();
    Managed::ClassOf<eCameraShake>();
    Managed::ClassOf<eMusic>();
    Managed::ClassOf<cSection>();
    Managed::ClassOf<cPoolManager>();
    Managed::ClassOf<cSectionsManager>();
    Managed::ClassOf<cCameraManager>();
    Managed::ClassOf<cCameraFollow>();
    Managed::ClassOf<cCameraShake>();
    // The curved world's shader globals and helpers.
    Managed::ClassOf<CurvedWorld_Globals>();
    Managed::ClassOf<CurvedWorld_GlobalController>();
    Managed::ClassOf<CurvedWorld_CameraUpdater>();
    Managed::ClassOf<CurvedWorld_MeshBoundsCorrector>();
    Managed::ClassOf<cLightmapManager>();
    Managed::ClassOf<cLightSwitch>();
    Managed::ClassOf<cLightMapUpdater>();
    // The track's sections, their records and the pools they take from.
    Managed::ClassOf<eSectionDirection>();
    Managed::ClassOf<eTransitionToBase>();
    Managed::ClassOf<eTransitionFromBase>();
    Managed::ClassOf<eBaseBridgeType>();
    Managed::ClassOf<eBoosts>();
    Managed::ClassOf<cSectionDescription>();
    Managed::ClassOf<cForceSectionPlacement>();
    Managed::ClassOf<cNewMeshLoader>();
    Managed::ClassOf<cSectionEffect>();
    Managed::ClassOf<cObjectPooler>();
    Managed::ClassOf<cGenericPickup>();
    // The world's scripts the track calls.
    Managed::ClassOf<cAsyncAssetsManager>();
    Managed::ClassOf<cFogForScene>();
    Managed::ClassOf<cCurvedWorldManager>();
    Managed::ClassOf<cLightForScene>();
    Managed::ClassOf<cLightAdjustment>();
    Managed::ClassOf<cInGameHighscore>();
    // The world's resource loading and freeing.
    Managed::ClassOf<cCleanAssetLoader>();
    Managed::ClassOf<cUnloadResources>();
    // The UI's cameras and small helpers.
    Managed::ClassOf<cUICameraManager>();
    Managed::ClassOf<c3DUICameraSetup>();
    Managed::ClassOf<cUICameraLayerHelper>();
    Managed::ClassOf<cUIOpenPage>();
    Managed::ClassOf<cUIImageFromResources>();
    Managed::ClassOf<cTextMeshProForceFontStyle>();
    Managed::ClassOf<cPlatformDependentEnable>();
    Managed::ClassOf<cPlatformDependentSprite>();
    // The popups: base, manager, background and the popup camera's layer helper.
    Managed::ClassOf<cPopupBase>();
    Managed::ClassOf<cPopupManager>();
    Managed::ClassOf<cPopupBackground>();
    Managed::ClassOf<cPopupCameraLayerHelper>();
    // The common popups.
    Managed::ClassOf<cPopupWait>();
    Managed::ClassOf<cPopupSync>();
    Managed::ClassOf<cPopupUnlockedMessage>();
    Managed::ClassOf<cMysteryBoxInfoBox>();
    // The toasts.
    Managed::ClassOf<cNotificationBanner>();
    Managed::ClassOf<cMissionNotification>();
    Managed::ClassOf<cMissionSetCompleteNotification>();
    Managed::ClassOf<cAchievementNotification>();
    Managed::ClassOf<cMoneyRewardNotification>();
    Managed::ClassOf<cFacebookWelcomeNotification>();
    Managed::ClassOf<cDailyChallengeNotification>();
    Managed::ClassOf<cNotificationManager>();
    // The menus' controls: tabs, slide toggles and the settings' switches, the button script,
    // snapping lists, and the text, fade and gradient helpers.
    Managed::ClassOf<cUITab>();
    Managed::ClassOf<cUITabManager>();
    Managed::ClassOf<cUISlideToggle>();
    Managed::ClassOf<cUISettingsSwitch>();
    Managed::ClassOf<cButton>();
    Managed::ClassOf<cScrollBoxSnap>();
    Managed::ClassOf<cScrollBoxApplySettings>();
    Managed::ClassOf<cTextValue>();
    Managed::ClassOf<cUITextMeshProCenter>();
    Managed::ClassOf<cUITransition>();
    Managed::ClassOf<cGradient>();
    Managed::ClassOf<cCanvasGroupSetup>();
    // The end of the list is not marked in any way, as the flag was already set at the top. A type
    // added after this line is registered in the same single pass.
    Managed::ClassOf<cGadgetLockIcon>();
}
