#pragma once

#include <string>

#include "ui/KDropMenu.h"

/**
 * A lobby slot's menu of names, whose frame shows whether the slot's player
 * is ready: red (the open colour) at full width while not, green (the closed
 * colour) at 90 per cent while ready, with a 60-update fade between. Opening
 * and closing do not move the frame. Always drawn in colour.
 */
class KNameMenu : public KDropMenu {
public:
    KNameMenu(int width, int height, DropCallback callback);

    // Stores the flag only; the frame's colours do not depend on it.
    void setEditable(bool value) override;

    void setReady(bool value) { ready = value; }
    bool isReady() const { return ready; }
    // The selected text row's text; empty without a valid selection.
    std::string getName() const;

protected:
    bool colouredFrame() const override { return true; }
    bool fadeOpen() const override { return !ready; }

private:
    bool ready = false;
};
