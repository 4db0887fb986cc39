#pragma once

class MapMaker;

// The running map maker: set while it runs, null otherwise. The camera picks
// the map maker's pan speed from it.
extern MapMaker* theMaker;
