// Commands the local player gives: the waiting ability and the records a
// network client sends the host.
#include "world/Commands.h"

#include "engine/ByteStream.h"
#include "engine/Cursor.h"
#include "hud/GameInput.h"
#include "net/Packet.h"
#include "units/Unit.h"
#include "world/World.h"

void World::setCallback(Ability* a)
{
    setCursor(a ? 1 : 0);
    callback = a;
}

void writePlaceData(ByteWriter& out, glm::vec4 loc, int target, const std::list<Unit*>& selection)
{
    out.f32(loc.x);
    out.f32(loc.y);
    out.f32(loc.z);
    out.f32(loc.w);
    out.i32(target);
    const Player* local = theWorld ? theWorld->getPlayer(thisPlayer) : nullptr;
    out.u8(uint8_t((shiftMod ? 1 : 0) | (local && local->doPathing ? 2 : 0)));
    out.u32(uint32_t(selection.size()));
    for (const Unit* u : selection)
        out.i32(u->getUUID());
}

void sendAAPacket(glm::vec4 loc, int target, const std::list<Unit*>& selection)
{
    ByteWriter out;
    writePlaceData(out, loc, target, selection);
    sendPacket(clientPeer, makeStringPacket(11, out.data()));
}

void sendCBPacket(glm::vec4 loc, int target, const std::list<Unit*>& selection, int ability)
{
    ByteWriter out;
    writePlaceData(out, loc, target, selection);
    out.u8(uint8_t(ability));
    sendPacket(clientPeer, makeStringPacket(12, out.data()));
}
