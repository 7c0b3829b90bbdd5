#pragma once
// The IDs of the engine classes that code refers to before (or without) their class: IDs are part
// of the file format and the class table fixes them, so these names only spell its numbers.

constexpr int kGameObjectClassID = 1;
constexpr int kComponentClassID = 2;
constexpr int kLevelGameManagerClassID = 3;
constexpr int kTransformClassID = 4;
constexpr int kTimeManagerClassID = 5;
constexpr int kGlobalGameManagerClassID = 6;
constexpr int kBehaviourClassID = 8;
constexpr int kGameManagerClassID = 9;
constexpr int kUnsupportedClassID = 17;
constexpr int kCameraClassID = 20;
constexpr int kMaterialClassID = 21;
constexpr int kTextureClassID = 27;
constexpr int kTexture2DClassID = 28;
constexpr int kMeshClassID = 43;
constexpr int kRigidbody2DClassID = 50;
constexpr int kCollider2DClassID = 53;
constexpr int kRigidbodyClassID = 54;
constexpr int kAnimationClipClassID = 74;
constexpr int kAnimatorClassID = 95;
constexpr int kMonoBehaviourClassID = 114;
constexpr int kScriptComponentClassID = 114;
constexpr int kAssetBundleClassID = 142;
constexpr int kTerrainDataClassID = 156;
constexpr int kLightmapSettingsClassID = 157;
constexpr int kNavMeshSettingsClassID = 196;
constexpr int kSpriteRendererClassID = 212;
constexpr int kSpriteClassID = 213;
constexpr int kTerrainClassID = 218;
constexpr int kCanvasClassID = 223;
constexpr int kRectTransformClassID = 224;
