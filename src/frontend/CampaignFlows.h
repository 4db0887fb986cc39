#pragma once

#include <memory>
#include <string>

class Campaign;
class World;
struct VNode;
struct WriteFailure;  // engine/FileSystem.h

// The campaign's menu flows: the single-player pages that create and load a
// campaign, the campaign screen's buttons, and a mission in the steps a test
// runs without a window. Main thread only; the mission's and the studio's
// loops run nested in the button callback.

// "NC": the new-campaign page, "LC": the list filled afresh, then its page;
// each with an empty message line.
void pnewCampaign(void*);
void ploadCampaign(void*);
// Fills `campLoad` with the campaigns in "Campaigns": sorted, each once,
// only folders (or links to one) whose names hold no "." and may name a
// folder; selects the first.
void populateCamps();
// "BG" of the new page: a campaign named by `campName` (a name that may not
// name a folder, or holds a ".", makes nothing and says why on the page's
// message line `campNewMessage`), its folder made and filled while the
// loading screen shows progress, and shown (`Campaign::makeFiles`). A name
// whose folder, file or link is there already, or comes while the campaign
// is made, changes nothing there and is told on the message line: "CAE"
// with the name (the list page opens that campaign). A step that fails
// keeps the page and the open campaign, leaves nothing it wrote and says
// on the message line "CMC", the name, and which file and why.
void newCampaign(void*);
// "BG" of the list page: the selected campaign read from its "map.dat" and
// shown. A refused file keeps the open campaign and the page, whose message
// line says "CLC" and the name; an empty list does nothing.
void loadCampaign(void*);
// The campaign screen's "SM": a mission against the selected system; a
// result that could not be saved is told in the information box.
void startCampMission(void*);
// The campaign screen's "Campaign blueprints": the studio on the campaign.
void campStudio(void*);
// The campaign screen's "Show Tech" / "Show Map"; the argument is the campaign.
void showRewards(void* campaign);
// Deletes the open campaign (the menus' shut-down).
void deleteOpenCampaign();

namespace mission {

// Whether the system may be attacked: an enemy system that borders one of
// the player's. Prints the owner of each neighbour, one a line.
bool isTarget(const VNode* v);
// The index in `installedAIs` of the last entry of that name; 0 when none.
int aiIndex(const std::string& name);
// The mission's world against `v`, with `theWorld` pointing at it: its size
// from the strength, the player, the computer players (scripts, the owner's
// base "T<owner> Base 0", a precursor draw each), the campaign's folder for
// every faction's designs and the campaign's precursor for the player.
std::unique_ptr<World> makeWorld(const Campaign& c, const VNode& v);
// The world generator for a strength: 3 to 7, the island (5) only from
// strength 4 on.
int worldType(int strength);
// The victory rule: more than 2 factions, the player has a unit, the first
// computer player none.
bool won(int factions, int playerUnits, int firstAIUnits);
bool won(World& w);
// After the loop: a win takes the system and adds its rewards; the campaign
// is saved either way (`notSaved`, when given, says why a save failed and
// is left as it was when it did not). Gives whether it was won.
bool finish(Campaign& c, VNode& v, World& w, WriteFailure* notSaved = nullptr);

} // namespace mission
