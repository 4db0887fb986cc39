/*
 * Holds the shared parts of abilities: icons, an ability's index within a design, the matching
 * ability on another design, and the target clicks of repair, harvest and attack. Activating a
 * targeting ability registers it with the world; the world's click then calls `callback`, which
 * gives each selected unit a channel order through its own design's matching ability, or on empty
 * ground moves the units. Build and upgrade abilities make their tip once and choose an icon
 * background.
 */
#include "units/Ability.h"

#include <GL/glew.h>

#include "engine/Textures.h"
#include "units/Order.h"
#include "units/Unit.h"
#include "world/World.h"

unsigned int Ability::getIcon()
{
    return getTexture("A");
}

int getAbilityIndex(const BluePrint* print, const Ability* a)
{
    if (!print)
        return -1;
    // The loop ends at the first null the design returns, so an ability past a null slot is never
    // found.
    for (int i = 0; Ability* b = print->getAbility(i); ++i)
        if (b == a)
            return i;
    return -1;
}

Ability* likeAbility(const BluePrint* design, Ability* a)
{
    if (!design || !a)
        return nullptr;
    if (getAbilityIndex(design, a) >= 0)
        return a;
    const auto* build = dynamic_cast<const ABuild*>(a);
    for (int i = 0; Ability* b = design->getAbility(i); ++i) {
        if (b->getType() != a->getType())
            continue;
        const auto* other = dynamic_cast<const ABuild*>(b);
        // `AUpgrade` derives from `ABuild`, so an upgrade also passes this cast; a build or
        // upgrade of design X never matches one of design Y.
        if (build && (!other || other->getPrint() != build->getPrint()))
            continue;
        return b;
    }
    return nullptr;
}

// ---- repair, harvest, attack: the targeting side ---------------------------

void TargetAbility::activate(std::list<Unit*>& /*selection*/)
{
    if (theWorld)
        theWorld->setCallback(this);
}

namespace {

// Each selected unit channels its own design's like ability on the target,
// queued behind its orders while Shift holds.
void channelOnTarget(Ability* a, Unit* target, glm::vec3 loc, std::list<Unit*>& selection,
                     const char* sound, float gain)
{
    for (Unit* u : selection) {
        Ability* own = likeAbility(u->getPrint(), a);
        u->clearOrders(false);
        // A unit whose design has no like ability channels the clicked ability itself.
        u->addOrder(new ChannelOrder(own ? own : a, target->getUUID(), loc));
        u->playAck(sound, gain);
    }
}

}

void ARepair::callback(glm::vec4 /*loc*/, Unit* target, std::list<Unit*>& selection)
{
    if (target)
        channelOnTarget(this, target, glm::vec3(0.0f), selection, "repr", 3.0f);
}

void AMine::callback(glm::vec4 /*loc*/, Unit* target, std::list<Unit*>& selection)
{
    if (target)
        channelOnTarget(this, target, glm::vec3(0.0f), selection, "harv", 2.0f);
}

void AAttack::callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection)
{
    if (target) {
        channelOnTarget(this, target, glm::vec3(loc), selection, "attk", 1.5f);
        return;
    }
    // An all-zero point means no ground was hit, so nothing is ordered.
    if (loc == glm::vec4(0.0f))
        return;
    // On empty ground armed units attack-move and the others simply go.
    const bool group = selection.size() > 1;
    for (Unit* u : selection) {
        u->clearOrders(false);
        const bool armed = u->getStats().ldps > 0 || u->getStats().hdps > 0;
        u->orderPathMove(glm::vec3(loc), int(armed ? OrderType::AttackMove : OrderType::Move), group);
        u->playAck("attk", 1.5f);
    }
}

unsigned int ARepair::getIcon()
{
    return getTexture("R");
}

unsigned int AMine::getIcon()
{
    return getTexture("H");
}

unsigned int AAttack::getIcon()
{
    return getTexture("A");
}

// ---- build and upgrade: tips and pictures ----------------------------------

ABuild::~ABuild()
{
    // Texture 0 was never made: no GL call, so designs can be dropped without a context.
    if (tex != 0)
        glDeleteTextures(1, &tex);
}

std::string ABuild::getTip()
{
    // A null design leaves the tip empty, so it is tried again on the next call; carbon 50 and
    // hydrogen 10 give the middle line "50C 10H".
    if (tip.empty() && print)
        tip = print->getName() + "\n" + std::to_string(print->getCarbCost()) + "C " +
              std::to_string(print->getHydroCost()) + "H\n" + print->getDesc();
    return tip;
}

std::string ABuild::getBG()
{
    // "N" covers both a null design and one with no blocks.
    return print && print->getNumBlocks() != 0 ? "B" : "N";
}

std::string AUpgrade::getTip()
{
    if (tip.empty() && print)
        tip = "Upgrade To " + print->getName();
    return tip;
}

std::string AUpgrade::getBG()
{
    return print && print->getNumBlocks() != 0 ? "U" : "N";
}
