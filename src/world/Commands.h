#pragma once

#include <list>

#include <glm/glm.hpp>

class ByteWriter;
class Unit;

// The place-data record that carries a command to the host: the location
// (x, y, z and the face code w, f32 each), the target's id (0: none), the
// flags (bit 0 Shift held, bit 1 the local player's path finding), the
// number of selected units (u32) and their ids, in selection order.
void writePlaceData(ByteWriter& out, glm::vec4 loc, int target, const std::list<Unit*>& selection);
// Packet 11: the right-click command, to the host.
void sendAAPacket(glm::vec4 loc, int target, const std::list<Unit*>& selection);
// Packet 12: an ability's use, the record and then the ability's index in
// the first selected unit's design, to the host.
void sendCBPacket(glm::vec4 loc, int target, const std::list<Unit*>& selection, int ability);
