#pragma once

#include <string>

#include "ui/KDropMenu.h"

/**
 * A lobby slot's menu of names, whose frame shows whether the slot's player
 * is ready: red (the open colour) at full width while not, green (the closed
 * colour) at 90 per cent while ready, with a 60-update fade between. Until
 * it is first drawn the frame stands at the end of the state it was last
 * given (not ready until told), so a new slot starts in its player's
 * colour; a change after that fades. Opening and closing do not move the
 * frame. Always drawn in colour.
 */
class KNameMenu : public KDropMenu {
public:
    KNameMenu(int width, int height, DropCallback callback);

    // Stores the flag only; the frame's colours do not depend on it.
    void setEditable(bool value) override;

    bool update() override;
    // Before the first draw the frame takes the state at once; after it,
    // it fades to it.
    void setReady(bool value);
    bool isReady() const { return ready; }
    // The selected text row's text; empty without a valid selection.
    std::string getName() const;

protected:
    bool colouredFrame() const override { return true; }
    bool fadeOpen() const override { return !ready; }

private:
    bool ready = false;
    bool drawn = false;
};
