/*
 * Defines the engine's messages as global objects, each built from a name, two numbers and in some
 * cases a further name, and gathers their addresses in one table that GetEngineMessages returns.
 * Code can refer to a message by its variable or walk the table to reach them all. The definitions
 * and the table list the messages in the same order, and the two have to be kept in step by hand.
 */
#include "Runtime/ObjectModel/EngineMessages.h"

// Defined in one translation unit so that they are constructed, and listed, in this order.
MessageIdentifier kOnTriggerEnter("OnTriggerEnter", 1, 56);
MessageIdentifier kOnTriggerExit("OnTriggerExit", 1, 56);
MessageIdentifier kOnTriggerStay("OnTriggerStay", 1, 56);
MessageIdentifier kOnCollisionEnter("OnCollisionEnter", 1, 100004);
MessageIdentifier kOnCollisionExit("OnCollisionExit", 1, 100004);
MessageIdentifier kOnCollisionStay("OnCollisionStay", 1, 100004);
MessageIdentifier kOnCollisionEnter2D("OnCollisionEnter2D", 1, 100007);
MessageIdentifier kOnCollisionExit2D("OnCollisionExit2D", 1, 100007);
MessageIdentifier kOnCollisionStay2D("OnCollisionStay2D", 1, 100007);
MessageIdentifier kOnTriggerEnter2D("OnTriggerEnter2D", 1, 53);
MessageIdentifier kOnTriggerExit2D("OnTriggerExit2D", 1, 53);
MessageIdentifier kOnTriggerStay2D("OnTriggerStay2D", 1, 53);
MessageIdentifier kOnJointBreak("OnJointBreak", 1, 100002);
// From here on the variable often drops the "On" that its string carries, unlike kOnTriggerEnter
// above. The constructor receives only the string, so renaming the variable doesn't change the
// message name, and searching for one spelling may miss the other.
MessageIdentifier kTransformChanged("OnTransformChanged", 0, 100000);
MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", 1, 0);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", 1, 0);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", 1, 0);
MessageIdentifier kOnParticleCollision("OnParticleCollision", 1, 1);
MessageIdentifier kDidModifyMeshValidity("OnDidModifyMeshValidity", 0, 0);
// Here the two names differ by more than a prefix: the variable says DidDeleteMesh, the string
// OnDidModifyMeshDelete. Anything that works by name has to use the string.
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", 0, 43);
MessageIdentifier kDidModifyMeshBounds("OnDidModifyMeshBounds", 0, 0);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", 0, 0);
MessageIdentifier kLayersChanged("OnLayersChanged", 0, 0);
MessageIdentifier kDestroyedComponent("OnDestroyedComponent", 2, 0);
MessageIdentifier kDidAddComponent("OnDidAddComponent", 0, 2);
MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", 0, 2);
MessageIdentifier kBecameVisible("OnBecameVisible", 1, 0);
MessageIdentifier kBecameInvisible("OnBecameInvisible", 1, 0);
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", 5, 0);
MessageIdentifier kPreCull("OnPreCull", 5, 0);
MessageIdentifier kPostRender("OnPostRender", 5, 0);
MessageIdentifier kPreRender("OnPreRender", 5, 0);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", 1, 100003);
MessageIdentifier kAnimatorMove("OnAnimatorMove", 5, 0);
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, 100006);
MessageIdentifier kAnimatorIK("OnAnimatorIK", 5, 100000);
// The string has no "On" prefix, so code must not assume that message names begin with it.
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, 0);
// The fourth argument is a further name, given as text. In this list it appears only together with
// 100000 as the third argument, but the reverse doesn't hold: kLevelWasLoaded, kAnimatorIK and
// kOnMovieEvent pass 100000 without it.
MessageIdentifier kServerInitialized("OnServerInitialized", 1, 100000, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", 1, 100000, "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", 1, 0);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", 1, 100000, "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", 1, 100000, "NetworkDisconnection");
MessageIdentifier kFailedToConnect("OnFailedToConnect", 1, 100000, "NetworkConnectionError");
MessageIdentifier kFailedToConnectToMasterServer("OnFailedToConnectToMasterServer", 1, 100000, "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", 1, 100000, "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", 1, 100000, "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", 1, 100000);
MessageIdentifier kApplicationPause("OnApplicationPause", 1, 100001);
MessageIdentifier kApplicationFocus("OnApplicationFocus", 1, 100001);
MessageIdentifier kApplicationQuit("OnApplicationQuit", 1, 0);
MessageIdentifier kTerrainChanged("OnTerrainChanged", 1, 100000, "TerrainChangedFlags");
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", 0, 0);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", 0, 0);
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", 4, 100005);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", 0, 0);
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", 1, 0);
MessageIdentifier kDidModifyAudioMixer("OnDidModifyAudioMixer", 0, 0);
MessageIdentifier kOnChangeAudioMixerFloat("OnChangeAudioMixerFloat", 0, 100008);
MessageIdentifier kOnChangeAudioMixerMute("OnChangeAudioMixerMute", 0, 100009);
MessageIdentifier kOnChangeAudioMixerSolo("OnChangeAudioMixerSolo", 0, 100009);
MessageIdentifier kOnChangeAudioMixerBypassGroupEffects("OnChangeAudioMixerBypassGroupEffects", 0, 100009);
MessageIdentifier kOnChangeAudioMixerBypassSingleEffect("OnChangeAudioMixerBypassSingleEffect", 0, 100009);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", 1, 0);
MessageIdentifier kOnMovieEvent("OnMovieEvent", 1, 100000);
MessageIdentifier kOnCanvasGroupChanged("OnCanvasGroupChanged", 1, 0);
// The last message in both lists. A new message needs a definition, an entry at the matching place
// in the table below, and a higher kEngineMessageCount.
MessageIdentifier kOnCanvasHierarchyChanged("OnCanvasHierarchyChanged", 0, 0);

// The explicit size checks in one direction only: more entries than kEngineMessageCount stop the
// build, while fewer compile and leave null pointers at the end. The entries are addresses of
// globals, so the table itself is filled before any constructor runs. The messages it points to
// may not be constructed yet if a static object in another translation unit reads them during
// start-up.
static MessageIdentifier* const s_EngineMessages[kEngineMessageCount] = {
    &kOnTriggerEnter,
    &kOnTriggerExit,
    &kOnTriggerStay,
    &kOnCollisionEnter,
    &kOnCollisionExit,
    &kOnCollisionStay,
    &kOnCollisionEnter2D,
    &kOnCollisionExit2D,
    &kOnCollisionStay2D,
    &kOnTriggerEnter2D,
    &kOnTriggerExit2D,
    &kOnTriggerStay2D,
    &kOnJointBreak,
    &kTransformChanged,
    &kBeforeTransformParentChanged,
    &kTransformParentChanged,
    &kTransformChildrenChanged,
    &kOnParticleCollision,
    &kDidModifyMeshValidity,
    &kDidDeleteMesh,
    &kDidModifyMeshBounds,
    &kDidModifyMesh,
    &kLayersChanged,
    &kDestroyedComponent,
    &kDidAddComponent,
    &kDidRemoveComponent,
    &kBecameVisible,
    &kBecameInvisible,
    &kOnWillRenderObject,
    &kPreCull,
    &kPostRender,
    &kPreRender,
    &kControllerColliderHit,
    &kAnimatorMove,
    &kAnimatorMoveBuiltin,
    &kAnimatorIK,
    &kForceRecreateCollider,
    &kServerInitialized,
    &kPlayerConnected,
    &kConnectedToServer,
    &kPlayerDisconnected,
    &kDisconnectedFromServer,
    &kFailedToConnect,
    &kFailedToConnectToMasterServer,
    &kDisconnectedFromMasterServer,
    &kMasterServerEvent,
    &kLevelWasLoaded,
    &kApplicationPause,
    &kApplicationFocus,
    &kApplicationQuit,
    &kTerrainChanged,
    &kDidModifyAnimatorController,
    &kDidModifyMotion,
    &kDidVelocityChange,
    &kDidModifyAvatar,
    &kOnRectTransformRemoved,
    &kDidModifyAudioMixer,
    &kOnChangeAudioMixerFloat,
    &kOnChangeAudioMixerMute,
    &kOnChangeAudioMixerSolo,
    &kOnChangeAudioMixerBypassGroupEffects,
    &kOnChangeAudioMixerBypassSingleEffect,
    &kOnRectTransformDimensionsChange,
    &kOnMovieEvent,
    &kOnCanvasGroupChanged,
    &kOnCanvasHierarchyChanged,
};

// Returns the first of kEngineMessageCount pointers, with no end marker. The order of the table
// can't be changed through the result, but the messages themselves can, since they aren't const.
// They are globals, so the caller must not delete them.
MessageIdentifier* const* GetEngineMessages()
{
    return s_EngineMessages;
}
