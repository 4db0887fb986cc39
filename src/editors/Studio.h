#pragma once

class TipBox;

/**
 * The unit studio. So far it holds its tip box, which the tip box's own
 * buttons hide.
 */
class Studio {
public:
    Studio() = default;
    // Deletes the tip box.
    ~Studio();
    Studio(const Studio&) = delete;
    Studio& operator=(const Studio&) = delete;

    TipBox* mTipBox = nullptr;  // the studio's tip box, owned; null when it shows none
};

// The running unit studio: set while the studio (and its test battle) runs,
// null otherwise. While it runs the camera's place is `CamPlace::Studio`.
extern Studio* theStudio;
