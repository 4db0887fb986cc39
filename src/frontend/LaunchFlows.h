#pragma once

// The button callbacks that leave the menus: each builds a world, studio or
// map maker, runs its loop to the end on the main thread (nested in the menu
// loop's input pass) and then picks the next screen.

class Studio;

// Shows the loading screen with "LDD" at once and draws it before a studio
// is built or the map maker's textures are read.
void showEditorLoading();
// Builds the studio's panels, the end of its load; then, unless a close made
// while loading ends the program (`closeEndsLoading`: false is returned),
// runs the studio's loop on the menu's window with `theStudio` set and
// resets the input for the menus.
bool runStudio(Studio& studio);

// The single-player screen's "SK": a new skirmish world (`preWorld`, player 1
// "player") in the skirmish lobby.
void skirmish(void*);
// The skirmish lobby's start button; `worldSlot` is the address of the
// lobby's world pointer. Generates that world, runs the game and shows the
// score screen; the world stays in `preWorld` until the score screen is left.
void startSingleGame(void* worldSlot);
// The main menu's "TU": the tutorial studio, then the tutorial lobby with
// "player" and "ai" (start unit "HR Base", precursor 0, ready, no computer
// player); the tutorial world takes the tutorial the studio paged through.
void runTutorial(void*);
// The tutorial lobby's start button.
void startTutGame(void*);
// The main menu's "BPS" and "ME": the unit studio and the map maker, each
// back to the main menu. The map maker first reads the terrain's textures
// on the loading screen; a close made meanwhile ends the program instead
// (`closeEndsLoading`).
void blueStudio(void*);
void startMapMaker(void*);
// The studio's test battle; its argument is the running studio. A 5 by 3 by
// 5 test world where player 1 "Test" has the design being edited as its
// precursor (lent, never deleted), played to its end; then the camera is back
// at the studio's view. The menus stay on the loading screen. A close made
// while it loads ends the program instead (`closeEndsLoading`).
void testBattle(void* studio);
