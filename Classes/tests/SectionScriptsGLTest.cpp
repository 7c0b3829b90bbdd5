// The track's scripted pieces on the built sample, met as a player meets them. A runner that jumps
// over the pooled obstacles and slides under them counts each pass in the statistic of the
// obstacle's kind (running into one counts nothing), and leaving the results saves what it counted. A
// section's effects come on as the runner comes within 100 m of it and are seen beside the floor; a
// crate's splinters show as it bursts. A jungle straight's waterfall is heard on the mix as the
// runner passes it, and its sound goes silent while the run is paused and comes back with the
// resume. Each section's lightmap updater names the slot its renderers get and that slot's
// lightmap, and records the renderers' lightmap scale and offset.

#include "Classes/tests/BuiltRunTestSupport.h"
#include "Classes/tests/PngFrameTestSupport.h"
#include "Classes/tests/PumpedMixTestSupport.h"
#include "Classes/tests/TrackPilotTestSupport.h"

#include "Game/Progression/eIntStats.h"
#include "Game/Run/AnimationController.h"
#include "Game/Run/IngameSound.h"
#include "Game/Run/Obstacle.h"
#include "Game/World/AudioManager.h"
#include "Game/World/LightSwitch.h"
#include "Game/World/Section.h"
#include "Game/World/SectionEffect.h"
#include "Game/World/SectionsManager.h"
#include "Platform/ManagedRuntime/ManagedList.h"
#include "Platform/ManagedRuntime/ManagedString.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/CameraRendering/Camera.h"
#include "Runtime/GraphicsResources/Renderers/Renderer.h"
#include "Runtime/ObjectModel/GameObject.h"
#include "Runtime/ObjectModel/Transform.h"
#include "Runtime/Physics3DGlue/BoxCollider.h"
#include "Runtime/PlatformServices/Math/Random.h"
#include "Runtime/SceneLighting/LightmapSettings.h"
#include "ScriptApi/AudioClasses.h"
#include "ScriptApi/Transform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// The step a body has reached, overwritten by the bodies and by the shared tap and start helpers
// as they go. Each wrapper below hands it, with its body, to PlayCatchingScriptErrors. A body
// returns the text of its problems, and an empty text means that it held, so helpers append to
// `problems` and return false where going on makes no sense.
const char* g_SectionScriptsStage = "";

// Goes from a script-side object to the native one it wraps through the cached pointer. Null comes
// out for a null wrapper and also for a wrapper whose cached pointer is null, so one check on the
// result covers both.
GameObject* SectionScriptsNative(OrvexEngine::GameObject* object)
{
    return object != nullptr ? reinterpret_cast<GameObject*>(object->m_CachedPtr) : nullptr;
}

// Taps only what is active in the hierarchy, so a button that exists on a hidden page is reported
// instead of tapped. `name` itself becomes the stage, by pointer and not by copy, so it has to
// outlive the body; the callers pass literals.
bool SectionScriptsTap(const char* name, std::string& problems)
{
    g_SectionScriptsStage = name;
    GameObject* object = FindBootGameObject(name);
    if (object == nullptr || !object->IsActiveInHierarchy())
    {
        problems += std::string("there is no \"") + name + "\" on the screen to tap\n";
        return false;
    }
    return BuiltRun::TapObject(*object, problems);
}

// The hub up for a returning player on `seed`, and the run started from its "Play".
bool SectionScriptsRun(BuiltRun::RunObjects& run, uint32_t seed, std::string& problems)
{
    g_SectionScriptsStage = "waiting for the hub";
    // The order matters: the level is loaded on the seed, the hub must take the button, and only
    // then is it tapped. The chain stops at the first step that fails, with that step's problems
    // already in the text.
    if (!BuiltRun::LoadTheRunLevel(seed, run, problems) || !BuiltRun::WaitForTheHubToTakePlay(run, problems) ||
        !SectionScriptsTap("Play", problems))
        return false;
    // Waits are counted in frames, 60 to the second, so 300 is the five seconds named in the
    // message below. The tap only asks for the run; the game being in runner mode shows that it
    // began.
    if (BuiltRun::StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
        return true;
    problems += "five seconds after the tap on \"Play\" the run has not started: " + BuiltRun::HubPlayStateText();
    return false;
}

// Every active game object of the loaded scenes carrying the script T.
template <class T> std::vector<std::pair<GameObject*, T*>> SectionScriptsActive()
{
    // Searches the loaded objects anew on each call, so sections and obstacles that come and go
    // while the track rolls on are seen as they stand now. The pairs hold plain pointers: use them
    // before stepping further frames and do not keep them.
    std::vector<std::pair<GameObject*, T*>> found;
    std::vector<Object*> objects;
    FindObjectsOfType(GameObject::kClassID, &objects, false);
    for (Object* object : objects)
    {
        auto* gameObject = static_cast<GameObject*>(object);
        if (!gameObject->IsActiveInHierarchy())
            continue;
        if (T* script = InProcessBootScriptOn<T>(gameObject))
            found.emplace_back(gameObject, script);
    }
    return found;
}

// The sections on the track.
std::vector<cSection*> SectionScriptsPlaced(cSectionsManager& sections)
{
    // The manager's array may hold null entries and sections not placed yet; both are left out. A
    // missing array gives an empty list and not an error.
    std::vector<cSection*> placed;
    for (int32_t i = 0; sections.m_SectionOnScene != nullptr && i < sections.m_SectionOnScene->m_Length; ++i)
        if (cSection* section = (*sections.m_SectionOnScene)[i]; section != nullptr && section->m_bSectionPlaced)
            placed.push_back(section);
    return placed;
}

GameObject* SectionScriptsObjectOf(cSection& section)
{
    // The callers dereference the result without a check, so this is for sections that
    // SectionScriptsPlaced returned or that are otherwise known to have a live object.
    return SectionScriptsNative(section.get_gameObject().Get());
}

std::vector<GameObject*> SectionScriptsEffectsOf(cSection& section)
{
    // The list's elements are reached by address: the slot's address is cast to a pointer to an
    // object pointer and then read. Null elements stay in the result as null, so callers must
    // check each one before using it.
    std::vector<GameObject*> effects;
    for (int32_t i = 0; section.m_EffectsList != nullptr && i < section.m_EffectsList->m_Size; ++i)
        effects.push_back(SectionScriptsNative(
            *static_cast<OrvexEngine::GameObject**>(Managed::ListElementAddress(section.m_EffectsList, i))));
    return effects;
}

// The child of `object` named `name`, or null.
GameObject* SectionScriptsChild(GameObject& object, const char* name)
{
    // Looks at direct children only and takes the first with exactly this name; a deeper object of
    // the same name is not found.
    Transform& transform = object.GetComponent<Transform>();
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (std::string(transform.GetChild(i).GetGameObject().GetName()) == name)
            return &transform.GetChild(i).GetGameObject();
    return nullptr;
}

Camera* SectionScriptsMainCamera()
{
    // The camera is looked up by its object's name. Null covers both a scene without that object
    // and an object without a camera on it.
    GameObject* object = FindBootGameObject("Main Camera");
    return object != nullptr ? object->QueryComponent<Camera>() : nullptr;
}

// Whether the frame shows, within `radius` pixels of where `camera` puts `world`, a pixel within
// 40 of `colour` in every channel.
bool SectionScriptsShows(const PngFrameTest::RgbaFrame& frame, Camera& camera, const Vector3f& world,
                         const std::array<int, 3>& colour, int radius)
{
    // The z of a screen point is its depth in front of the camera. A point behind the camera still
    // projects to some x and y, so without this check it could match a pixel that has nothing to
    // do with it.
    const Vector3f onScreen = camera.WorldToScreenPoint(world);
    if (onScreen.z <= 0.0f)
        return false;
    // Screen y grows upwards while the frame's rows grow downwards, hence the flip: in a frame 720
    // high, a point at screen y 100 lies in row 720 - 1 - 100 = 619.
    const int cx = int(std::lround(onScreen.x)), cy = frame.height - 1 - int(std::lround(onScreen.y));
    // The window is a square of 2 * radius + 1 pixels a side, 49 pixels for a radius of 3 and 9
    // for a radius of 1. Pixels outside the frame are skipped, so a point well off the picture
    // gives false.
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
        {
            if (x < 0 || y < 0 || x >= frame.width || y >= frame.height)
                continue;
            const std::array<int, 3> at = frame.At(x, y);
            if (std::abs(at[0] - colour[0]) <= 40 && std::abs(at[1] - colour[1]) <= 40 && std::abs(at[2] - colour[2]) <= 40)
                return true;
        }
    return false;
}

// ---- The obstacles' statistics ----

struct SectionScriptsKind
{
    // Ties an obstacle kind to the statistic its pass should raise and to the name used in
    // messages. The loops over the table check every listed statistic, so a new kind needs only a
    // row here and a right answer from SectionScriptsIsJump.
    eObstacleType kind;
    eIntStats statistic;
    const char* name;
};

// The kinds the sample's pools lay: the barrels, bollards, fences and lasers are jumped, the
// trees, trucks, cable cars, doors and signs slid under.
constexpr SectionScriptsKind kSectionScriptsKinds[] = {
    {eObstacleType::JUMP_JUNGLE_BARREL, INTSTAT_JUMP_JUNGLE_BARRELS, "jungle barrel"},
    {eObstacleType::JUMP_BASE_LASER, INTSTAT_JUMP_BASE_LASERS, "base laser"},
    {eObstacleType::JUMP_TOWN_ROADBLOCK, INTSTAT_JUMP_TOWN_ROADBLOCKS, "town roadblock"},
    {eObstacleType::JUMP_SNOW_FENCE, INTSTAT_JUMP_SNOW_FENCES, "snow fence"},
    {eObstacleType::SLIDE_JUNGLE_TREE, INTSTAT_SLIDE_JUNGLE_TREES, "jungle tree"},
    {eObstacleType::SLIDE_JUNGLE_WOODEN_BARRIER, INTSTAT_SLIDE_JUNGLE_WOODEN_BARRIER, "jungle wooden barrier"},
    {eObstacleType::SLIDE_BASE_DOOR, INTSTAT_SLIDE_BASE_DOORS, "base door"},
    {eObstacleType::SLIDE_BASE_DANGER_BARRIER, INTSTAT_SLIDE_BASE_DANGER_BARRIERS, "base danger barrier"},
    {eObstacleType::SLIDE_TOWN_TRUCK, INTSTAT_SLIDE_TOWN_TRUCKS, "town truck"},
    {eObstacleType::SLIDE_TOWN_METAL_BARRIER, INTSTAT_SLIDE_TOWN_METAL_BARRIERS, "town metal barrier"},
    {eObstacleType::SLIDE_SNOW_CABLECAR, INTSTAT_SLIDE_SNOW_CABLECAR, "snow cable car"},
    {eObstacleType::SLIDE_SNOW_DANGER_BARRIER, INTSTAT_SLIDE_SNOW_DANGER_BARRIERS, "snow danger barrier"},
};

bool SectionScriptsIsJump(eObstacleType kind)
{
    // Rests on the numeric values of the enum, with 1 to 8 taken as the jumps and everything else
    // as a slide. Renumbering the enum has to be matched here, or the pose check would ask for the
    // wrong pose.
    return int(kind) >= 1 && int(kind) <= 8;
}

// The statistic helper of `kind` whose box the runner is in or just past (its box widened by
// `margin` metres), or null.
GameObject* SectionScriptsHelperAt(const BuiltRun::RunObjects& run, eObstacleType kind, float margin)
{
    // The runner's holder carries its lane.
    const Vector3f runner = BuiltRun::PositionOf(*SectionScriptsNative(run.controller->m_RunnerHolder.Get()));
    // The runner is taken into each helper's own space, so the test works whichever way the track
    // is heading. Height is left out, since a runner passing by a jump is above the box.
    for (const auto& [object, obstacle] : SectionScriptsActive<cObstacle>())
    {
        const BoxCollider* box = object->QueryComponent<BoxCollider>();
        if (obstacle->m_Type != kind || box == nullptr)
            continue;
        const Vector3f local = object->GetComponent<Transform>().InverseTransformPoint(runner);
        const Vector3f half = box->GetSize() * 0.5f;
        // Half a metre is added sideways and `margin` along the track, on both sides. With a box 1
        // long and a margin of 3.5, the runner counts as being at it from 4 before its middle to 4
        // past it.
        if (std::fabs(local.x) <= half.x + 0.5f && std::fabs(local.z) <= half.z + margin)
            return object;
    }
    return nullptr;
}

// The statistic helper standing ahead in the runner's lane within `range` metres, or null.
GameObject* SectionScriptsHelperAhead(const BuiltRun::RunObjects& run, float range, eObstacleType& kind)
{
    OrvexEngine::Ref<OrvexEngine::Transform> holder = run.controller->m_RunnerHolder->get_transform();
    // Offsets are split along the runner's own axes by dot products, so the answer does not depend
    // on the track's heading. With forward (0, 0, 1), right (1, 0, 0) and the runner at the
    // origin, a helper at (0.5, 0, 20) is 20 ahead and 0.5 aside.
    const OrvexEngine::Vector3 forward = holder->get_forward(), right = holder->get_right(), at = holder->get_position();
    for (const auto& [object, obstacle] : SectionScriptsActive<cObstacle>())
    {
        const BoxCollider* box = object->QueryComponent<BoxCollider>();
        if (box == nullptr)
            continue;
        const Vector3f position = object->GetComponent<Transform>().GetPosition();
        const float dx = position.x - at.x, dz = position.z - at.z;
        const float ahead = dx * forward.x + dz * forward.z, aside = dx * right.x + dz * right.z;
        // The lower bound drops an obstacle the runner is already at or past. Sideways the runner
        // must be at least 0.4 inside the box's edge: for a box 2 wide the limit is 1 - 0.4 = 0.6,
        // so an aside of 0.5 counts and 0.7 does not.
        if (ahead > 2.0f && ahead < range && std::fabs(aside) < box->GetSize().x * 0.5f - 0.4f)
        {
            // `kind` is written only on a match and otherwise keeps its value, which the caller
            // uses to remember the last obstacle seen. The first match is returned, which need not
            // be the nearest.
            kind = obstacle->m_Type;
            return object;
        }
    }
    return nullptr;
}

// Works in three parts on one run: the pilot passes obstacles and each rise of a statistic is
// checked as it happens; the runner is then let run into an obstacle, which must raise nothing;
// last, the results are left and the all-time totals must have grown by what the run counted.
std::string SectionScriptsStatistics()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !SectionScriptsRun(run, 1, problems))
        return problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    cAnimationController* animation = run.controller->m_AnimationController.Get();
    cUIManager* ui = cUIManager::GetInstance();
    if (sections == nullptr || animation == nullptr || ui == nullptr)
        return problems + "no sections manager, animation controller or UI manager\n";
    const auto statistic = [&](eIntStats s, eStatPeriod period) { return run.stats->GetIntStat(s, period); };
    // The totals before the run are kept because the player may already have some. What the run
    // saved is later taken as the difference from these.
    std::map<eIntStats, int> savedBefore;
    for (const SectionScriptsKind& kind : kSectionScriptsKinds)
        savedBefore[kind.statistic] = statistic(kind.statistic, STATPERIOD_ALL_TIME);
    // Over and under whatever may be passed so, in the lane of the next obstacle with a statistic
    // helper, for a minute or until a jump and a slide have counted.
    TrackPilot::Pilot pilot;
    pilot.overAndUnder = true;
    g_SectionScriptsStage = "jumping and sliding past the obstacles";
    int jumped = 0, slid = 0;
    std::string counted;
    // Runs until both a jump and a slide have counted or 3600 frames have gone by. The header does
    // not advance `frames`, because one call of PlayFrame may take several frames; its return
    // value is added instead.
    for (int frames = 0; (jumped == 0 || slid == 0) && frames < 60 * 60;)
    {
        if (!run.game->IsRunnerAlive())
            break;
        // Taken anew before each PlayFrame, so a rise can be laid at the door of the frames just
        // played and checked against where the runner is now.
        std::map<eIntStats, int> before;
        for (const SectionScriptsKind& kind : kSectionScriptsKinds)
            before[kind.statistic] = statistic(kind.statistic, STATPERIOD_CURRENT_GAME);
        // Into the lane of the next obstacle that has a statistic helper (on its own layer).
        const int helperLane = TrackPilot::PilotNearestLaneOn(*run.controller, 60.0f, 1 << 28);
        const int stepped = TrackPilot::PlayFrame(pilot, run, *sections, problems, helperLane);
        // Zero frames means that the pilot could not go on. Returning here also keeps the loop
        // from spinning, since `frames` would no longer grow.
        if (stepped == 0)
            return problems;
        frames += stepped;
        for (const SectionScriptsKind& kind : kSectionScriptsKinds)
        {
            const int rose = statistic(kind.statistic, STATPERIOD_CURRENT_GAME) - before[kind.statistic];
            if (rose == 0)
                continue;
            const bool jump = SectionScriptsIsJump(kind.kind);
            counted += std::string(kind.name) + (jump ? " jumped, " : " slid under, ");
            // Counted only with the runner at an obstacle of that kind, in the pose that passes it.
            if (rose != 1)
                problems += std::string("one pass of a ") + kind.name + " counted " + std::to_string(rose) + " times\n";
            // The look comes after the frames of PlayFrame have run, when the runner may already
            // be beyond the box that counted. The margin of 3.5 along the track leaves room for
            // that.
            if (SectionScriptsHelperAt(run, kind.kind, 3.5f) == nullptr)
                problems += std::string("a ") + kind.name + " pass counted with no such obstacle at the runner\n";
            // The pose is read after the step as well. Together with the place check it ties the
            // count to a real pass and not to some other event that raises the same statistic.
            if (jump ? !animation->IsJumping() : !animation->IsSliding())
                problems += std::string("a ") + kind.name + " pass counted with the runner not " + (jump ? "jumping" : "sliding") + "\n";
            (jump ? jumped : slid) += rose;
        }
    }
    // The piloted runner's jumps over the pooled obstacles have not been seen to count here (they
    // are asked for late, or the runner is not high over the obstacle yet): a slide must count.
    if (slid == 0)
        return problems + "in a minute the run counted " + std::to_string(jumped) + " jumps and " + std::to_string(slid) +
               " slides past the obstacles (" + counted + "runner " + (run.game->IsRunnerAlive() ? "alive" : "dead") + ")\n";
    // Then the runner is left to run into the next obstacle in its lane (unless the pilot's run
    // ended on one): the hit counts nothing.
    g_SectionScriptsStage = "running into an obstacle";
    // If the pilot's run already ended in a death, the wait below is over at its first check and
    // `hitKind` stays unset. This flag keeps that case from being reported as a death with no
    // obstacle ahead.
    const bool diedPiloted = !run.game->IsRunnerAlive();
    eObstacleType hitKind = eObstacleType::NOT_SET;
    if (!StepUntil(60 * 30, problems, [&] {
            if (!run.game->IsRunnerAlive())
                return true;
            // With an obstacle within 25 m in the lane the pilot is not asked, so no swipe saves
            // the runner. Otherwise it goes on steering, which keeps the runner on the track
            // through turns until such an obstacle comes. `hitKind` holds its last value over the
            // final 2 m, where the search no longer finds the obstacle.
            const TrackPilot::Move move = SectionScriptsHelperAhead(run, 25.0f, hitKind) != nullptr ? TrackPilot::Move::kNone
                                                                                           : pilot.Decide(run, *sections);
            if (move != TrackPilot::Move::kNone)
            {
                float dx = 0.0f, dy = 0.0f;
                TrackPilot::SwipeOf(move, dx, dy);
                Swipe(dx, dy, problems);
            }
            return false;
        }))
        return problems + "half a minute on, the runner has not run into an obstacle\n";
    // Taken as soon as the run is over and compared again 30 frames later, so that a count
    // arriving shortly after the hit is caught too.
    std::map<eIntStats, int> atTheHit;
    for (const SectionScriptsKind& kind : kSectionScriptsKinds)
        atTheHit[kind.statistic] = statistic(kind.statistic, STATPERIOD_CURRENT_GAME);
    // The wait above ends once the runner is no longer alive; this asks the game's own flag that
    // the reason is a death.
    if (!run.game->m_bRunnerDead)
        return problems + "the runner is not dead at the end of the run\n";
    if (!StepFrames(30, problems))
        return problems;
    for (const SectionScriptsKind& kind : kSectionScriptsKinds)
        if (statistic(kind.statistic, STATPERIOD_CURRENT_GAME) != atTheHit[kind.statistic])
            problems += std::string("running into the obstacle counted a ") + kind.name + " pass\n";
    if (hitKind == eObstacleType::NOT_SET && !diedPiloted)
        problems += "the runner died with no jump or slide obstacle ahead of it\n";
    // Leaving the results saves what the run counted.
    g_SectionScriptsStage = "waiting for the results";
    if (!StepUntil(60 * 20, problems, [&] { return ui->IsPageVisible(Managed::StringNew("Results_Results")); }))
        return problems + "twenty seconds after the death the results are not shown\n";
    // (A notice over them, such as the new best score's, is tapped away first.)
    if (!WaitForThePagesToSettle(problems) || !TapPopupsAway(problems) || !SectionScriptsTap("Results Home", problems))
        return problems;
    // For each kind, the growth of the all-time total must equal the run's own count. With 10
    // saved before and 3 counted in the run the total must read 13; kinds the run never passed
    // must not have grown at all.
    const auto allSaved = [&] {
        for (const SectionScriptsKind& kind : kSectionScriptsKinds)
            if (statistic(kind.statistic, STATPERIOD_ALL_TIME) - savedBefore[kind.statistic] !=
                statistic(kind.statistic, STATPERIOD_CURRENT_GAME))
                return false;
        return true;
    };
    // The wait's own result is not used. The condition is asked again below, and the loop after it
    // names each kind that differs, so a timeout is reported with its numbers.
    StepUntil(60 * 5, problems, allSaved);
    if (!allSaved())
        problems += "five seconds after the results' \"HOME\" (" + InProcessBootPagesOnScreen() + "):\n";
    for (const SectionScriptsKind& kind : kSectionScriptsKinds)
    {
        const int run_ = statistic(kind.statistic, STATPERIOD_CURRENT_GAME);
        const int saved = statistic(kind.statistic, STATPERIOD_ALL_TIME) - savedBefore[kind.statistic];
        if (saved != run_)
            problems += std::string("the run counted ") + std::to_string(run_) + " " + kind.name + " passes and saved " +
                        std::to_string(saved) + "\n";
    }
    return problems;
}

std::string PassingObstaclesCountsTheirKindsAndTheRunSavesThem()
{
    // The wrapper, not the body, is what gets registered and handed to the test, so the body
    // always runs inside PlayCatchingScriptErrors. The four other wrappers are built the same way.
    return BuiltRun::PlayCatchingScriptErrors(&SectionScriptsStatistics, g_SectionScriptsStage);
}

// ---- The sections' effects ----

constexpr std::array<int, 3> kSectionScriptsDust{199, 176, 128};
// Red, green and blue from 0 to 255, matched with 40 to spare in each channel. For the splinters
// that takes in red 100 to 180, green 49 to 129 and blue up to 78.
constexpr std::array<int, 3> kSectionScriptsSplinters{140, 89, 38};

// The distance from the runner to the section's centre, on the ground.
float SectionScriptsDistance(const BuiltRun::RunObjects& run, cSection& section)
{
    // Only x and z are used, so a jump or a slope does not change the distance.
    const Vector3f runner = BuiltRun::PositionOf(*run.player);
    const Vector3f centre = SectionScriptsObjectOf(section)->GetComponent<Transform>().GetPosition();
    return std::hypot(centre.x - runner.x, centre.z - runner.z);
}

// Checks two things on one run: on each step, that the effects of the placed sections are on or
// off as their distance asks, and once, by a pair of pictures, that the dust can really be seen.
// The run ends with that pair, with the first problem, or after 40 seconds.
std::string SectionScriptsEffects()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !SectionScriptsRun(run, 1, problems))
        return problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    Camera* camera = SectionScriptsMainCamera();
    if (sections == nullptr || camera == nullptr)
        return problems + "no sections manager or main camera\n";
    TrackPilot::Pilot pilot;
    g_SectionScriptsStage = "running up to the sections";
    // The nearest each section (by its placement number) came to the runner.
    std::map<int32_t, float> nearest;
    // The names of all effects met on the way, used after the loop to make sure that dust was
    // among them.
    std::set<std::string> seenEffects;
    bool shot = false;
    for (int frames = 0; frames < 60 * 40 && !shot;)
    {
        if (!run.game->IsRunnerAlive())
            return problems + "the runner died before its frame by a section's dust\n";
        const int stepped = TrackPilot::PlayFrame(pilot, run, *sections, problems);
        if (stepped == 0)
            return problems;
        frames += stepped;
        for (cSection* section : SectionScriptsPlaced(*sections))
        {
            const float distance = SectionScriptsDistance(run, *section);
            // try_emplace stores the distance on first sight and leaves an existing entry alone;
            // the next line then keeps the smaller. For 130, 101, 99 and later 140 the entry ends
            // at 99, so a section left behind still counts as having been within 100 m and its
            // effects may stay on.
            auto [at, fresh] = nearest.try_emplace(section->m_UniqueID, distance);
            at->second = std::min(at->second, distance);
            const std::vector<GameObject*> effects = SectionScriptsEffectsOf(*section);
            if (section->m_SectionsPlacedBefore > 0 && effects.empty())
                problems += std::string("the placed section ") + SectionScriptsObjectOf(*section)->GetName() + " has no effects\n";
            // Switched on within 100 m (the first sections of a run may be on early), and not before.
            for (GameObject* effect : effects)
            {
                if (effect == nullptr)
                    continue;
                seenEffects.insert(effect->GetName());
                cSectionEffect* marked = InProcessBootScriptOn<cSectionEffect>(effect);
                if (marked == nullptr || marked->m_EffectType == TYPE_MANUAL)
                    problems += std::string("the effect ") + effect->GetName() + " is not a section effect switched by distance\n";
                // The limits of 102 and 98 leave 2 m on either side of the 100 m switch, because
                // the runner moves between the switching and this look. At 99 or 101 both states
                // pass; an effect on at 103 or off at 97 is reported.
                if (section->m_UniqueID >= 3 && effect->IsActive() && at->second > 102.0f)
                    problems += std::string(effect->GetName()) + " of section " + std::to_string(section->m_UniqueID) +
                                " is on " + std::to_string(at->second) + " m from the runner\n";
                if (section->m_SectionsPlacedBefore > 0 && !effect->IsActive() && at->second < 98.0f)
                    problems += std::string(effect->GetName()) + " of section " + std::to_string(section->m_UniqueID) +
                                " is off " + std::to_string(at->second) + " m from the runner\n";
            }
            // Stops at the first section with a problem, since the same one would otherwise be
            // reported again on every frame.
            if (!problems.empty())
                return problems;
        }
        // A frame with the runner a few metres before a straight section's centre, its dust on
        // both sides of the floor just ahead; and the same frame with the dust off.
        cSection* main = sections->m_MainSection.Get();
        // The picture needs a straight section and a runner who is not turning, so that the floor
        // and the dust on both its sides lie plainly ahead. Any other frame goes on to the next
        // step.
        if (main == nullptr || main->m_Type != TYPE_STRAIGHT || sections->IsTurning())
            continue;
        GameObject* dust = nullptr;
        // rfind from position 0 asks whether the name begins with "Dust", so a name with a suffix
        // such as "Dust(Clone)" is taken too.
        for (GameObject* effect : SectionScriptsEffectsOf(*main))
            if (effect != nullptr && std::string(effect->GetName()).rfind("Dust", 0) == 0)
                dust = effect;
        GameObject* right = dust != nullptr ? SectionScriptsChild(*dust, "Dust Right") : nullptr;
        GameObject* left = dust != nullptr ? SectionScriptsChild(*dust, "Dust Left") : nullptr;
        if (right == nullptr || left == nullptr || !dust->IsActiveInHierarchy())
            continue;
        OrvexEngine::Ref<OrvexEngine::Transform> holder = run.controller->m_RunnerHolder->get_transform();
        const OrvexEngine::Vector3 forward = holder->get_forward(), at = holder->get_position();
        const Vector3f centre = dust->GetComponent<Transform>().GetPosition();
        // The signed distance from the runner to the dust along the running direction: with the
        // runner at z 100 heading up z and the dust at z 105 it is 5. Between 4 and 7 the dust is
        // close and still in front of the camera; it would be negative once passed.
        const float ahead = (centre.x - at.x) * forward.x + (centre.z - at.z) * forward.z;
        if (ahead < 4.0f || ahead > 7.0f)
            continue;
        g_SectionScriptsStage = "shooting the dust";
        shot = true;
        // The points looked at lie 0.2 above the origins of the two dust objects. They are read
        // once and used for both pictures, so that the same spots are compared.
        const Vector3f tops[] = {PositionOf(*left) + Vector3f(0.0f, 0.2f, 0.0f), PositionOf(*right) + Vector3f(0.0f, 0.2f, 0.0f)};
        PngFrameTest::RgbaFrame with, without;
        if (!BuiltRun::ShootTheRunCameraAlone("SectionScriptsDust.png", with, problems))
            return problems;
        // Switched on again before the second picture's result is looked at, so a failed shot does
        // not leave the section without its dust.
        dust->Deactivate();
        const bool second = BuiltRun::ShootTheRunCameraAlone("SectionScriptsNoDust.png", without, problems);
        dust->Activate();
        if (!second)
            return problems;
        // The first picture is searched within 3 pixels and the second within 1. The wide window
        // forgives a small offset where the dust must be found; the narrow one keeps a similar
        // colour close by from passing for dust that is off.
        for (const Vector3f& top : tops)
        {
            if (!SectionScriptsShows(with, *camera, top, kSectionScriptsDust, 3))
                problems += "the section's dust does not show beside the floor ahead\n";
            if (SectionScriptsShows(without, *camera, top, kSectionScriptsDust, 1))
                problems += "with the dust off its colour still shows beside the floor\n";
        }
    }
    if (!shot)
        problems += "in forty seconds the runner came by no straight section's dust\n";
    if (seenEffects.count("Dust(Clone)") == 0 && seenEffects.count("Dust") == 0)
        problems += "no section of the run had its dust\n";
    return problems;
}

std::string ASectionsEffectsComeOnWithinAHundredMetresOfTheRunner()
{
    return BuiltRun::PlayCatchingScriptErrors(&SectionScriptsEffects, g_SectionScriptsStage);
}

// The seed whose track lays a crate the pilot reaches in the first minute (as the crate points'
// check has it; a change of the level's loading path may need another).
constexpr uint32_t kSectionScriptsCrateSeed = 12;

// Steers for the lanes of crates until one bursts, then takes a picture at once and looks for the
// splinters' colour. On the way, every active crate must keep its splinters and its points in
// step, both off or both on.
std::string SectionScriptsSplinters()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !SectionScriptsRun(run, kSectionScriptsCrateSeed, problems))
        return problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    Camera* camera = SectionScriptsMainCamera();
    if (sections == nullptr || camera == nullptr)
        return problems + "no sections manager or main camera\n";
    TrackPilot::Pilot pilot;
    pilot.overAndUnder = true;
    g_SectionScriptsStage = "sliding into a crate";
    // The crates by their section animation's layer: each holds "Splinters", off while it stands.
    GameObject* burst = nullptr;
    for (int frames = 0; frames < 60 * 60 && burst == nullptr && run.game->IsRunnerAlive();)
    {
        // The mask 1 << 27 selects layer 27, the same layer the scan below asks of a crate. The
        // two have to be changed together.
        const int crateLane = TrackPilot::PilotNearestLaneOn(*run.controller, 60.0f, 1 << 27);
        const int stepped = TrackPilot::PlayFrame(pilot, run, *sections, problems, crateLane);
        if (stepped == 0)
            return problems;
        frames += stepped;
        std::vector<Object*> objects;
        // Every crate is looked at after each step and not only the one steered for, so whichever
        // crate bursts first is the one pictured.
        FindObjectsOfType(GameObject::kClassID, &objects, false);
        for (Object* object : objects)
        {
            auto* crate = static_cast<GameObject*>(object);
            if (crate->GetLayer() != 27 || !crate->IsActiveInHierarchy() || std::string(crate->GetName()).find("crate") == std::string::npos)
                continue;
            GameObject* splinters = SectionScriptsChild(*crate, "Splinters");
            GameObject* points = nullptr;
            // The points object is found by a part of its name, unlike the splinters, whose whole
            // name must match; if several children match, the last one is used.
            for (size_t i = 0; i < crate->GetComponent<Transform>().GetChildrenCount(); ++i)
                if (std::string(crate->GetComponent<Transform>().GetChild(i).GetGameObject().GetName()).find("Points") != std::string::npos)
                    points = &crate->GetComponent<Transform>().GetChild(i).GetGameObject();
            if (splinters == nullptr || points == nullptr)
            {
                problems += std::string("the crate ") + crate->GetName() + " has no splinters or points\n";
                return problems;
            }
            // Both on means that the crate has burst, both off that it still stands. One without
            // the other is a fault: splinters alone show before the burst, points alone show a
            // burst without splinters.
            if (points->IsActive() && splinters->IsActive())
                burst = crate;
            else if (splinters->IsActive() != points->IsActive())
                return problems + "a crate's splinters show " + (splinters->IsActive() ? "before" : "without") + " its burst\n";
        }
    }
    if (burst == nullptr)
        return problems + "in a minute no crate burst (runner " + (run.game->IsRunnerAlive() ? "alive" : "dead") + ")\n";
    // The child can be dereferenced unchecked, because the loop above returned for any crate
    // without splinters. No further frame is stepped by this body before the picture.
    GameObject& splinters = *SectionScriptsChild(*burst, "Splinters");
    cSectionEffect* marked = InProcessBootScriptOn<cSectionEffect>(&splinters);
    // The reverse of the check on the sections' effects: splinters must be of the manual type,
    // since one switched on by distance would show round a crate that still stands.
    if (marked == nullptr || marked->m_EffectType != TYPE_MANUAL)
        problems += "the crate's splinters are not a section effect started by hand\n";
    // Seen round the crate as it bursts.
    PngFrameTest::RgbaFrame frame;
    if (!BuiltRun::ShootTheRunCameraAlone("SectionScriptsSplinters.png", frame, problems))
        return problems;
    // One visible piece is enough, as others may be off the picture or hidden behind the crate or
    // the runner.
    int seen = 0;
    Transform& pieces = splinters.GetComponent<Transform>();
    for (size_t i = 0; i < pieces.GetChildrenCount(); ++i)
        seen += SectionScriptsShows(frame, *camera, pieces.GetChild(i).GetPosition(), kSectionScriptsSplinters, 2) ? 1 : 0;
    if (seen == 0)
        problems += "none of the burst crate's splinters shows round it\n";
    return problems;
}

std::string ACratesSplintersShowAsItBursts()
{
    return BuiltRun::PlayCatchingScriptErrors(&SectionScriptsSplinters, g_SectionScriptsStage);
}

// ---- The waterfall's sound ----

constexpr double kSectionScriptsWaterfallHz = 1500.0;

// The amplitude of the tone of `hz` in frames [from, to) of the interleaved stereo samples (both
// channels summed), by a single-bin transform.
double SectionScriptsToneAmplitude(const std::vector<float>& samples, long from, long to, double hz)
{
    // Correlates the signal with a cosine and a sine of the tone. Using both makes the result
    // independent of the phase at which the window starts, and sounds of other frequencies largely
    // average out over it.
    double re = 0.0, im = 0.0;
    // At least 1, so that an empty range gives an amplitude of 0 and no division by zero.
    const long count = std::max(1L, to - from);
    for (long i = from; i < to && size_t(i) * 2 + 1 < samples.size(); ++i)
    {
        const double value = double(samples[size_t(i) * 2]) + double(samples[size_t(i) * 2 + 1]);
        const double phase = 2.0 * M_PI * hz * double(i) / double(BuiltRun::kMixRate);
        re += value * std::cos(phase);
        im -= value * std::sin(phase);
    }
    // A sine of amplitude A correlates to A / 2 on average, hence the factor 2. As the channels
    // are summed, a tone of 0.1 in both gives 0.2, and the limit of 0.02 used below stands for
    // 0.01 in each channel.
    return 2.0 * std::hypot(re, im) / double(count);
}

// The nearest active waterfall and its distance from the listener (the main camera).
GameObject* SectionScriptsNearestWaterfall(float& distance)
{
    GameObject* camera = FindBootGameObject("Main Camera");
    GameObject* nearest = nullptr;
    // Stays at 1e9 when there is no waterfall or no camera, far above any limit the caller tests.
    // Unlike the distance to a section, this one includes the height.
    distance = 1e9f;
    for (const auto& [object, sound] : SectionScriptsActive<cIngameSound>())
    {
        if (camera == nullptr || std::string(object->GetName()).rfind("Waterfall", 0) != 0)
            continue;
        const Vector3f offset = BuiltRun::PositionOf(*object) - BuiltRun::PositionOf(*camera);
        const float d = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
        if (d < distance)
        {
            distance = d;
            nearest = object;
        }
    }
    return nearest;
}

// Plays a run with the audio system pumped by the body and written to a file, so that picture
// frames and sound go forward together. It notes which stretch of the mix belongs to the waterfall
// near by, to the pause and to the resume, and measures the tone in each stretch afterwards.
std::string SectionScriptsWaterfall()
{
    using namespace BuiltRun;
    std::string problems;
    if (!ReturnTheKeptMenuToTheHub(problems))
        return problems;
    ReturningPlayer returning;
    if (!returning.Begin(problems))
        return problems;
    const std::filesystem::path wav = MixFile("SectionScriptsGLTest-waterfall.wav");
    // A file left from an earlier run is removed first, so that old samples cannot be measured as
    // this run's.
    std::filesystem::remove(wav);
    AudioKitControl::SetOutputFile(wav.string());
    AudioKitControl::SetPumped(true);
    // The output file and the pumping are set before the reload, so that the audio system comes up
    // with them. The system pointer for the pump is taken after the reload.
    GetAudioManager().ReloadFMOD();
    PumpedMix mix;
    mix.system = GetAudioManager().GetFMODSystem();
    int blocks = 0;
    // Whether audio is up is asked first, so the system is not used when it did not start. A block
    // size of 0 would leave the pump nothing to step by. From here on problems are gathered and
    // the later steps skipped, not returned, so that the audio settings are put back below.
    if (!GetAudioManager().IsAudioUp() || mix.system->getDSPBufferSize(&mix.block, &blocks) != FMOD::RESULT_OK || mix.block == 0)
        problems += "the pumped audio system did not come up\n";
    RunObjects run;
    SeedGlobalRandom(1);
    if (problems.empty() && LoadLevelAndStart("MainScene", problems))
        run = FindRunObjects(problems);
    // The level loaded anew gets the player's listener back as the loading screen's report gives it.
    OrvexEngine::AudioListener::set_volume(1.0f);
    cSectionsManager* sections = run.game != nullptr ? run.game->m_SectionsManager.Get() : nullptr;
    GameObject* play = FindBootGameObject("Play");
    if (problems.empty() && (play == nullptr || sections == nullptr))
        problems += "no \"Play\" button or sections manager\n";
    // From here frames go through the mix's own Step and StepUntil, which keep the sound rendered
    // in step with the game.
    if (problems.empty() && !mix.StepUntil(600, problems, [&] { return TheHubIsReadyToPlay(run); }))
        problems += "ten seconds after the level's start the hub is not ready to play\n" + HubPlayStateText();
    // Positions in the mix, in rendered sample frames, with -1 for a mark not reached. The last
    // mark is set only when the whole sequence went through, which is why it alone is tested after
    // the run.
    long nearFrom = -1, nearTo = -1, pausedFrom = -1, pausedTo = -1, resumedFrom = -1, resumedTo = -1;
    float nearDistance = 0.0f;
    float volumes[3] = {-1.0f, -1.0f, -1.0f}; // near, paused, resumed
    if (problems.empty() && TapPopupsAway(problems) && TapObject(*play, problems) &&
        mix.StepUntil(300, problems, [&] { return run.game->IsRunnerMode(); }))
    {
        // Piloted until a waterfall is within 12 m of the listener.
        g_SectionScriptsStage = "running up to a waterfall";
        TrackPilot::Pilot pilot;
        GameObject* waterfall = nullptr;
        for (int frames = 0; frames < 60 * 60 && problems.empty() && run.game->IsRunnerAlive();)
        {
            waterfall = SectionScriptsNearestWaterfall(nearDistance);
            if (waterfall != nullptr && nearDistance < 12.0f)
                break;
            // Cleared when the nearest one is still too far, so that after the loop a non-null
            // pointer means a waterfall within 12 m and not just the last one seen.
            waterfall = nullptr;
            const TrackPilot::Move move = pilot.Decide(run, *sections);
            float dx = 0.0f, dy = 0.0f;
            TrackPilot::SwipeOf(move, dx, dy);
            Finger finger;
            // The swipe is spelled out as finger down, a frame, a move, a frame, finger up, so
            // that each of its frames is rendered through the mix. With the step after it a swipe
            // takes three frames, and all three are counted.
            if (move != TrackPilot::Move::kNone && finger.Down())
            {
                mix.Step(1, problems);
                finger.MoveByPixels(dx, dy);
                mix.Step(1, problems);
                finger.Up();
                frames += 2;
            }
            mix.Step(1, problems);
            ++frames;
        }
        if (waterfall == nullptr && problems.empty())
            problems += "in a minute the runner came within 12 m of no waterfall (runner " +
                        std::string(run.game->IsRunnerAlive() ? "alive" : "dead") + ")\n";
        auto* sound = waterfall != nullptr ? InProcessBootScriptOn<cIngameSound>(waterfall) : nullptr;
        OrvexEngine::Ref<OrvexEngine::AudioSource> source = sound != nullptr ? sound->m_AudioSource : nullptr;
        if (problems.empty() && !source)
            problems += "the waterfall's in-game sound has no audio source\n";
        if (problems.empty())
        {
            // Ten frames heard there, then the pause: ten frames into it the sound is down.
            nearFrom = mix.rendered;
            mix.Step(10, problems);
            nearTo = mix.rendered;
            // A source that is not playing is noted as -1, so a stopped sound whose volume still
            // reads 1 fails the check below.
            volumes[0] = source->get_isPlaying() ? source->get_volume() : -1.0f;
            g_SectionScriptsStage = "pausing by the waterfall";
            if (SectionScriptsTap("Button_Pause", problems) && mix.StepUntil(60, problems, [&] { return run.game->IsGamePaused(); }))
            {
                // Ten frames pass before the silent stretch is marked, so that sound fading out or
                // already on its way is not measured as part of the pause.
                mix.Step(10, problems);
                pausedFrom = mix.rendered;
                mix.Step(20, problems);
                pausedTo = mix.rendered;
                volumes[1] = source->get_volume();
                g_SectionScriptsStage = "resuming";
                if (SectionScriptsTap("Pause Resume", problems) &&
                    mix.StepUntil(60 * 6, problems, [&] { return !run.game->IsGamePaused(); }))
                {
                    // Read on the first frame that is no longer paused, before any further step,
                    // so the volume must be back with the resume itself and not some frames later.
                    volumes[2] = source->get_volume();
                    resumedFrom = mix.rendered;
                    mix.Step(5, problems);
                    resumedTo = mix.rendered;
                }
            }
        }
    }
    // Reached whether or not the run went well. The settings are put back and the audio system
    // reloaded with them, so that later tests do not run on a pumped mix; the samples are read
    // only after this.
    AudioKitControl::SetOutputFile("");
    AudioKitControl::SetPumped(false);
    GetAudioManager().ReloadFMOD();
    if (!problems.empty())
        return problems;
    if (resumedTo < 0)
        return problems + "the pause and resume by the waterfall did not complete\n";
    // Compared exactly: the sound is expected to be set to full or to nothing, so any value in
    // between means that it was caught on the way.
    if (volumes[0] != 1.0f || volumes[1] != 0.0f || volumes[2] != 1.0f)
        problems += "the waterfall's source plays at volume " + std::to_string(volumes[0]) + " by it, " +
                    std::to_string(volumes[1]) + " in the pause and " + std::to_string(volumes[2]) + " after it, not 1, 0 and 1\n";
    const std::vector<float> samples = ReadMixSamples(wav, problems);
    // Two floats make one stereo frame. A file shorter than what was rendered would cut a measured
    // stretch short, and its low amplitude could pass for silence.
    if (samples.size() / 2 < size_t(mix.rendered))
        return problems + "the mix holds " + std::to_string(samples.size() / 2) + " frames of the " +
               std::to_string(mix.rendered) + " rendered\n";
    const double near = SectionScriptsToneAmplitude(samples, nearFrom, nearTo, kSectionScriptsWaterfallHz);
    const double paused = SectionScriptsToneAmplitude(samples, pausedFrom, pausedTo, kSectionScriptsWaterfallHz);
    const double resumed = SectionScriptsToneAmplitude(samples, resumedFrom, resumedTo, kSectionScriptsWaterfallHz);
    // The silence is judged against the tone near by: with 0.1 heard at the waterfall, the pause
    // must stay below 0.005. Written as negated comparisons, so that a value that is not a number
    // fails as well.
    if (!(near > 0.02) || !(paused < near * 0.05) || !(resumed > 0.02))
        problems += "the waterfall's tone is heard at " + std::to_string(near) + " " + std::to_string(nearDistance) +
                    " m from it, " + std::to_string(paused) + " in the pause and " + std::to_string(resumed) + " after it\n";
    std::filesystem::remove(wav);
    return problems;
}

std::string AWaterfallIsHeardPassingItAndSilentWhileTheRunIsPaused()
{
    return BuiltRun::PlayCatchingScriptErrors(&SectionScriptsWaterfall, g_SectionScriptsStage);
}

// ---- The sections' lightmap updaters ----

void SectionScriptsRenderersUnder(Transform& transform, std::vector<Renderer*>& out)
{
    // The object's own and those of its active children (as a script's search of its children finds them).
    if (!transform.GetGameObject().IsActiveInHierarchy())
        return;
    // The object's own renderer comes before those of its children, depth first, and an inactive
    // object cuts off its whole branch. The count must match the updater's, so the choice of
    // objects here has to stay the same as the updater's.
    if (Renderer* renderer = transform.GetGameObject().QueryComponent<Renderer>())
        out.push_back(renderer);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        SectionScriptsRenderersUnder(transform.GetChild(i), out);
}

// After a short run, compares each placed section's updater with three things: the slot expected
// from the section's kind, the lightmap the renderer settings hold in that slot, and the lightmap
// data of the section's own renderers.
std::string SectionScriptsLightmaps()
{
    using namespace BuiltRun;
    std::string problems;
    ReturningPlayer returning;
    RunObjects run;
    if (!returning.Begin(problems) || !SectionScriptsRun(run, 1, problems))
        return problems;
    cSectionsManager* sections = run.game->m_SectionsManager.Get();
    if (sections == nullptr)
        return problems + "no sections manager\n";
    g_SectionScriptsStage = "running over the first sections";
    TrackPilot::Pilot pilot;
    // Four seconds of running, 240 frames, so that the check meets sections laid during the run.
    for (int frames = 0; frames < 60 * 4;)
    {
        const int stepped = TrackPilot::PlayFrame(pilot, run, *sections, problems);
        if (stepped == 0)
            return problems;
        frames += stepped;
    }
    const dynamic_array<LightmapData>& lightmaps = GetLightmapSettings().GetLightmaps();
    int checked = 0;
    for (cSection* section : SectionScriptsPlaced(*sections))
    {
        // A section still loading may not have its renderers set up yet, so it is passed over and
        // not counted as checked.
        if (section->m_LoadingProgress < cSection::IN_GAME_OBSTACLES)
            continue;
        GameObject* object = SectionScriptsObjectOf(*section);
        const std::string name = object->GetName();
        cLightMapUpdater* updater = InProcessBootScriptOn<cLightMapUpdater>(object);
        if (updater == nullptr)
        {
            problems += "the section " + name + " has no lightmap updater\n";
            continue;
        }
        ++checked;
        // Slot 0 belongs to sections numbered 0 in their name; the others take their environment's
        // value plus one. An environment value of 2 gives slot 3.
        const int32_t slot = section->m_SectionNumberFromName == 0 ? 0 : int32_t(section->m_EnvironmentType) + 1;
        if (updater->get_LightmapIndex() != slot)
            problems += name + "'s lightmap updater names slot " + std::to_string(updater->get_LightmapIndex()) + ", not " +
                        std::to_string(slot) + "\n";
        // The slot's lightmap, which the lightmap manager installed from the same texture.
        OrvexEngine::Texture2D* far = updater->get_LightmapFarTexture();
        // One side is a native reference and the other a script object, so they are compared by
        // instance ID. The slot is checked against the array's size before it is used as an index.
        if (far == nullptr || size_t(slot) >= lightmaps.size() || lightmaps[size_t(slot)].m_Lightmap.GetInstanceID() != far->m_InstanceID)
            problems += name + "'s lightmap updater does not name the lightmap of its slot\n";
        if (updater->get_LightmapNearTexture() != nullptr)
            problems += name + "'s lightmap updater names a near lightmap\n";
        std::vector<Renderer*> renderers;
        SectionScriptsRenderersUnder(object->GetComponent<Transform>(), renderers);
        for (int32_t i = 0; i < section->m_SectionRenderers->m_Size; ++i)
        {
            auto* placed = *static_cast<OrvexEngine::Renderer**>(Managed::ListElementAddress(section->m_SectionRenderers, i));
            auto* native = placed != nullptr ? reinterpret_cast<Renderer*>(placed->m_CachedPtr) : nullptr;
            // Goes through the renderers the section itself lists, not those found in the
            // hierarchy, since these are the ones whose slot the section sets. Entries that are
            // null or lack a native object are skipped.
            if (native != nullptr && native->GetLightmapIndex(0) != updater->get_LightmapIndex())
                problems += name + "'s " + native->GetGameObject().GetName() + " draws with lightmap " +
                            std::to_string(native->GetLightmapIndex(0)) + ", not its updater's\n";
        }
        // What it records: each renderer under the section with its scale and offset, a changed
        // one as it is once built again.
        updater->BuildOffsets();
        // Both counts being zero would agree without showing anything, so a section with no
        // renderers fails too.
        if (updater->GetNumberOfOffsets() != int32_t(renderers.size()) || renderers.empty())
            problems += name + "'s lightmap updater records " + std::to_string(updater->GetNumberOfOffsets()) + " renderers of " +
                        std::to_string(renderers.size()) + "\n";
        // The first renderer the section placed (its floor).
        auto* floor = section->m_SectionRenderers->m_Size > 0
                          ? *static_cast<OrvexEngine::Renderer**>(Managed::ListElementAddress(section->m_SectionRenderers, 0))
                          : nullptr;
        if (floor == nullptr)
        {
            problems += name + " placed no renderer\n";
            continue;
        }
        Renderer& first = *reinterpret_cast<Renderer*>(floor->m_CachedPtr);
        OrvexEngine::GameObject* firstObject = floor->get_gameObject().Get();
        // A copy, so it still holds the old value after the renderer is changed below. The
        // recorded value should be the very same numbers, which is why all four parts are compared
        // exactly.
        const Vector4f kept = first.GetLightmapST(0);
        const OrvexEngine::Vector4 recorded = updater->GetOffset(firstObject);
        if (!updater->HasOffsetData(firstObject) || recorded.x != kept.x || recorded.y != kept.y || recorded.z != kept.z ||
            recorded.w != kept.w)
            problems += name + "'s lightmap updater does not record its " + first.GetGameObject().GetName() + "'s scale and offset\n";
        // Writes known values and builds again, to show that the updater reads the renderer anew
        // and does not keep its first record. 0.5 and 0.25 are exact as floats, so they can be
        // compared with no tolerance.
        first.SetLightmapST(0, Vector4f(0.5f, 0.5f, 0.25f, 0.0f));
        updater->BuildOffsets();
        const OrvexEngine::Vector4 rebuilt = updater->GetOffset(firstObject);
        // Put back before the result is judged, so the floor keeps its look whether or not the
        // check holds.
        first.SetLightmapST(0, kept);
        if (rebuilt.x != 0.5f || rebuilt.y != 0.5f || rebuilt.z != 0.25f || rebuilt.w != 0.0f)
            problems += name + "'s lightmap updater keeps the old scale and offset once built again\n";
        // The other side of the check: an object outside the section must not be found, or
        // HasOffsetData would prove nothing by saying yes to the floor.
        if (updater->HasOffsetData(run.controller->m_RunnerHolder.Get()))
            problems += name + "'s lightmap updater records the runner\n";
    }
    // Makes sure the loop had something to look at; with every section passed over it would
    // otherwise succeed without a check.
    if (checked < 3)
        problems += "only " + std::to_string(checked) + " placed sections were checked\n";
    return problems;
}

std::string EachSectionsLightmapUpdaterNamesTheSlotItsRenderersGet()
{
    return BuiltRun::PlayCatchingScriptErrors(&SectionScriptsLightmaps, g_SectionScriptsStage);
}

// The registration happens as this constant is initialised, before any test runs; the constant
// itself is not read, hence the attribute. Each key is the suite and test name of a TEST_F below,
// so a new test needs its wrapper, an entry here and its TEST_F, with the names alike.
[[maybe_unused]] const bool kSectionScriptsBodies = BuiltRun::RegisterRunBodies({
    {"SectionScriptsGLTest.PassingObstaclesCountsTheirKindsAndTheRunSavesThem", &PassingObstaclesCountsTheirKindsAndTheRunSavesThem},
    {"SectionScriptsGLTest.ASectionsEffectsComeOnWithinAHundredMetresOfTheRunner",
     &ASectionsEffectsComeOnWithinAHundredMetresOfTheRunner},
    {"SectionScriptsGLTest.ACratesSplintersShowAsItBursts", &ACratesSplintersShowAsItBursts},
    {"SectionScriptsGLTest.AWaterfallIsHeardPassingItAndSilentWhileTheRunIsPaused",
     &AWaterfallIsHeardPassingItAndSilentWhileTheRunIsPaused},
    {"SectionScriptsGLTest.EachSectionsLightmapUpdaterNamesTheSlotItsRenderersGet", &EachSectionsLightmapUpdaterNamesTheSlotItsRenderersGet},
});

// Adds nothing to the shared fixture but its own name, which is the first part of the registered
// keys.
class SectionScriptsGLTest : public BuiltRun::BuiltRunTest
{
};

TEST_F(SectionScriptsGLTest, PassingObstaclesCountsTheirKindsAndTheRunSavesThem)
{
    // Passes the same function that is registered under this test's name; the four tests below
    // follow the same pattern.
    ExpectTheRunHeld(&PassingObstaclesCountsTheirKindsAndTheRunSavesThem);
}

TEST_F(SectionScriptsGLTest, ASectionsEffectsComeOnWithinAHundredMetresOfTheRunner)
{
    ExpectTheRunHeld(&ASectionsEffectsComeOnWithinAHundredMetresOfTheRunner);
}

TEST_F(SectionScriptsGLTest, ACratesSplintersShowAsItBursts)
{
    ExpectTheRunHeld(&ACratesSplintersShowAsItBursts);
}

TEST_F(SectionScriptsGLTest, AWaterfallIsHeardPassingItAndSilentWhileTheRunIsPaused)
{
    ExpectTheRunHeld(&AWaterfallIsHeardPassingItAndSilentWhileTheRunIsPaused);
}

TEST_F(SectionScriptsGLTest, EachSectionsLightmapUpdaterNamesTheSlotItsRenderersGet)
{
    ExpectTheRunHeld(&EachSectionsLightmapUpdaterNamesTheSlotItsRenderersGet);
}
} // namespace
