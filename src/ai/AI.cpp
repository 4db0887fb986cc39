// The computer player's data, catalogue and order of work in a tick.
#include "ai/AI.h"

#include <iostream>
#include <string>

#include "ai/AnswerInt.h"
#include "ai/Captain.h"
#include "ai/Equate.h"
#include "ai/InstalledAIs.h"
#include "ai/Publish.h"
#include "ai/TuningNames.h"
#include "ai/WorldData.h"
#include "engine/Analytic.h"
#include "engine/Random.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/World.h"

namespace {

// The design a build or upgrade ability makes; null for any other ability.
BluePrint* productOf(Ability* a)
{
    // Only build and upgrade abilities can name a product; the rest return null before the cast.
    // An upgrade ability yields a design only if it is also an `ABuild`, otherwise the cast gives
    // null.
    const int type = a->getType();
    if (type != ABuild::kType && type != AUpgrade::kType)
        return nullptr;
    const auto* build = dynamic_cast<const ABuild*>(a);
    return build ? build->getPrint() : nullptr;
}

} // namespace

AI::AI()
    : scriptID(static_cast<int>(installedAIs.size()) - 1),
      miner(std::make_unique<Captain>(this)),
      assistant(std::make_unique<Captain>(this)),
      defender(std::make_unique<Captain>(this))
{
    // Each group holds this AI's pointer from its construction; its objective is set only once all
    // three exist.
    miner->setObjective(Captain::kMine);
    assistant->setObjective(Captain::kAssist);
    defender->setObjective(Captain::kDefend);
    // The micro lists hold the units around the focus point: room for a
    // large fight, so that the lists seldom grow inside a tick.
    micro.ids.reserve(kMicroRoom);
    micro.flags.reserve(2 * kMicroRoom);
    micro.attacking.reserve(kMicroRoom);
    micro.weights.reserve(kMicroRoom);
    micro.heaviest.reserve(64);
    // Room for the sites and builders of a long game, so that a unit begun
    // or finished seldom grows them inside a tick.
    underCons.reserve(kRoleRoom);
    builders.reserve(kRoleRoom);
    unwelcome.reserve(kMaxUnwelcome);
}

AI::~AI() = default;

void AI::init(Unit* start, int faction)
{
    std::cout << "Initalizing AI" << std::endl;
    equates = makeEquations(scriptID);
    // A faction the world does not hold is kept as -1, so `getPlayer` stays null and every `tick`
    // returns at once.
    this->faction = theWorld && theWorld->getPlayer(faction) ? faction : -1;
    // On an empty catalogue this makes the start design entry 0 at tier 0, and the designs it
    // leads to follow from entry 1.
    if (start && start->getPrint())
        parsePrint(start->getPrint(), 0);
    if (start)
        assignUnit(start, kByStats);
    // Entry 1 is the first design the start design leads to; a start design
    // that leads nowhere leaves nothing to build.
    if (race.size() > 1)
        buildQueue.push_back({1, kByStats});
    // Needs `equates`, loaded above; any value above zero switches target micro on.
    microTarget = equates->eval("micro_target") > 0;
    microThresh = equates->eval("retarget_thresh");
    std::cout << "done init" << std::endl;
}

Player* AI::getPlayer() const
{
    return theWorld && faction >= 0 ? theWorld->getPlayer(faction) : nullptr;
}

int AI::findData(const BluePrint* print) const
{
    // Linear search; a miss gives 0, which is the start design's index, so callers cannot tell the
    // two apart.
    for (size_t i = 0; i < race.size(); ++i)
        if (race[i].print == print)
            return static_cast<int>(i);
    std::cout << "no unit data found!" << std::endl;
    return 0;
}

void AI::parsePrint(BluePrint* print, int t)
{
    for (UnitMetaData& m : race)
        if (m.print == print) {
            // A smaller tier is kept here but not passed on to the designs this one leads to. A
            // design reached again through a loop stops here too, since it is catalogued before
            // its products are walked.
            if (t < m.tier)
                m.tier = t;
            return;
        }
    // Held as an index: the recursion below pushes onto `race`, which can move its entries.
    const size_t r = race.size();
    UnitMetaData entry;
    entry.print = print;
    entry.stats = print->genStats();
    entry.cCost = static_cast<float>(print->getCarbCost());
    entry.hCost = static_cast<float>(print->getHydroCost());
    entry.tier = t;
    race.push_back(std::move(entry));

    // The catalogue grows during the recursion: hold indices, never entries.
    const std::vector<Ability*>& ables = print->getAbles();
    // All products are catalogued first, so `findData` below finds each one. Example: start A
    // builds B and B upgrades into C gives A tier 0, B tier 1, C tier 2, with A's `canBuild` {1}
    // and B's `canUpgrade` {2}.
    for (Ability* a : ables)
        if (BluePrint* product = productOf(a))
            parsePrint(product, t + 1);
    for (Ability* a : ables)
        if (BluePrint* product = productOf(a))
            (a->getType() == ABuild::kType ? race[r].canBuild : race[r].canUpgrade).push_back(findData(product));
}

int AI::countAssists() const
{
    int n = 0;
    // Ids of units gone from the world, or no longer able to assist, are not counted.
    for (int id : assistant->getUnits())
        if (const Unit* u = theWorld ? theWorld->getUnit(id) : nullptr; u && canAssist(*u))
            ++n;
    return n;
}

void AI::collectData()
{
    const Player* player = getPlayer();
    const Captain* wave = newestWave();
    // A wave keeps the target it was formed with; with no wave, the current one is looked up.
    const int chosen = wave ? wave->getTarget() : findTarget();
    WorldData data;
    if (theWorld)
        theWorld->updateAIData(data, faction, chosen);
    const Captain::Stats mining = miner->getStats();
    const Captain::Stats fighting = wave ? wave->getStats() : Captain::Stats{};

    // In the order of kWorldValueNames.
    const std::array<float, kWorldValueNames.size()> values = {
        data.aeldps, data.aehdps, data.aehp, data.aebr, data.aecm, data.aehm,
        data.celdps, data.cehdps, data.cehp, data.cebr, data.cecm, data.cehm,
        data.myldps, data.myhdps, data.myhp, data.mycm, data.myhm, data.mybr,
        mining[Captain::kCarbonMining], mining[Captain::kHydrogenMining],
        fighting[Captain::kLightDps], fighting[Captain::kHeavyDps], fighting[Captain::kHitPoints],
        player->getCarb() - static_cast<float>(exCarb), player->getHydro() - static_cast<float>(exHydro),
        static_cast<float>(time), static_cast<float>(wavesSent), static_cast<float>(needsHelp.size()),
        static_cast<float>(miner->size()), static_cast<float>(countAssists()),
        static_cast<float>(wave ? wave->size() : 0), miner->needFly() ? 1.0f : 0.0f,
        static_cast<float>(data.enemies), static_cast<float>(data.allies),
        static_cast<float>(data.auc), static_cast<float>(data.aeuc),
        static_cast<float>(data.myuc), static_cast<float>(data.ceuc),
    };
    equates->updateValues(kWorldValueNames, values);
}

void AI::tick(int dt)
{
    if (!getPlayer()) {
        std::cout << "Error uninitalized AI" << std::endl;
        return;
    }
    // Counts ticks run, whatever `dt` is.
    time += 1;
    collectData();
    t1Point << "AI Start" << std::endl;

    if (buildQueue.empty())
        refillQueue();
    else
        workOnQueue();
    t1Point << "AI manage" << std::endl;

    manageConstruction();
    // Example: stalled first at time 1000 sets `stalledSince` to 1000. At 4000, kStallTicks on,
    // `allOut` runs and the clock restarts at 4000, so it repeats every kStallTicks while the
    // stall lasts. Any check that finds the player not stalled resets it to -1.
    if (time % kHelperPeriod == 0) {
        pruneLists();
        mendBuilders();
        if (!stalled())
            stalledSince = -1;
        else if (stalledSince < 0)
            stalledSince = time;
        else if (time - stalledSince >= kStallTicks || backsWaveOut()) {
            allOut();
            stalledSince = time;
        }
    }
    t1Point << "AI Tick captains" << std::endl;

    for (const auto& wave : assault)
        wave->tick(dt);
    // Waves left empty by their tick are dropped only after all have ticked.
    assault.remove_if([](const std::unique_ptr<Captain>& wave) { return wave->size() == 0; });

    if (microTarget) {
        const int draw = randomInt();
        // Runs on ticks whose draw leaves remainder 3 modulo 10.
        if (draw % 10 == 3)
            doMicro();
    }

    // The standing groups tick after the waves and after micro.
    assistant->tick(dt);
    miner->tick(dt);
    defender->tick(dt);
    t1Point << "AI done tick" << std::endl;
}
