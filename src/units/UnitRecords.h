#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Recycle.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Order.h"
#include "units/UnitStats.h"

class ByteReader;

/*
 * The three records by which a host tells clients and replays what its units
 * are: the summary (B) when a unit is new, the structure (S) whenever its
 * modules change, the position (P) whenever its front order changes. They are
 * bytes from another machine or a file, so each is decoded whole and checked
 * before anything is applied:
 *
 * - every count a byte of 0 to 127 (names, abilities, orders); the module
 *   count at most 4,096 and no more than the bytes left can hold;
 * - every cell 0 to 15, every module kind 1 to 19, every order kind 1 to 6;
 * - the faction one the world has a player for;
 * - positions, orientations, the centre, the radius, the design's extents and
 *   hit points, the modules' resources, and every order's points and
 *   distances finite; every wait 0 to `kMaxWaitTicks`;
 * - a record never changes the id of a unit the world holds under another.
 *
 * Layouts (little-endian; f32 IEEE single):
 *   B  id i32, centre 3 f32, radius f32, height f32, flat radius f32,
 *      maximum hit points f32, name length u8 + name, ability count u8 + codes
 *   S  id i32, faction u8, module count i32, modules, cause u8 [kind u8, cell 3 u8]
 *      module: cell 3 u8, module record (kind, size, payload), carbon f32,
 *      hydrogen f32, on u8
 *   P  id i32, orientation 3 f32, position 3 f32, order count u8, order records
 */

// The longest wait an order from outside may carry: an hour of 14 ms ticks.
inline constexpr int kMaxWaitTicks = 3600 * 1000 / 14;
// Order kind codes run 1 to 6.
inline constexpr int kOrderKinds = 6;

// Counts carried by one byte read as signed: 0 to 127.
inline constexpr int kMaxRecordCount = 127;
// The most modules a unit's 16-cube can hold.
inline constexpr int kMaxRecordModules = 16 * 16 * 16;
// The fewest bytes a module entry takes: cell, kind, size, carbon, hydrogen, on.
inline constexpr int kMinModuleEntry = 14;

struct SummaryRecord {
    int id = 0;
    glm::vec3 center{0.0f};
    float radius = 0;
    std::unique_ptr<BluePrint> print;   // a client design filled by `readMini`
};

struct StructureRecord {
    int id = 0;
    int faction = 0;
    RecycledList<std::unique_ptr<Module>> mods;   // resources and switch set
    std::optional<CauseData> cause;              // pos holds the cell as sent
};

struct PositionRecord {
    glm::vec3 angle{0.0f};
    glm::vec3 pos{0.0f};
    RecycledList<std::unique_ptr<Order>> orders;
};

// Decoders: the whole record or nothing. On refusal `why` says what was
// wrong; a bad module kind also prints "error reading s packet!" and a bad
// order kind genOrder's "invalid order type<code>" on standard output. Any
// thread; the faction check reads the world's players unless `worldCheck`
// is false (a network thread then checks only the range 0..127, and the
// faction is checked when the record is applied).
std::optional<SummaryRecord> decodeSummary(ByteReader& in, std::string& why);
std::optional<StructureRecord> decodeStructure(ByteReader& in, std::string& why, bool worldCheck = true);
// The position record after its id.
std::optional<PositionRecord> decodePosition(ByteReader& in, std::string& why);
