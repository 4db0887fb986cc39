/*
 * Player orders that need no design of their own. Stop and Hold act on the selection's queues,
 * while Set Build Place and Set Rally Point turn a clicked point into a unit setting. AClient
 * stands in on a network client: it sends each use with sendCBPacket and looks up the ability it
 * stands for in player 0's design of the same name, at index `order`. A target ability is armed by
 * handing it to theWorld->setCallback; the click then reaches callback.
 */
#include "units/SimpleAbilities.h"

#include "engine/Analytic.h"
#include "engine/Textures.h"
#include "hud/GameInput.h"
#include "units/Order.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/Commands.h"
#include "world/World.h"

// ---- stop and hold -----------------------------------------------------------

void AStop::activate(std::list<Unit*>& selection)
{
    // Forced, so a held Shift does not keep the queue.
    for (Unit* u : selection)
        u->clearOrders(true);
}

void AStop::callback(glm::vec4 /*loc*/, Unit* /*target*/, std::list<Unit*>& selection)
{
    activate(selection);
}

void AStop::channel(int /*dt*/, Unit* unit, ChannelOrder* /*order*/)
{
    // As a channel order, the unit drops its whole queue and is left with no channel.
    unit->clearOrders(true);
    unit->setChannel(nullptr);
}

unsigned int AStop::getIcon()
{
    return getTexture("S");
}

void AHold::activate(std::list<Unit*>& selection)
{
    for (Unit* u : selection) {
        // Not forced, so with Shift held the queue stays. clearOrders also resets holding, so the
        // flag must be set after it.
        u->clearOrders(false);
        u->setHolding(true);
    }
}

void AHold::callback(glm::vec4 /*loc*/, Unit* /*target*/, std::list<Unit*>& selection)
{
    activate(selection);
}

void AHold::channel(int /*dt*/, Unit* unit, ChannelOrder* /*order*/)
{
    unit->clearOrders(true);
    unit->setHolding(true);
    unit->setChannel(nullptr);
}

unsigned int AHold::getIcon()
{
    return getTexture("HP");
}

// ---- places ------------------------------------------------------------------

void ASetPlace::callback(glm::vec4 loc, Unit* /*target*/, std::list<Unit*>& selection)
{
    // A point of all zeros is ignored. Only the first selected unit takes an offset, measured from
    // its position: a click at (10, 0, 5) on a unit at (8, 0, 3) gives (2, 0, 2).
    if (loc == glm::vec4(0.0f) || selection.empty())
        return;
    Unit* first = selection.front();
    first->setBuildOffset(glm::vec3(loc) - first->getPos());
}

unsigned int ASetPlace::getIcon()
{
    return getTexture("SB");
}

void ASetRally::callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection)
{
    if (loc == glm::vec4(0.0f))
        return;
    loc.y += 1;
    // A rally point with a negative x names a unit by its id in z.
    const glm::vec3 rally = target ? glm::vec3(-1.0f, 0.0f, float(target->getUUID())) : glm::vec3(loc);
    // A target with id 42 gives every selected unit (-1, 0, 42); a ground click at (5, 0, 7) gives
    // (5, 1, 7).
    for (Unit* u : selection)
        u->setRally(rally);
}

unsigned int ASetRally::getIcon()
{
    return getTexture("SR");
}

// ---- the network client's proxy ------------------------------------------------

void AClient::activate(std::list<Unit*>& selection)
{
    if (selection.empty())
        return;
    Unit* first = selection.front();
    if (able == int(AbleType::Build) && first->getStats().speed <= 0) {
        // A fixed builder builds at its build point, always queued.
        const bool shift = shiftMod;
        // Shift is forced on only for this send and then restored, so the player's own Shift state
        // is the same afterwards.
        shiftMod = true;
        sendCBPacket(glm::vec4(first->getBuildLoc(), 1.0f), 0, selection, order);
        shiftMod = shift;
    } else if (hasCallback) {
        // No packet is sent in this branch; the proxy waits as the world's callback until a target
        // is picked.
        if (theWorld)
            theWorld->setCallback(this);
    } else {
        // Abilities without a target are sent at once, with a zero point and no unit id.
        sendCBPacket(glm::vec4(0.0f), 0, selection, order);
    }
}

void AClient::callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection)
{
    sendCBPacket(loc, target ? target->getUUID() : 0, selection, order);
    if (able == int(AbleType::SetRally)) {
        // A local ASetRally applies the same point and target to the selection, with its rules: a
        // zero point is ignored and y is raised by one.
        ASetRally here;
        here.callback(loc, target, selection);
    }
    const char* sound = nullptr;
    float gain = 0;
    // Only build, repair, attack and mine uses play an acknowledgement, once per selected unit;
    // build and repair play at gain 3, attack and mine at 2.
    switch (static_cast<AbleType>(able)) {
    case AbleType::Build:
    case AbleType::Repair: sound = "repr"; gain = 3.0f; break;
    case AbleType::Attack: sound = "attk"; gain = 2.0f; break;
    case AbleType::Mine: sound = "harv"; gain = 2.0f; break;
    default: break;
    }
    if (sound)
        for (Unit* u : selection)
            u->playAck(sound, gain);
}

Ability* AClient::original()
{
    Player* neutral = theWorld ? theWorld->getPlayer(0) : nullptr;
    if (!neutral)
        return nullptr;
    // The lookup needs a world and a player 0; it then asks that player's design named `name` for
    // the ability at index `order`.
    Ability* a = neutral->getPrint(name)->getAbility(order);
    // Another proxy would only lead back here.
    return a && a->getType() != int(AbleType::Client) ? a : nullptr;
}

BluePrint* AClient::getPrint()
{
    // Only build and upgrade proxies stand for a design. The cast to ABuild is reached only after
    // the original's own type is checked.
    if (able != int(AbleType::Build) && able != int(AbleType::Upgrade))
        return nullptr;
    t1Point << "get Client Print\n";
    Ability* a = original();
    BluePrint* p = nullptr;
    if (a && (a->getType() == int(AbleType::Build) || a->getType() == int(AbleType::Upgrade)))
        p = static_cast<ABuild*>(a)->getPrint();
    t1Point << "got Client Print\n";
    return p;
}

unsigned int AClient::getIcon()
{
    t1Point << "get Client Icon\n";
    // Build and upgrade proxies show the original's picture once player 0's copy of the design has
    // that ability.
    if (able == int(AbleType::Build) || able == int(AbleType::Upgrade)) {
        // Without the design (yet) the proxy's own picture stands in.
        if (Ability* a = original())
            return a->getIcon();
        return getTexture(icon);
    }
    t1Point << "got Client Icon\n";
    return getTexture(icon);
}

std::string AClient::getTip()
{
    // Build and upgrade tips come from the original; every other code has a fixed name.
    switch (static_cast<AbleType>(able)) {
    case AbleType::Build:
    case AbleType::Upgrade: {
        Ability* a = original();
        return a ? a->getTip() : "Client";
    }
    case AbleType::Repair: return "Repair";
    case AbleType::Attack: return "Attack";
    case AbleType::Mine: return "Harvest";
    case AbleType::Stop: return "Stop";
    case AbleType::Hold: return "Hold Position";
    case AbleType::SetRally: return "Set Rally Point";
    default: return "Client";
    }
}
