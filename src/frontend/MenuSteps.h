#pragma once

// Hands start-up the menus' steps, through its step hook: after the static
// meshes, the menus on the window, the loading screen and its first report
// ("LDD" at 0); the star backdrop's progress on that screen ("FSL"); after
// the stars, the main menu and `menuLoop` (the menu loop when null); at
// shut-down, `shutdownMenus`. Call once, before `SDL_main`.
void addMenuSteps(void (*menuLoop)() = nullptr);

// The whole game's steps, as the program takes them: the network host and
// its thread before SDL (ended after the menus at shut-down), the host's
// handling of its clients' lobby packets, the inbox drained each menu pass,
// the key bindings' labels once the language file is read, then
// `addMenuSteps(menuLoop)`. Call once, before `SDL_main`.
void addGameSteps(void (*menuLoop)() = nullptr);

// The menus' shut-down: the worlds left behind (a network or replay game's,
// a skirmish's or the tutorial's, whichever screen the menu loop ended on)
// deleted, then the menus, which the crash clean-up also deletes.
void shutdownMenus();

// The console line printed as the main menu appears, before `menuLoop`.
inline constexpr const char* kMenusShown = "Main menu shown";
