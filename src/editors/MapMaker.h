#pragma once

class MapMaker;

// The running map maker: set while it runs, null otherwise. While it runs
// the camera's place is `CamPlace::MapMaker`.
extern MapMaker* theMaker;
