#pragma once

class KButton;

// The builders `setupMenus` calls in its order; each fills its globals of
// Menus.h from "XRES" and "YRES" (defaults 800 and 600).
namespace menus {

void buildLoadingScreen();
// Returns the "RP" button, whose argument the replay screen's chooser becomes.
KButton* buildMainMenu();
void buildLanScreen();
void buildOnlineScreen();
void buildSinglePlayerScreen();
void buildEndScreen();
void buildReplayScreen(KButton* replayButton);

} // namespace menus
