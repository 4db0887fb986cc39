#pragma once

class Studio;

// The running unit studio: set while the studio (and its test battle) runs,
// null otherwise. While it runs the camera's place is `CamPlace::Studio`.
extern Studio* theStudio;
