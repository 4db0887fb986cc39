#pragma once

class Studio;

// The running unit studio: set while the studio (and its test battle) runs,
// null otherwise. The camera picks the studio's pan speed from it.
extern Studio* theStudio;
