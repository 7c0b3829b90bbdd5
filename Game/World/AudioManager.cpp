/*
 * Plays the game's effects, voices, music and ambience through a pool of channels, two alternating
 * music sources and one ambience source. Awake builds the channels and loads the clips, and Start
 * registers with the game and begins the music. A sound request goes from TryPlaySound through the
 * loaded-sound tables to PlaySound, or waits in m_DelayedSounds. Update then moves along whatever
 * takes time: the ambience change, the handover between run tracks, the delays and the fade-outs.
 * The flags m_bMusic and m_bSound decide whether sources are really started, while clips and marks
 * are still kept up to date with them off.
 */
#include "Game/World/AudioManager.h"

#include "Game/GameClasses.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/GameManager.h"
#include "Game/Run/IngameSound.h"
#include "Game/Services/QuilApp.h"
#include "Game/World/Section.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ClassRegistration.h"
#include "Platform/ManagedRuntime/ManagedArray.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "ScriptApi/GameObject.h"
#include "ScriptApi/Random.h"
#include "ScriptApi/Resources.h"
#include "ScriptApi/Time.h"
#include "ScriptApi/Transform.h"

#include <algorithm>
#include <string>
#include <vector>

using OrvexEngine::AudioClip;
using OrvexEngine::AudioSource;
using OrvexEngine::Ref;

namespace
{
// Entry i belongs to the eSound of value i, because LoadCommonSounds casts the index to the enum.
// The order must therefore follow the enum, and a missing row would shift the later sounds and
// leave a null path at the end.
const char* const kAudioManagerSoundPaths[cAudioManager::kCommonSounds] = {
    "Audio/Sounds/misc/AirDrop",
    "Audio/Sounds/misc/Airdrop_Wind_Loop",
    "Audio/Sounds/misc/LaserDeath",
    "Audio/Sounds/misc/MetalJump",
    "Audio/Sounds/misc/PickUpCollected",
    "Audio/Sounds/misc/SlowMoTransition",
    "Audio/Sounds/misc/SlowMoTransitionOut",
    "Audio/Sounds/misc/WaterSplash",
    "Audio/Sounds/misc/DirtJump",
    "Audio/Sounds/misc/Countdown",
    "Audio/Sounds/misc/Go",
    "Audio/Sounds/misc/ExplosionLarge",
    "Audio/Sounds/misc/JetPackEnd",
    "Audio/Sounds/misc/MagnetHumLoop",
    "Audio/Sounds/misc/Pistol1",
    "Audio/Sounds/misc/Pistol2",
    "Audio/Sounds/misc/Pistol3",
    "Audio/Sounds/misc/Resurrection",
    "Audio/Sounds/misc/Nerf_Gun_Fire_1",
    "Audio/Sounds/misc/Nerf_Gun_Fire_2",
    "Audio/Sounds/misc/Nerf_Gun_Fire_3",
    "Audio/Sounds/misc/Destructable_Crate_1",
    "Audio/Sounds/misc/Destructable_Crate_2",
    "Audio/Sounds/misc/Destructable_Crate_3",
    "Audio/Sounds/misc/MetalCrash1",
    "Audio/Sounds/misc/MetalCrash2",
    "Audio/Sounds/misc/MetalCrash3",
    "Audio/Sounds/misc/MetalCrash4",
    "Audio/Sounds/misc/RicochetMetal1",
    "Audio/Sounds/misc/RicochetMetal2",
    "Audio/Sounds/misc/RicochetMetal3",
    "Audio/Sounds/misc/RicochetMetal4",
    "Audio/Sounds/UI/Back",
    "Audio/Sounds/UI/ButtonPress",
    "Audio/Sounds/UI/Confirm",
    "Audio/Sounds/UI/ItemBought",
    "Audio/Sounds/UI/MenuSwipe",
    "Audio/Sounds/UI/PlayButtonPress",
    "Audio/Sounds/UI/Purchase",
    "Audio/Sounds/UI/ResultsFlowElements",
    "Audio/Sounds/UI/ScoreCountUp",
    "Audio/Sounds/UI/ButtonPress", // the equip sound shares the button's clip
    "Audio/Sounds/UI/WonTournament",
    "Audio/Sounds/misc/TreeExplosion",
    "Audio/Sounds/misc/TreeFall_1",
    "Audio/Sounds/misc/Thud",
    "Audio/Sounds/misc/RumbleLoop",
    "Audio/Sounds/misc/KlaxonAlarm",
    "Audio/Sounds/misc/JetPackThrustersLoop",
    "Audio/Sounds/misc/HighSwoosh",
    "Audio/Sounds/misc/LowSwoosh",
    "Audio/Sounds/misc/DirtSlide",
    "Audio/Sounds/misc/MetalSlide",
    "Audio/Sounds/misc/ConcreteLand",
    "Audio/Sounds/misc/DirtLand",
    "Audio/Sounds/misc/MetalLand",
    "Audio/Sounds/misc/wheelchair_slide",
    "Audio/Sounds/misc/wheelchair_jump",
    "Audio/Sounds/misc/wheelchair_loop",
    "Audio/Sounds/misc/SloMo_Ultra_Loop",
    "Audio/Sounds/Drone/Drone_Activate",
    "Audio/Sounds/Drone/Drone_Active_Loop",
    "Audio/Sounds/Drone/Drone_Collision",
    "Audio/Sounds/Drone/Drone_Death_Loop",
    "Audio/Sounds/Drone/Drone_Jump_Land",
    "Audio/Sounds/Drone/Drone_Shift_Lane",
    "Audio/Sounds/Drone/Drone_Slide",
    "Audio/Sounds/Drone/Drone_Turn",
};

// Ordered by eMusic. The run tracks have to stay next to each other, since Update and PlayMusic
// reach the following track by adding one to the current value.
const char* const kAudioManagerMusicPaths[static_cast<int>(eMusic::COUNT)] = {
    "Audio/Music/RunnerThemev1", "Audio/Music/Results",       "Audio/Music/GameOverJingle",
    "Audio/Music/RunnerIgLong1", "Audio/Music/RunnerIgLoop2", "Audio/Music/RunnerIgLoop3",
    "Audio/Music/RunnerIgLoop4",
};

// Ordered by eEnvironment, whose value is the index AmbientPath uses.
const char* const kAudioManagerAmbientPaths[static_cast<int>(eEnvironment::COUNT)] = {
    "Audio/Sounds/Ambient/JungleAmbience",
    "Audio/Sounds/Ambient/TownAmbience",
    "Audio/Sounds/Ambient/Glacial_Ambience_Loop",
    "Audio/Sounds/Ambient/VillianBaseAmbience",
};

// The voice sets: each holds consecutive eSound values from `first`, entry i loaded from paths[i].
const char* const kAudioManagerFemalePaths[] = {
    "Audio/Sounds/Characters/Ingame/Female/FemaleDeathFall1",
    "Audio/Sounds/Characters/Ingame/Female/FemaleDeathFall2",
    "Audio/Sounds/Characters/Ingame/Female/FemaleDeathFallVB1",
    "Audio/Sounds/Characters/Ingame/Female/FemaleDeathFallVB2",
    "Audio/Sounds/Characters/Ingame/Female/FemaleDeathImpact1",
    "Audio/Sounds/Characters/Ingame/Female/FemaleDeathImpact2",
    "Audio/Sounds/Characters/Ingame/Female/FemaleDeathImpactVB1",
    "Audio/Sounds/Characters/Ingame/Female/FemaleDeathImpactVB2",
    "Audio/Sounds/Characters/Ingame/Female/FemaleDrowning1",
    "Audio/Sounds/Characters/Ingame/Female/FemaleDrowning2",
    "Audio/Sounds/Characters/Ingame/Female/FemaleJump1",
    "Audio/Sounds/Characters/Ingame/Female/FemaleJump2",
    "Audio/Sounds/Characters/Ingame/Female/FemaleJump3",
    "Audio/Sounds/Characters/Ingame/Female/FemaleJumpVB1",
    "Audio/Sounds/Characters/Ingame/Female/FemaleJumpVB2",
    "Audio/Sounds/Characters/Ingame/Female/FemaleJumpVB3",
    "Audio/Sounds/Characters/Ingame/Female/FemaleLand1",
    "Audio/Sounds/Characters/Ingame/Female/FemaleLand2",
    "Audio/Sounds/Characters/Ingame/Female/FemaleLand3",
    "Audio/Sounds/Characters/Ingame/Female/FemaleLandVB1",
    "Audio/Sounds/Characters/Ingame/Female/FemaleLandVB2",
    "Audio/Sounds/Characters/Ingame/Female/FemaleLandVB3",
};
// One impact take, plain and VB, where the female set has two of each; hence 20 entries here
// against 22 there.
const char* const kAudioManagerMalePaths[] = {
    "Audio/Sounds/Characters/Ingame/Male/MaleDeathFall1",
    "Audio/Sounds/Characters/Ingame/Male/MaleDeathFall2",
    "Audio/Sounds/Characters/Ingame/Male/MaleDeathFallVB1",
    "Audio/Sounds/Characters/Ingame/Male/MaleDeathFallVB2",
    "Audio/Sounds/Characters/Ingame/Male/MaleDeathImpact",
    "Audio/Sounds/Characters/Ingame/Male/MaleDeathImpactVB",
    "Audio/Sounds/Characters/Ingame/Male/MaleDrowning1",
    "Audio/Sounds/Characters/Ingame/Male/MaleDrowning2",
    "Audio/Sounds/Characters/Ingame/Male/MaleJump1",
    "Audio/Sounds/Characters/Ingame/Male/MaleJump2",
    "Audio/Sounds/Characters/Ingame/Male/MaleJump3",
    "Audio/Sounds/Characters/Ingame/Male/MaleJumpVB1",
    "Audio/Sounds/Characters/Ingame/Male/MaleJumpVB2",
    "Audio/Sounds/Characters/Ingame/Male/MaleJumpVB3",
    "Audio/Sounds/Characters/Ingame/Male/MaleLand1",
    "Audio/Sounds/Characters/Ingame/Male/MaleLand2",
    "Audio/Sounds/Characters/Ingame/Male/MaleLand3",
    "Audio/Sounds/Characters/Ingame/Male/MaleLandVB1",
    "Audio/Sounds/Characters/Ingame/Male/MaleLandVB2",
    "Audio/Sounds/Characters/Ingame/Male/MaleLandVB3",
};
// Three takes each for crash, drowning, falling and jump, 12 in all. There is no landing take, so
// PlayCharacterLandSound turns to the female set for the queen.
const char* const kAudioManagerQueenPaths[] = {
    "Audio/Sounds/Characters/Ingame/Queen/Queen_Crash_1",
    "Audio/Sounds/Characters/Ingame/Queen/Queen_Crash_2",
    "Audio/Sounds/Characters/Ingame/Queen/Queen_Crash_3",
    "Audio/Sounds/Characters/Ingame/Queen/Queen_Drowning_1",
    "Audio/Sounds/Characters/Ingame/Queen/Queen_Drowning_2",
    "Audio/Sounds/Characters/Ingame/Queen/Queen_Drowning_3",
    "Audio/Sounds/Characters/Ingame/Queen/Queen_Falling_1",
    "Audio/Sounds/Characters/Ingame/Queen/Queen_Falling_2",
    "Audio/Sounds/Characters/Ingame/Queen/Queen_Falling_3",
    "Audio/Sounds/Characters/Ingame/Queen/Queen_Jump_1",
    "Audio/Sounds/Characters/Ingame/Queen/Queen_Jump_2",
    "Audio/Sounds/Characters/Ingame/Queen/Queen_Jump_3",
};
// Three fall and three impact takes, then four jumps and four landings: 14 entries. The counts
// passed to PlayVoice for this set follow these groups.
const char* const kAudioManagerBriskoJrPaths[] = {
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Death_Fall_1",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Death_Fall_2",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Death_Fall_3",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Death_Impact_1",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Death_Impact_2",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Death_Impact_3",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Jump_1",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Jump_2",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Jump_3",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Jump_4",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Land_1",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Land_2",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Land_3",
    "Audio/Sounds/Characters/Ingame/BriskoJr/BriskoJr_Land_4",
};
// The same grouping as the BriskoJr set, 3, 3, 4 and 4, so both kid voices are called with the
// same take counts.
const char* const kAudioManagerRezurPaths[] = {
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Death_Fall_1",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Death_Fall_2",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Death_Fall_3",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Death_Impact_1",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Death_Impact_2",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Death_Impact_3",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Jump_1",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Jump_2",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Jump_3",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Jump_4",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Land_1",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Land_2",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Land_3",
    "Audio/Sounds/Characters/Ingame/Rezur/Rezur_Land_4",
};

// The array's length is lost behind the pointer, so count has to be kept equal to it by hand:
// LoadVoiceSet and VoicePath index paths up to count - 1.
struct AudioManagerVoiceSet
{
    eSound first;
    int32_t count;
    const char* const* paths;
};
// Indexed by the kAudioManagerSet* numbers below.
const AudioManagerVoiceSet kAudioManagerVoiceSets[] = {
    {CHARACTER_FEMALE_DEATH_FALL_1, 22, kAudioManagerFemalePaths},
    {CHARACTER_MALE_DEATH_FALL_1, 20, kAudioManagerMalePaths},
    {CHARACTER_QUEEN_CRASH_1, 12, kAudioManagerQueenPaths},
    {CHARACTER_BRISKO_JR_DEATH_FALL_1, 14, kAudioManagerBriskoJrPaths},
    {CHARACTER_REZUR_DEATH_FALL_1, 14, kAudioManagerRezurPaths},
};
// Each number is the row of its set in the table above, so reordering the rows means changing
// these as well.
constexpr int32_t kAudioManagerSetFemale = 0;
constexpr int32_t kAudioManagerSetMale = 1;
constexpr int32_t kAudioManagerSetQueen = 2;
constexpr int32_t kAudioManagerSetBriskoJr = 3;
constexpr int32_t kAudioManagerSetRezur = 4;

// The footstep folders and file stems by eEnvironment.
const char* const kAudioManagerFootstepStems[static_cast<int>(eEnvironment::COUNT)] = {
    "Audio/Sounds/Footsteps/Jungle/DirtFootstep",
    "Audio/Sounds/Footsteps/Town/ConcreteFootstep",
    "Audio/Sounds/Footsteps/Snow/Footstep_Snow_",
    "Audio/Sounds/Footsteps/Base/MetalFootstep",
};

// Length of both sound tables. The extra one makes NOT_SET itself a valid index, so a table can be
// read with it without running past the end.
constexpr int32_t kAudioManagerSoundCount = NOT_SET + 1;

Managed::ObjectHeader* AudioManagerClipType()
{
    return Managed::ClassGetSystemType(Managed::ClassOf<AudioClip>());
}

Ref<AudioClip> AudioManagerLoadClip(const char* path)
{
    return OrvexEngine::Resources::Load<AudioClip>(Managed::StringNew(path));
}

// Makes a table with one entry per eSound value, indexed directly by that value. Entries are set
// to a default cSoundData, the same value UnloadVoiceSet writes to empty an entry again.
Managed::Array<cSoundData>* AudioManagerNewSoundTable()
{
    auto* table = static_cast<Managed::Array<cSoundData>*>(
        Managed::ArrayNew(Managed::ClassOf<cSoundData>(), kAudioManagerSoundCount));
    for (int i = 0; i < table->m_Length; ++i)
        (*table)[i] = cSoundData{};
    return table;
}

// List<T>.RemoveAt(index) for the value lists here.
template <typename T> void AudioManagerRemoveAt(Managed::List<T>* list, int index)
{
    // Closes the gap by moving later entries one place down: removing index 1 from A, B, C, D
    // gives A, C, D and a spare last slot. The index must lie within the list, which therefore
    // cannot be empty.
    for (int i = index + 1; i < list->m_Size; ++i)
        *static_cast<T*>(Managed::ListElementAddress(list, i - 1)) =
            *static_cast<T*>(Managed::ListElementAddress(list, i));
    *static_cast<T*>(Managed::ListElementAddress(list, list->m_Size - 1)) = T{};
    // The spare slot was reset above so that it no longer refers to a clip. The version is raised
    // as a managed list does on a change, which lets a running enumeration notice it.
    --list->m_Size;
    ++list->m_Version;
}

// Gives a reference into the list's own storage, so a write changes the entry in place. Adding or
// removing entries can make the reference point to another entry or to old storage; copy the value
// first.
template <typename T> T& AudioManagerAt(Managed::List<T>* list, int index)
{
    return *static_cast<T*>(Managed::ListElementAddress(list, index));
}

// RUN_4 is left out because it loops and has no successor. The three listed here are the tracks
// for which value + 1 is another run track.
bool AudioManagerIsRunMusic(eMusic music)
{
    return music == eMusic::RUN_1 || music == eMusic::RUN_2 || music == eMusic::RUN_3;
}
} // namespace

// The pointer parameter is not read; its type alone selects the overload for this enum.
void RegisterManagedClass(eSound*)
{
    Managed::ClassBuilder<eSound>(kGameAssemblyFileName, "", "eSound").Done();
}

void RegisterManagedClass(eAmbientSwitch*)
{
    Managed::ClassBuilder<eAmbientSwitch>(kGameAssemblyFileName, "", "eAmbientSwitch").Done();
}

void cSoundData::RegisterManagedClass()
{
    using namespace Managed;
    // Done first because the m_Type field registered below is of this enum.
    ClassOf<eSound>();
    ClassBuilder<cSoundData>(kGameAssemblyFileName, "", "cSoundData")
        .Field("m_Type", &cSoundData::m_Type)
        .Field("m_bLoop", &cSoundData::m_bLoop)
        .Field("m_AudioClip", &cSoundData::m_AudioClip)
        .Field("delay", &cSoundData::delay)
        .Done();
}

// Makes the arrays and lists with their managed types, so that methods can use them before Awake
// has run. The channel and music arrays hold no sources yet: Awake fills the channels, and the two
// music sources are not created in this file.
cAudioManager::cAudioManager()
    : m_Channels(static_cast<Managed::Array<AudioSource*>*>(
          Managed::ArrayNew(Managed::ClassOf<AudioSource>(), kDefaultChannels))),
      m_bChanngelAudioPaused(static_cast<Managed::Array<bool>*>(
          Managed::ArrayNew(Managed::Corlib().m_Boolean, kDefaultChannels))),
      m_SoundsPlayedOnChannel(static_cast<Managed::Array<eSound>*>(
          Managed::ArrayNew(Managed::ClassOf<eSound>(), kDefaultChannels))),
      m_Musiclips(static_cast<Managed::Array<AudioClip*>*>(
          Managed::ArrayNew(Managed::ClassOf<AudioClip>(), static_cast<int>(eMusic::COUNT)))),
      m_MusicSource(
          static_cast<Managed::Array<AudioSource*>*>(Managed::ArrayNew(Managed::ClassOf<AudioSource>(), 2))),
      m_SoundsToFadeOut(static_cast<Managed::List<int32_t>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<int32_t>>(), 0))),
      m_SoundsLoaded(AudioManagerNewSoundTable()), m_SoundsLoadedForCharacters(AudioManagerNewSoundTable()),
      m_DelayedSounds(static_cast<Managed::List<cSoundData>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cSoundData>>(), 0))),
      m_IngameSounds(static_cast<Managed::List<cIngameSound*>*>(
          Managed::ListNew(Managed::ClassOf<Managed::List<cIngameSound*>>(), 0)))
{
    // The mark has to be written because value 0 is a real sound, the first row of the path table.
    // A zeroed entry would claim that the channel had played it.
    for (int i = 0; i < kDefaultChannels; ++i)
        (*m_SoundsPlayedOnChannel)[i] = NOT_SET;
}

const char* cAudioManager::SoundPath(int32_t sound)
{
    return sound >= 0 && sound < kCommonSounds ? kAudioManagerSoundPaths[sound] : nullptr;
}

const char* cAudioManager::MusicPath(eMusic music)
{
    const int index = static_cast<int>(music);
    return index >= 0 && index < static_cast<int>(eMusic::COUNT) ? kAudioManagerMusicPaths[index] : nullptr;
}

const char* cAudioManager::AmbientPath(eEnvironment env)
{
    const int index = static_cast<int>(env);
    return index >= 0 && index < static_cast<int>(eEnvironment::COUNT) ? kAudioManagerAmbientPaths[index]
                                                                       : nullptr;
}

// LoadCommonSounds stores this answer with the clip, and PlaySound later puts it on the channel. A
// sound listed here plays until StopSound, a toggle or a replacement ends it, and its channel is
// passed over while others can be used.
bool cAudioManager::IsSoundLooped(eSound sound)
{
    switch (sound)
    {
    case AIRDROP_WIND_LOOP:
    case MAGNET_LOOP:
    case UI_SCORE_COUNT_UP:
    case RUMBLE_LOOP:
    case BASE_KLAXON_ALARM:
    case JETPACK_LOOP:
    case JUNGLE_SLIDE:
    case BASE_SLIDE:
    case WHEELCHAIR_LOOP:
    case SLO_MO_LOOP:
    case DRONE_ACTIVE_LOOP:
    case DRONE_DEATH_LOOP:
        return true;
    default:
        return false;
    }
}

// Null stands for a missing array, an index outside it and an empty slot alike. The pointer is
// tested by callers that can run in a scene without music sources.
AudioSource* cAudioManager::MusicSource(int32_t index) const
{
    if (m_MusicSource == nullptr || index < 0 || index >= m_MusicSource->m_Length)
        return nullptr;
    return (*m_MusicSource)[index];
}

// Looks in the common table first and then in the character table; both are indexed by the sound's
// value, and a type of NOT_SET marks an empty entry. The pointer leads into the table, so it is
// good for immediate use and not for keeping across a reload of voices.
cSoundData* cAudioManager::FindLoaded(eSound sound)
{
    if (sound < 0 || sound >= kAudioManagerSoundCount)
        return nullptr;
    if (m_SoundsLoaded != nullptr && (*m_SoundsLoaded)[sound].m_Type != NOT_SET)
        return &(*m_SoundsLoaded)[sound];
    if (m_SoundsLoadedForCharacters != nullptr && (*m_SoundsLoadedForCharacters)[sound].m_Type != NOT_SET)
        return &(*m_SoundsLoadedForCharacters)[sound];
    return nullptr;
}

// Builds the channels, then loads the clips, then takes over the settings. The order matters: the
// menu clip can be put on the music source only after LoadMusic, and the check for other audio
// needs the flags copied from the game.
void cAudioManager::Awake()
{
    const int32_t count = ChannelCount();
    // The per-channel marks follow the channel count the scene gave.
    if (m_bChanngelAudioPaused == nullptr || m_bChanngelAudioPaused->m_Length != count)
        m_bChanngelAudioPaused =
            static_cast<Managed::Array<bool>*>(Managed::ArrayNew(Managed::Corlib().m_Boolean, count));
    if (m_SoundsPlayedOnChannel == nullptr || m_SoundsPlayedOnChannel->m_Length != count)
        m_SoundsPlayedOnChannel =
            static_cast<Managed::Array<eSound>*>(Managed::ArrayNew(Managed::ClassOf<eSound>(), count));
    Ref<OrvexEngine::Transform> own = get_transform();
    for (int32_t i = 0; i < count; ++i)
    {
        // The channels are named Channel_0, Channel_1 and so on, and hang under this object's
        // transform.
        Ref<OrvexEngine::GameObject> channel =
            OrvexEngine::GameObject::New(Managed::StringNew(("Channel_" + std::to_string(i)).c_str()));
        channel->get_transform()->set_parent(own);
        // Inactive while the source is added: an active source would wake with play-on-awake
        // still on and try to play without a clip.
        channel->SetActive(false);
        Ref<AudioSource> source = channel->AddComponent<AudioSource>();
        source->set_playOnAwake(false);
        channel->SetActive(true);
        (*m_Channels)[i] = source.Get();
        (*m_SoundsPlayedOnChannel)[i] = NOT_SET;
        (*m_bChanngelAudioPaused)[i] = false;
    }
    Ref<OrvexEngine::GameObject> ambient = OrvexEngine::GameObject::New(Managed::StringNew("Ambient"));
    ambient->get_transform()->set_parent(own);
    // The ambience plays once its clip has loaded, never by itself on waking (it has no clip then).
    ambient->SetActive(false);
    m_Ambient = ambient->AddComponent<AudioSource>().Get();
    Ref<AudioSource>(m_Ambient)->set_loop(true);
    Ref<AudioSource>(m_Ambient)->set_playOnAwake(false);
    ambient->SetActive(true);

    LoadCommonSounds();
    LoadGemAndFootstepSounds();
    LoadMusic();

    // The menu track is only prepared here. Start decides whether it plays, once the flags have
    // been read.
    m_CurrentMusic = eMusic::MENU;
    if (AudioSource* current = MusicSource(m_CurrentMusicSource))
    {
        current->set_clip((*m_Musiclips)[static_cast<int>(eMusic::MENU)]);
        current->set_loop(true);
    }
    // Without a game manager the flags keep the values they had.
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr)
    {
        m_bMusic = game->m_bMusicEnabled;
        m_bSound = game->m_bSoundEnabled;
    }
    // Music is taken out of the listener's volume, so lowering that volume leaves the music as
    // loud as its own source says.
    for (int32_t i = 0; i < 2; ++i)
        if (AudioSource* music = MusicSource(i))
            music->set_ignoreListenerVolume(true);

    QuilApp* app = QuilApp::GetInstance();
    // When another app is already playing audio, the game's own switches are called. Each is
    // called only while its flag is on, since calling a toggle for a setting that is off would
    // turn it the other way.
    if (app != nullptr && app->IsOtherAudioPlaying() && game != nullptr)
    {
        if (m_bMusic)
            game->ToggleMusic();
        if (m_bSound)
            game->ToggleSound();
    }
}

// Fills entries 0 to kCommonSounds - 1 of m_SoundsLoaded; the remaining entries keep their empty
// type. Voices go to the other table, where they can be unloaded without touching these.
void cAudioManager::LoadCommonSounds()
{
    for (int32_t i = 0; i < kCommonSounds; ++i)
    {
        const eSound sound = static_cast<eSound>(i);
        cSoundData data;
        data.m_Type = sound;
        data.m_bLoop = IsSoundLooped(sound);
        data.m_AudioClip = AudioManagerLoadClip(kAudioManagerSoundPaths[i]).Get();
        (*m_SoundsLoaded)[i] = data;
    }
}

// Loads the tracks up front, so that PlayMusic and the handover in Update can assign the next clip
// without waiting.
void cAudioManager::LoadMusic()
{
    for (int32_t i = 0; i < static_cast<int32_t>(eMusic::COUNT); ++i)
        (*m_Musiclips)[i] = AudioManagerLoadClip(kAudioManagerMusicPaths[i]).Get();
}

// Registers with the game whether or not music is on. The menu track set up in Awake then plays if
// music is enabled and the game is not in low quality; with no game manager, the music flag alone
// decides.
void cAudioManager::Start()
{
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr)
        game->RegisterAudioManager(this);
    if (m_bMusic && (game == nullptr || !game->m_bLowQuality))
        if (AudioSource* current = MusicSource(m_CurrentMusicSource))
            current->Play();
}

// Records the request before trying it, so the counters and last values tell what was asked for
// even when nothing is heard. Voices go straight to PlayLoadedSound and so leave these records
// alone.
void cAudioManager::TryPlaySound(eSound sound, float delay, bool allowDuplicates)
{
    ++m_SoundsPlayed;
    m_LastSound = sound;
    m_LastSoundDelay = delay;
    m_LastSoundAllowedDuplicates = allowDuplicates;
    PlayLoadedSound(sound, delay, allowDuplicates);
}

// Decides between playing now, queueing and dropping. A sound that is not loaded or has lost its
// clip is dropped. A negative delay plays at once, while zero is already a delay and goes through
// the queue that Update works off.
void cAudioManager::PlayLoadedSound(eSound sound, float delay, bool allowDuplicates)
{
    cSoundData* data = FindLoaded(sound);
    if (data == nullptr)
        return;
    // A duplicate is a channel that carries the sound's mark and is still playing. The mark alone
    // is not enough, because it stays after a sound has ended by itself. Entries waiting in
    // m_DelayedSounds are not looked at.
    if (!allowDuplicates)
        for (int32_t i = 0; i < ChannelCount(); ++i)
            if ((*m_SoundsPlayedOnChannel)[i] == sound && Ref<AudioSource>((*m_Channels)[i])->get_isPlaying())
                return;
    // A clip whose asset is gone counts as none.
    if (!Ref<AudioClip>(data->m_AudioClip))
        return;
    // The falling tree has a fixed delay that replaces the caller's. It is set before the test
    // below, so even a request to play at once is queued for half a second.
    if (sound == TREE_FALL)
        delay = 0.5f;
    if (delay < 0.0f)
    {
        PlaySound(data->m_AudioClip, sound, data->m_bLoop);
        return;
    }
    m_Temp_SoundData = cSoundData{sound, data->m_bLoop, data->m_AudioClip, delay};
    Managed::ListAdd(m_DelayedSounds, &m_Temp_SoundData);
}

// Takes channels in turn, starting from m_NextFreeChannel. With four channels, the next being 3
// and channel 3 playing a loop, the sound goes to channel 0 and the next becomes 1. A channel
// still playing a one-shot sound is cut off and reused.
void cAudioManager::PlaySound(AudioClip* soundToPlay, eSound sound, bool bLoop)
{
    const int32_t count = ChannelCount();
    if (count == 0)
        return;
    // The remainder keeps the index in range even if the channel count is smaller than when the
    // number was stored.
    int32_t k = m_NextFreeChannel % count;
    auto loopingAndPlaying = [&](int32_t index)
    {
        Ref<AudioSource> channel = (*m_Channels)[index];
        return channel->get_loop() && channel->get_isPlaying();
    };
    // A looping channel keeps its sound unless every channel loops.
    for (int32_t steps = 0; steps < count && loopingAndPlaying(k); ++steps)
        k = (k + 1) % count;
    Ref<AudioSource> channel = (*m_Channels)[k];
    if (channel->get_isPlaying() && m_bSound)
        channel->Stop();
    (*m_SoundsPlayedOnChannel)[k] = sound;
    // The clip and the mark are set even with sound off, and only the start is left out.
    channel->set_clip(soundToPlay);
    if (m_bSound)
    {
        // The volume is set anew for each sound because a fade-out leaves its channel at 0, and
        // the next sound there would be silent. The menu swipe plays at 0.6.
        channel->set_volume(sound == UI_MENU_SWIPE ? 0.6f : 1.0f);
        channel->Play();
    }
    channel->set_loop(bLoop);
    m_NextFreeChannel = k + 1 >= count ? 0 : k + 1;
}

// Stops one channel, the first that carries the sound's mark. Sounds outside the common table,
// such as voices, are recorded as the last stopped but left playing.
void cAudioManager::StopSound(eSound sound, bool bFadeOut)
{
    m_LastStoppedSound = sound;
    if (sound < 0 || sound >= kCommonSounds || (*m_SoundsLoaded)[sound].m_Type == NOT_SET)
        return;
    for (int32_t i = 0; i < ChannelCount(); ++i)
    {
        if ((*m_SoundsPlayedOnChannel)[i] != sound)
            continue;
        if (bFadeOut)
        {
            // The channel's index is queued, not the sound. The channel keeps its mark until
            // Update has brought its volume to zero and stops it.
            Managed::ListAdd(m_SoundsToFadeOut, &i);
            return;
        }
        Ref<AudioSource> channel = (*m_Channels)[i];
        channel->Stop();
        // The loop flag and the mark are cleared with the stop, so the channel no longer counts as
        // looping or as carrying this sound.
        channel->set_loop(false);
        (*m_SoundsPlayedOnChannel)[i] = NOT_SET;
        return;
    }
}

// One frame of time-based work: gem timer, ambience change, run music, delayed sounds, fade-outs.
// The delayed sounds and fade-outs walk their lists by index and step forward only when the entry
// at that index stays.
void cAudioManager::Update()
{
    // The frame time is read only when something runs on it.
    const bool timed = (m_Ambient != nullptr && m_AmbientSwitch != eAmbientSwitch::DONE) ||
                       m_DelayedSounds->m_Size > 0 || m_SoundsToFadeOut->m_Size > 0 || m_fGemTimer > 0.0f;
    const float dt = timed ? OrvexEngine::Time::get_deltaTime() : 0.0f;

    if (m_fGemTimer > 0.0f)
        m_fGemTimer -= dt;

    // The ambience change: out, the new clip, in.
    if (m_Ambient != nullptr)
    {
        Ref<AudioSource> ambient = m_Ambient;
        switch (m_AmbientSwitch)
        {
        case eAmbientSwitch::FADE_OUT:
            // The volume falls by 6 per second, so from full it takes 1/6 s: at 60 frames per
            // second that is 0.1 a frame over ten frames. A source without a clip, as at the first
            // ambience, goes straight on to RELOAD.
            if (Ref<AudioClip> clip = ambient->get_clip())
            {
                const float volume = std::max(0.0f, ambient->get_volume() - 6.0f * dt);
                ambient->set_volume(volume);
                if (volume <= 0.0f)
                {
                    if (m_bSound)
                        ambient->Stop();
                    // The old clip is unloaded once it is silent. Clearing the source's clip is
                    // also what ends this state, since the next frame finds no clip and moves to
                    // RELOAD.
                    OrvexEngine::Resources::UnloadAsset(Ref<OrvexEngine::Object>(clip.Get()));
                    ambient->set_clip(nullptr);
                }
            }
            else
                m_AmbientSwitch = eAmbientSwitch::RELOAD;
            break;
        case eAmbientSwitch::RELOAD:
            // ChangeAmbient began the load when the fade started, so it may well be finished by
            // now. Until it is, the state stays here and the source remains silent.
            if (m_AmbientRequest != nullptr && m_AmbientRequest->get_isDone())
            {
                ambient->set_clip(static_cast<AudioClip*>(
                    Managed::ObjectIsInstance(m_AmbientRequest->get_asset(), Managed::ClassOf<AudioClip>())));
                // With sound off the clip is put in place but not started; the toggles start it
                // later.
                if (m_bSound)
                    ambient->Play();
                // The request is dropped after use, so the next change is served by its own
                // request and not by this result.
                m_AmbientRequest = nullptr;
                m_AmbientSwitch = eAmbientSwitch::FADE_IN;
            }
            break;
        case eAmbientSwitch::FADE_IN:
        {
            // Rises at the rate of the fade-out and is held at 1, which is the value that ends the
            // change.
            const float volume = std::min(1.0f, ambient->get_volume() + 6.0f * dt);
            ambient->set_volume(volume);
            if (volume >= 1.0f)
                m_AmbientSwitch = eAmbientSwitch::DONE;
            break;
        }
        case eAmbientSwitch::DONE:
            break;
        }
    }

    // The run music: the next track starts on the other source as this one ends, where it would
    // have been by the next frame.
    if (m_bMusic && AudioManagerIsRunMusic(m_CurrentMusic))
    {
        AudioSource* current = MusicSource(m_CurrentMusicSource);
        if (current != nullptr && current->get_isPlaying())
        {
            const float time = current->get_time();
            // The progress since the last frame serves as a forecast for the next one. With a 60 s
            // track at 59.986 and 59.970 the frame before, the step is 0.016; the sum 60.002
            // passes the end, so the next track starts now.
            m_LastFrameIncrease = time - m_LastFrameTime;
            Ref<AudioClip> clip = current->get_clip();
            if (clip->get_length() <= time + m_LastFrameIncrease)
            {
                // The other source already holds this track's clip: PlayMusic or the previous
                // handover put it there. Only the number and the source have to change.
                m_CurrentMusic = static_cast<eMusic>(static_cast<int32_t>(m_CurrentMusic) + 1);
                m_CurrentMusicSource = 1 - m_CurrentMusicSource;
                Ref<AudioSource> next = MusicSource(m_CurrentMusicSource);
                next->Play();
                // Starting at the forecast step, 0.016 in the example, keeps the new track in
                // time. m_LastFrameTime still holds 59.970, so the next frame's step comes out
                // negative; that cannot trigger another handover, and the time is then stored
                // afresh.
                next->set_time(m_LastFrameIncrease);
                // The last run track repeats and ends the chain, since it no longer counts as run
                // music in the test above.
                if (m_CurrentMusic == eMusic::RUN_4)
                    next->set_loop(true);
                else
                {
                    // The source just left is given the track after the new one. Going from RUN_1
                    // to RUN_2, for instance, it receives RUN_3, ready for the next handover.
                    Ref<AudioSource>(MusicSource(1 - m_CurrentMusicSource))
                        ->set_clip((*m_Musiclips)[static_cast<int32_t>(m_CurrentMusic) + 1]);
                    // A track that leads to another must play once, because the handover looks for
                    // its end.
                    next->set_loop(false);
                }
            }
            else
                m_LastFrameTime = time;
        }
    }

    // Delayed sounds: an entry plays in the first frame that finds its delay run out.
    for (int i = 0; i < m_DelayedSounds->m_Size;)
    {
        cSoundData& entry = AudioManagerAt(m_DelayedSounds, i);
        // The test comes before the subtraction, so a delay of 0.05 at 0.02 a frame goes to 0.03,
        // 0.01 and -0.01 and plays in the fourth frame. A delay of zero waits for the next frame
        // in the same way.
        if (entry.delay < 0.0f)
        {
            // Copied first because the removal moves the following entry into this slot, and the
            // reference would then name the wrong sound.
            const cSoundData due = entry;
            AudioManagerRemoveAt(m_DelayedSounds, i);
            PlaySound(due.m_AudioClip, due.m_Type, due.m_bLoop);
            continue;
        }
        entry.delay -= dt;
        ++i;
    }

    // Fade-outs.
    for (int i = 0; i < m_SoundsToFadeOut->m_Size;)
    {
        const int32_t index = AudioManagerAt(m_SoundsToFadeOut, i);
        Ref<AudioSource> channel = (*m_Channels)[index];
        // The volume falls by 3 per second, so a channel at full volume is silent after a third of
        // a second: 20 frames of 0.05 at 60 frames per second.
        const float volume = std::max(0.0f, channel->get_volume() - 3.0f * dt);
        channel->set_volume(volume);
        if (volume <= 0.0f)
        {
            channel->Stop();
            // From here on it is as after a direct StopSound: no loop, no mark. The index is not
            // advanced, because the next entry has moved into this place.
            channel->set_loop(false);
            (*m_SoundsPlayedOnChannel)[index] = NOT_SET;
            AudioManagerRemoveAt(m_SoundsToFadeOut, i);
            continue;
        }
        ++i;
    }
}

// Moves the music to the other source and starts it there. The choice is recorded even with music
// off, which lets ToggleMusic start the right track later.
void cAudioManager::PlayMusic(eMusic music)
{
    m_LastMusic = static_cast<int32_t>(music);
    if (MusicSource(0) == nullptr || MusicSource(1) == nullptr)
        return; // a scene without its two music sources plays no music
    Ref<AudioSource> outgoing = MusicSource(m_CurrentMusicSource);
    if (outgoing->get_clip() && m_bMusic)
        outgoing->Stop();
    const int32_t index = static_cast<int32_t>(music);
    if (AudioManagerIsRunMusic(music))
    {
        // The source being left is loaded with the following track: for RUN_1 it receives RUN_2,
        // which Update starts when RUN_1 ends. This has to happen before the sources are swapped.
        outgoing->set_clip((*m_Musiclips)[index + 1]);
        // The position of an earlier track would give the first frame a false step and could spoil
        // the forecast in Update, so both values start from zero.
        m_LastFrameIncrease = 0.0f;
        m_LastFrameTime = 0.0f;
    }
    m_CurrentMusic = music;
    m_CurrentMusicSource = 1 - m_CurrentMusicSource;
    Ref<AudioSource> current = MusicSource(m_CurrentMusicSource);
    // A value outside the table leaves the clip that the source already has.
    if (index >= 0 && index < m_Musiclips->m_Length)
        current->set_clip((*m_Musiclips)[index]);
    // GAME_OVER up to RUN_3 play once; values below and above that range repeat. The run tracks
    // need this, because Update must see them reach their end.
    current->set_loop(index < static_cast<int32_t>(eMusic::GAME_OVER) ||
                      index > static_cast<int32_t>(eMusic::RUN_3));
    if (m_bMusic)
        current->Play();
}

void cAudioManager::FadeMusic(bool fadeIn, float lengthInSeconds)
{
    ++m_MusicFades;
    m_LastFadeIn = fadeIn;
    m_LastFadeLength = lengthInSeconds;
    m_bMusicOn = fadeIn;
    // A coroutine needs an active component; an inactive manager has no music to fade.
    if (!get_isActiveAndEnabled())
        return;
    // A fade still running is stopped first, or two routines would write different volumes to the
    // same source in each frame.
    if (musicFadeRoutine != nullptr)
        StopCoroutine(musicFadeRoutine);
    musicFadeRoutine = StartCoroutine(FadeMusicInCoroutine(fadeIn, lengthInSeconds));
}

Managed::Enumerator cAudioManager::FadeMusicInCoroutine(bool fadeIn, float lengthInSecs)
{
    float t = 0.0f;
    while (t < lengthInSecs)
    {
        // Time is added before the volume is set, so the last pass reaches a share of 1 and the
        // fade ends exactly at its target.
        t += OrvexEngine::Time::get_deltaTime();
        const float v = std::min(1.0f, t / lengthInSecs);
        // The source is looked up in each step, so the fade follows the music when it moves to the
        // other source.
        if (AudioSource* current = MusicSource(m_CurrentMusicSource))
            current->set_volume(fadeIn ? kMusicVolume * v : kMusicVolume * (1.0f - v));
        co_yield nullptr;
    }
}

// Starts loading the new ambience and lets Update fade out the old one meanwhile. Asking again for
// the current environment changes nothing but the record. A change during an earlier change
// replaces its request and begins again with the fade-out.
void cAudioManager::ChangeAmbient(eEnvironment env)
{
    m_AmbientEnvironment = env;
    if (env == m_CurrentEnvironmentAmbient)
        return;
    const char* path = AmbientPath(env);
    if (path == nullptr)
        return; // no ambience for an environment outside the table (a run not placed yet)
    m_AmbientRequest = OrvexEngine::Resources::LoadAsync(Managed::StringNew(path), AudioManagerClipType());
    m_AmbientSwitch = eAmbientSwitch::FADE_OUT;
    m_CurrentEnvironmentAmbient = env;
}

void cAudioManager::ToggleMusic(bool bEnabled)
{
    ++m_MusicToggles;
    m_bMusicOn = bEnabled;
    if (bEnabled == m_bMusic)
        return;
    // Set before PlayMusic is called below, since that method starts the source only when this
    // flag is on.
    m_bMusic = bEnabled;
    if (!bEnabled)
    {
        if (AudioSource* current = MusicSource(m_CurrentMusicSource))
            if (current->get_clip())
                current->Stop();
        return;
    }
    // The switch starts the track again; the record keeps the track the game last asked for.
    const int32_t lastMusic = m_LastMusic;
    // Playing the current track again begins it from the start on the other source. For a run
    // track it also puts the following track back in line, so the handover goes on working.
    PlayMusic(m_CurrentMusic);
    m_LastMusic = lastMusic;
}

// Switching off stops the channels, mutes the registered in-game sounds and stops the ambience.
// Switching on does not bring back the channels' earlier sounds, because their marks have been
// cleared.
void cAudioManager::ToggleSound(bool bEnabled)
{
    m_bSoundOn = bEnabled;
    if (!bEnabled)
        for (int32_t i = 0; i < ChannelCount(); ++i)
        {
            Ref<AudioSource> channel = (*m_Channels)[i];
            if (channel->get_clip())
                channel->Stop();
            (*m_SoundsPlayedOnChannel)[i] = NOT_SET;
        }
    m_bSound = bEnabled;
    cGameManager* game = cGameManager::GetInstance();
    // During a run, switching sound on ends here: the in-game sounds and the ambience stay silent
    // until ToggleInGameSounds(true) starts them. Switching off takes the full path in either
    // mode.
    if (bEnabled && game != nullptr && game->IsRunnerMode())
        return;
    for (int i = 0; i < m_IngameSounds->m_Size; ++i)
        if (cIngameSound* sound = AudioManagerAt(m_IngameSounds, i))
            sound->SetSoundVolume(bEnabled ? 1.0f : 0.0f);
    if (m_Ambient != nullptr)
    {
        if (bEnabled)
            Ref<AudioSource>(m_Ambient)->Play();
        else
            Ref<AudioSource>(m_Ambient)->Stop();
    }
}

// Silences the sounds of the run and brings them back, leaving the sound setting itself unchanged.
// Channels are paused and marked, so a sound cut in the middle goes on from there instead of being
// lost.
void cAudioManager::ToggleInGameSounds(bool bEnabled)
{
    // Nothing changes while the sound setting is off.
    if (m_bSoundOn)
        m_bInGameSoundsOn = bEnabled;
    if (!m_bSound)
        return;
    for (int i = 0; i < m_IngameSounds->m_Size; ++i)
        if (cIngameSound* sound = AudioManagerAt(m_IngameSounds, i))
            sound->SetSoundVolume(bEnabled ? 1.0f : 0.0f);
    if (bEnabled)
    {
        if (m_Ambient != nullptr)
            Ref<AudioSource>(m_Ambient)->Play();
        // Only channels marked by the pause are resumed. A channel whose sound had already ended
        // then has no mark and does not play its old clip again.
        for (int32_t i = 0; i < ChannelCount(); ++i)
            if ((*m_bChanngelAudioPaused)[i])
            {
                (*m_bChanngelAudioPaused)[i] = false;
                Ref<AudioSource>((*m_Channels)[i])->Play();
            }
        return;
    }
    if (m_Ambient != nullptr)
        Ref<AudioSource>(m_Ambient)->Stop();
    for (int32_t i = 0; i < ChannelCount(); ++i)
    {
        Ref<AudioSource> channel = (*m_Channels)[i];
        // The button sound is spared so that the press that opened a menu can be heard to its end.
        if (channel->get_isPlaying() && (*m_SoundsPlayedOnChannel)[i] != UI_BUTTON_PRESS)
        {
            (*m_bChanngelAudioPaused)[i] = true;
            channel->Pause();
        }
    }
}

void cAudioManager::RegisterInGameSound(cIngameSound* sound)
{
    Managed::ListAdd(m_IngameSounds, &sound);
}

// Clears the pause marks and stops the common sounds. StopSound ends only the first match, but the
// loop makes up for it: with a sound on channels 1 and 3, the turn of 1 stops 1 and clears its
// mark, and the turn of 3 then finds 3.
void cAudioManager::ResetGame()
{
    ++m_ResetGameCalls;
    const int32_t lastStopped = m_LastStoppedSound;
    for (int32_t i = 0; i < ChannelCount(); ++i)
    {
        (*m_bChanngelAudioPaused)[i] = false;
        if ((*m_SoundsPlayedOnChannel)[i] != NOT_SET)
            StopSound((*m_SoundsPlayedOnChannel)[i], false);
    }
    m_LastStoppedSound = lastStopped; // the record keeps what the run asked for
}

// Finds the set whose range holds the value and reads the path at its distance from the first.
// CHARACTER_MALE_DEATH_FALL_1 + 4, for example, gives MaleDeathImpact. The ranges must not
// overlap, since the first match is taken.
const char* cAudioManager::VoicePath(int32_t sound)
{
    for (const AudioManagerVoiceSet& set : kAudioManagerVoiceSets)
        if (sound >= set.first && sound < set.first + set.count)
            return set.paths[sound - set.first];
    return nullptr;
}

// Notes count from 0 and the files from 1, so note 0 is ChromaticGemCollect1. The strings are
// built at the first call and kept for the program's life, which keeps the returned pointers
// valid.
const char* cAudioManager::GemPath(int32_t note)
{
    static const std::vector<std::string> paths = []
    {
        std::vector<std::string> out;
        for (int32_t i = 1; i <= kGemNotes; ++i)
            out.push_back("Audio/Sounds/Gems/ChromaticGemCollect" + std::to_string(i));
        return out;
    }();
    return note >= 0 && note < kGemNotes ? paths[note].c_str() : nullptr;
}

// The paths lie in one row, environment by environment. Environment 1, take 0 is therefore at
// index kFootstepTakes and gives ConcreteFootstep1; files again count from 1.
const char* cAudioManager::FootstepPath(eEnvironment env, int32_t take)
{
    static const std::vector<std::string> paths = []
    {
        std::vector<std::string> out;
        for (const char* stem : kAudioManagerFootstepStems)
            for (int32_t k = 1; k <= kFootstepTakes; ++k)
                out.push_back(stem + std::to_string(k));
        return out;
    }();
    const int32_t e = static_cast<int32_t>(env);
    if (e < 0 || e >= static_cast<int32_t>(eEnvironment::COUNT) || take < 0 || take >= kFootstepTakes)
        return nullptr;
    // The bounds test above is needed for both numbers separately, because a take too large would
    // otherwise land among the next environment's paths.
    return paths[e * kFootstepTakes + take].c_str();
}

// Gem notes go into a list whose position is the note, and footsteps into a grid of environment by
// take. The loops add them in that order, which PlayGemSound and PlayFootstepSound rely on.
void cAudioManager::LoadGemAndFootstepSounds()
{
    m_GemAudioClips = static_cast<Managed::List<AudioClip*>*>(
        Managed::ListNew(Managed::ClassOf<Managed::List<AudioClip*>>(), kGemNotes));
    for (int32_t i = 0; i < kGemNotes; ++i)
    {
        AudioClip* clip = AudioManagerLoadClip(GemPath(i)).Get();
        Managed::ListAdd(m_GemAudioClips, &clip);
    }
    const int32_t environments = static_cast<int32_t>(eEnvironment::COUNT);
    m_FootstepsClips = static_cast<Managed::Array2<AudioClip*>*>(
        Managed::Array2New(Managed::ClassOf<AudioClip>(), environments, kFootstepTakes));
    for (int32_t e = 0; e < environments; ++e)
        for (int32_t k = 0; k < kFootstepTakes; ++k)
            m_FootstepsClips->At(e, k) =
                AudioManagerLoadClip(FootstepPath(static_cast<eEnvironment>(e), k)).Get();
}

// Fills the set's places in the character table and passes over those already filled, so calling
// it again for a loaded set loads no clip twice. Voices are stored as not looping.
void cAudioManager::LoadVoiceSet(int32_t index)
{
    const AudioManagerVoiceSet& set = kAudioManagerVoiceSets[index];
    for (int32_t i = 0; i < set.count; ++i)
    {
        const eSound sound = static_cast<eSound>(set.first + i);
        cSoundData& entry = (*m_SoundsLoadedForCharacters)[sound];
        if (entry.m_Type != NOT_SET)
            continue;
        entry = cSoundData{sound, false, AudioManagerLoadClip(set.paths[i]).Get(), 0.0f};
    }
}

void cAudioManager::UnloadVoiceSet(int32_t index)
{
    const AudioManagerVoiceSet& set = kAudioManagerVoiceSets[index];
    for (int32_t i = 0; i < set.count; ++i)
    {
        cSoundData& entry = (*m_SoundsLoadedForCharacters)[set.first + i];
        if (entry.m_Type == NOT_SET)
            continue;
        // The clip is unloaded before the entry is reset, as the entry is where its pointer is
        // kept. Afterwards FindLoaded treats the voice as not loaded.
        OrvexEngine::Resources::UnloadAsset(Ref<OrvexEngine::Object>(entry.m_AudioClip));
        entry = cSoundData{};
    }
}

// Swaps the voice sets for a new runner: first it unloads sets of the last one that are not
// needed, then loads those of the new one. Going from a male adult to VorOzaza with bMale false
// unloads the male set and loads the female and queen sets.
void cAudioManager::ReloadCharacterSounds(bool bKid, bool bMale, eRunner runner)
{
    ++m_CharacterSoundReloads;
    // At the first call nothing has been loaded, and the flags about the previous runner mean
    // nothing yet.
    if (m_bCharacterSoundsRecorded)
    {
        // Which kid set goes is decided by the previous runner's gender, not the new one's.
        if (!bKid && m_bKidSoundsLoaded)
            UnloadVoiceSet(m_bMaleSoundsLoaded ? kAudioManagerSetBriskoJr : kAudioManagerSetRezur);
        if (m_bMaleSoundsLoaded != bMale)
            UnloadVoiceSet(m_bMaleSoundsLoaded ? kAudioManagerSetMale : kAudioManagerSetFemale);
        if (m_CharacterSoundsLoaded != runner && m_CharacterSoundsLoaded == VorOzaza)
            UnloadVoiceSet(kAudioManagerSetQueen);
    }
    // Every character has an adult set, kids and the queen too.
    LoadVoiceSet(bMale ? kAudioManagerSetMale : kAudioManagerSetFemale);
    if (bKid)
        LoadVoiceSet(bMale ? kAudioManagerSetBriskoJr : kAudioManagerSetRezur);
    if (runner == VorOzaza)
        LoadVoiceSet(kAudioManagerSetQueen);
    // Stored last, because the unloading above still needs the previous values. VoiceKind reads
    // them from here on.
    m_bCharacterSoundsRecorded = true;
    m_bMaleSoundsLoaded = bMale;
    m_CharacterSoundsLoaded = runner;
    m_bKidSoundsLoaded = bKid;
}

// Derives the kind from what ReloadCharacterSounds last stored. Gender is tested first, then kid,
// and the queen last, so VorOzaza counts as the queen only when neither the male nor the kid flag
// is set.
cAudioManager::eVoiceKind cAudioManager::VoiceKind() const
{
    if (m_bMaleSoundsLoaded)
        return m_bKidSoundsLoaded ? eVoiceKind::BOY : eVoiceKind::MAN;
    if (m_bKidSoundsLoaded)
        return eVoiceKind::GIRL;
    return m_bCharacterSoundsRecorded && m_CharacterSoundsLoaded == VorOzaza ? eVoiceKind::QUEEN
                                                                             : eVoiceKind::WOMAN;
}

// False when there is no game, no sections manager or no main section, so the adult voices then
// use their ordinary takes.
bool cAudioManager::AtTheBase()
{
    cGameManager* game = cGameManager::GetInstance();
    cSectionsManager* sections = game != nullptr ? game->GetSectionsManager() : nullptr;
    return sections != nullptr && sections->m_MainSection &&
           sections->m_MainSection->m_EnvironmentType == eEnvironment::BASE;
}

// Picks one of count takes that follow each other in the enum, starting at first: with a count of
// 3 it adds 0, 1 or 2. The count must match the takes present, or the choice runs into the next
// group.
void cAudioManager::PlayVoice(eSound first, int32_t count)
{
    // A single take needs no random number, so none is drawn.
    const int32_t take = count > 1 ? OrvexEngine::Random::Range(0, count) : 0;
    // The run's records of TryPlaySound stay those of its callers; the voice has its own.
    m_LastVoice = first + take;
    // Duplicates are allowed, so a voice can start while the same take is still sounding on
    // another channel.
    PlayLoadedSound(static_cast<eSound>(first + take), kNoDelay, true);
}

// The kids have four jump takes and the others three. Adults use a separate group of takes at the
// base, while the kids and the queen sound the same everywhere.
void cAudioManager::PlayCharacterJumpSound()
{
    ++m_CharacterJumpSounds;
    switch (VoiceKind())
    {
    case eVoiceKind::BOY:
        return PlayVoice(CHARACTER_BRISKO_JR_DEATH_JUMP_1, 4);
    case eVoiceKind::MAN:
        return PlayVoice(AtTheBase() ? CHARACTER_MALE_JUMP_1_BASE : CHARACTER_MALE_JUMP_1, 3);
    case eVoiceKind::GIRL:
        return PlayVoice(CHARACTER_REZUR_DEATH_JUMP_1, 4);
    case eVoiceKind::QUEEN:
        return PlayVoice(CHARACTER_QUEEN_JUMP_1, 3);
    case eVoiceKind::WOMAN:
        return PlayVoice(AtTheBase() ? CHARACTER_FEMALE_JUMP_1_BASE : CHARACTER_FEMALE_JUMP_1, 3);
    }
}

// Chosen as for the jump, with four takes for the kids and three for adults.
void cAudioManager::PlayCharacterLandSound()
{
    ++m_CharacterLandSounds;
    switch (VoiceKind())
    {
    case eVoiceKind::BOY:
        return PlayVoice(CHARACTER_BRISKO_JR_DEATH_LAND_1, 4);
    case eVoiceKind::MAN:
        return PlayVoice(AtTheBase() ? CHARACTER_MALE_LAND_1_BASE : CHARACTER_MALE_LAND_1, 3);
    case eVoiceKind::GIRL:
        return PlayVoice(CHARACTER_REZUR_DEATH_LAND_1, 4);
    case eVoiceKind::QUEEN: // the queen lands as a woman
    case eVoiceKind::WOMAN:
        return PlayVoice(AtTheBase() ? CHARACTER_FEMALE_LAND_1_BASE : CHARACTER_FEMALE_LAND_1, 3);
    }
}

// The male set has a single impact take for each place, hence the count of 1; the female set has
// two. Kids and the queen have three and no variant for the base.
void cAudioManager::PlayCharacterImpactSound()
{
    ++m_CharacterImpactSounds;
    switch (VoiceKind())
    {
    case eVoiceKind::BOY:
        return PlayVoice(CHARACTER_BRISKO_JR_DEATH_IMPACT_1, 3);
    case eVoiceKind::MAN:
        return PlayVoice(AtTheBase() ? CHARACTER_MALE_DEATH_IMPACT_BASE : CHARACTER_MALE_DEATH_IMPACT, 1);
    case eVoiceKind::GIRL:
        return PlayVoice(CHARACTER_REZUR_DEATH_IMPACT_1, 3);
    case eVoiceKind::QUEEN:
        return PlayVoice(CHARACTER_QUEEN_CRASH_1, 3);
    case eVoiceKind::WOMAN:
        return PlayVoice(AtTheBase() ? CHARACTER_FEMALE_DEATH_IMPACT_1_BASE : CHARACTER_FEMALE_DEATH_IMPACT_1,
                         2);
    }
}

// Adults have two fall takes for each place; the kids and the queen have three that serve
// everywhere.
void cAudioManager::PlayCharacterFallSound()
{
    ++m_CharacterFallSounds;
    switch (VoiceKind())
    {
    case eVoiceKind::BOY:
        return PlayVoice(CHARACTER_BRISKO_JR_DEATH_FALL_1, 3);
    case eVoiceKind::MAN:
        return PlayVoice(AtTheBase() ? CHARACTER_MALE_DEATH_FALL_1_BASE : CHARACTER_MALE_DEATH_FALL_1, 2);
    case eVoiceKind::GIRL:
        return PlayVoice(CHARACTER_REZUR_DEATH_FALL_1, 3);
    case eVoiceKind::QUEEN:
        return PlayVoice(CHARACTER_QUEEN_FALL_1, 3);
    case eVoiceKind::WOMAN:
        return PlayVoice(AtTheBase() ? CHARACTER_FEMALE_DEATH_FALL_1_BASE : CHARACTER_FEMALE_DEATH_FALL_1, 2);
    }
}

void cAudioManager::PlayCharacterDrowningSound()
{
    ++m_CharacterDrowningSounds;
    // No base takes; the kids drown as the adults of their gender.
    switch (VoiceKind())
    {
    case eVoiceKind::BOY:
    case eVoiceKind::MAN:
        return PlayVoice(CHARACTER_MALE_DROWNING_1, 1);
    case eVoiceKind::QUEEN:
        return PlayVoice(CHARACTER_QUEEN_DROWNING_1, 3);
    case eVoiceKind::GIRL:
    case eVoiceKind::WOMAN:
        return PlayVoice(CHARACTER_FEMALE_DROWNING_1, 2);
    }
}

// Gems taken in quick succession climb a scale of notes. With n notes, a long series goes 0, 1, 2
// up to n-1, then n-2, n-3, n-2, n-1 and so on, swinging between the top three. A pause longer
// than m_fTimeBetweenGems begins again at note 0.
void cAudioManager::PlayGemSound()
{
    ++m_GemSounds;
    if (m_fGemTimer > 0.0f)
    {
        // The number is moved first and the direction turned afterwards, so the note at a turning
        // point is played once. Both ends are held within the table.
        m_GemNumber = m_bGemSoundUp ? std::min(m_GemNumber + 1, kGemNotes - 1) : std::max(m_GemNumber - 1, 0);
        // Up to the top, then down to three below it and up again.
        if (m_GemNumber == kGemNotes - 1 || m_GemNumber == 0 ||
            (!m_bGemSoundUp && m_GemNumber == kGemNotes - 3))
            m_bGemSoundUp = !m_bGemSoundUp;
    }
    else
    {
        m_GemNumber = 0;
        m_bGemSoundUp = true;
    }
    // Each gem starts the wait afresh and Update runs it down, so what counts is the gap between
    // two gems and not the length of the series.
    m_fGemTimer = m_fTimeBetweenGems;
    // A manager not woken yet has no notes to play.
    if (m_GemAudioClips == nullptr || m_GemNumber >= m_GemAudioClips->m_Size)
        return;
    // Played directly under NOT_SET, so gem notes pass no duplicate check, and StopSound and
    // ResetGame do not find them.
    PlaySound(AudioManagerAt(m_GemAudioClips, m_GemNumber), NOT_SET, false);
}

// Plays a random step for the ground of the main section. Calls are counted before the tests, so
// the counter also includes steps that stay silent, such as those during a slide.
void cAudioManager::PlayFootstepSound()
{
    ++m_FootstepSounds;
    cGameManager* game = cGameManager::GetInstance();
    if (game != nullptr)
        if (cAnimationController* animation = game->GetAnimationController())
            if (animation->IsSliding())
                return;
    cSectionsManager* sections = game != nullptr ? game->GetSectionsManager() : nullptr;
    if (sections == nullptr || !sections->m_MainSection || m_FootstepsClips == nullptr)
        return; // no ground to step on yet
    const int32_t env = static_cast<int32_t>(sections->m_MainSection->m_EnvironmentType);
    // The remainder brings the generator's number into 0 to kFootstepTakes - 1. It is drawn before
    // the environment is tested, so the generator advances even when no clip fits.
    const int32_t take = static_cast<int32_t>(m_FootstepTakes.Get() % static_cast<uint32_t>(kFootstepTakes));
    if (env < 0 || env >= m_FootstepsClips->GetLength(0))
        return;
    PlaySound(m_FootstepsClips->At(env, take), NOT_SET, false);
}

void cAudioManager::RegisterManagedClass()
{
    using namespace Managed;
    using A = cAudioManager;
    // Two sets of flags for fields that are kept out of serialization, one private and one public.
    // Fields given neither, such as m_Channels and m_MusicSource, use the builder's default.
    const uint16_t state = kFieldPrivate | kFieldNotSerialized;
    const uint16_t runTime = kFieldPublic | kFieldNotSerialized;
    // These types are used by the fields below, so they are requested before the class itself is
    // built.
    ClassOf<eSound>();
    ClassOf<eMusic>();
    ClassOf<eAmbientSwitch>();
    ClassOf<cSoundData>();
    ClassOf<cIngameSound>();
    ClassBuilder<A>(kGameAssemblyFileName, "", "cAudioManager", ClassOf<OrvexEngine::MonoBehaviour>())
        .Field("m_AmbientSwitch", &A::m_AmbientSwitch)
        .Field("m_CurrentEnvironmentAmbient", &A::m_CurrentEnvironmentAmbient, kFieldPrivate)
        .Field("m_Channels", &A::m_Channels)
        .Field("m_bChanngelAudioPaused", &A::m_bChanngelAudioPaused)
        .Field("m_SoundsPlayedOnChannel", &A::m_SoundsPlayedOnChannel)
        .Field("m_NextFreeChannel", &A::m_NextFreeChannel)
        .Field("m_Musiclips", &A::m_Musiclips)
        .Field("m_AmbientRequest", &A::m_AmbientRequest, runTime)
        .Field("m_Ambient", &A::m_Ambient)
        .Field("m_fTimeBetweenGems", &A::m_fTimeBetweenGems)
        .Field("m_fGemTimer", &A::m_fGemTimer, kFieldPrivate)
        .Field("m_GemNumber", &A::m_GemNumber, kFieldPrivate)
        .Field("m_bGemSoundUp", &A::m_bGemSoundUp, kFieldPrivate)
        .Field("m_GemAudioClips", &A::m_GemAudioClips, state)
        .Field("m_FootstepsClips", &A::m_FootstepsClips, state)
        .Field("m_bCharacterSoundsRecorded", &A::m_bCharacterSoundsRecorded, state)
        .Field("m_CharacterSoundsLoaded", &A::m_CharacterSoundsLoaded, state)
        .Field("m_bMaleSoundsLoaded", &A::m_bMaleSoundsLoaded, state)
        .Field("m_bKidSoundsLoaded", &A::m_bKidSoundsLoaded, state)
        .Field("m_LastVoice", &A::m_LastVoice, state)
        .Field("m_MusicSource", &A::m_MusicSource)
        .Field("m_CurrentMusic", &A::m_CurrentMusic)
        .Field("m_CurrentMusicSource", &A::m_CurrentMusicSource)
        .Field("m_LastFrameIncrease", &A::m_LastFrameIncrease, kFieldPrivate)
        .Field("m_LastFrameTime", &A::m_LastFrameTime, kFieldPrivate)
        .Field("m_SoundsToFadeOut", &A::m_SoundsToFadeOut)
        .Field("m_SoundsLoaded", &A::m_SoundsLoaded, state)
        .Field("m_SoundsLoadedForCharacters", &A::m_SoundsLoadedForCharacters, state)
        .Field("m_DelayedSounds", &A::m_DelayedSounds, state)
        .Field("m_IngameSounds", &A::m_IngameSounds)
        .Field("m_bMusic", &A::m_bMusic, kFieldPrivate)
        .Field("m_bSound", &A::m_bSound, kFieldPrivate)
        .Field("musicFadeRoutine", &A::musicFadeRoutine, state)
        .Field("m_Temp_SoundData", &A::m_Temp_SoundData, state)
        .Field("m_SoundsPlayed", &A::m_SoundsPlayed, state)
        .Field("m_LastSound", &A::m_LastSound, state)
        .Field("m_LastSoundDelay", &A::m_LastSoundDelay, state)
        .Field("m_LastSoundAllowedDuplicates", &A::m_LastSoundAllowedDuplicates, state)
        .Field("m_bMusicOn", &A::m_bMusicOn, state)
        .Field("m_MusicToggles", &A::m_MusicToggles, state)
        .Field("m_MusicFades", &A::m_MusicFades, state)
        .Field("m_LastFadeIn", &A::m_LastFadeIn, state)
        .Field("m_LastFadeLength", &A::m_LastFadeLength, state)
        .Field("m_LastMusic", &A::m_LastMusic, state)
        .Field("m_LastStoppedSound", &A::m_LastStoppedSound, state)
        .Field("m_bSoundOn", &A::m_bSoundOn, state)
        .Field("m_bInGameSoundsOn", &A::m_bInGameSoundsOn, state)
        .Field("m_AmbientEnvironment", &A::m_AmbientEnvironment, state)
        .Field("m_ResetGameCalls", &A::m_ResetGameCalls, state)
        .Field("m_CharacterSoundReloads", &A::m_CharacterSoundReloads, state)
        .Method<&A::Awake>("Awake", kMethodPrivate)
        .Method<&A::Start>("Start", kMethodPrivate)
        .Method<&A::Update>("Update", kMethodPrivate)
        .Method<&A::TryPlaySound>("TryPlaySound")
        .Method<&A::PlaySound>("PlaySound")
        .Method<&A::StopSound>("StopSound")
        .Method<&A::PlayMusic>("PlayMusic")
        .Method<&A::ToggleMusic>("ToggleMusic")
        .Method<&A::ToggleSound>("ToggleSound")
        .Method<&A::ToggleInGameSounds>("ToggleInGameSounds")
        .Method<&A::FadeMusic>("FadeMusic")
        .Method<&A::ChangeAmbient>("ChangeAmbient")
        .Method<&A::RegisterInGameSound>("RegisterInGameSound")
        .Method<&A::ResetGame>("ResetGame")
        .Method<&A::IsSoundLooped>("IsSoundLooped")
        .Method<&A::LoadCommonSounds>("LoadCommonSounds")
        .Method<&A::LoadMusic>("LoadMusic")
        .Method<&A::ReloadCharacterSounds>("ReloadCharacterSounds")
        .Method<&A::PlayGemSound>("PlayGemSound")
        .Method<&A::PlayFootstepSound>("PlayFootstepSound")
        .Method<&A::PlayCharacterLandSound>("PlayCharacterLandSound")
        .Method<&A::PlayCharacterImpactSound>("PlayCharacterImpactSound")
        .Method<&A::PlayCharacterDrowningSound>("PlayCharacterDrowningSound")
        .Method<&A::PlayCharacterJumpSound>("PlayCharacterJumpSound")
        .Method<&A::PlayCharacterFallSound>("PlayCharacterFallSound")
        .Done();
}
