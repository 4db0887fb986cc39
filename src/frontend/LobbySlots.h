#pragma once

class Container;
class Lobby;
class World;

// What the menus and the launch flows ask of the four lobbies, in one place.

// Builds `singleLobby`, `multiLobby`, `replayLobby` and `tutLobby` (modes 0
// to 3), points the lobbies' buttons at the launch flows and the network's
// screen calls at the lobbies and the multiplayer and online screens.
void createLobbies();
// Deletes each lobby that exists and clears its pointer.
void deleteLobbies();
// Detaches every lobby that exists from its world.
void detachLobbies();
// Gives the lobby the world, rebuilds its player table and shows its screen;
// false (nothing shown) when the lobby does not exist.
bool openLobby(Lobby* lobby, World* world);
// Applies the edits still pending in the lobby's widgets.
void lobbyCatchRemains(Lobby* lobby);
// The world type the lobby has chosen; 0 without a lobby.
int lobbyWorldType(Lobby* lobby);
