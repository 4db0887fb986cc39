#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Component.h"

class BluePrint;

/**
 * The menus' decoration: one design from "Blueprints", picked when the
 * widget is built, turning slowly about its vertical axis. Redraws on every
 * update while its screen is shown.
 */
class PrintSpinner : public Component {
public:
    // Multisampled when "MSAA" allows. Picks a design file of the folder
    // (`listFilesOfKind`: a folder named like one is none) with an interface
    // draw; a folder without one, or unreadable, picks nothing and the widget
    // stays empty. A picked file that cannot be read gives an empty design.
    PrintSpinner(int width, int height);
    ~PrintSpinner() override;

    bool update() override;
    void handleEvent(SDL_Event&) override {}

    // The design shown, null when nothing was picked.
    const BluePrint* getPrint() const { return print.get(); }
    float getSpin() const { return spin; }

    // The entry a draw picks from a listing (dots already left out), among
    // its design files only (`isFileOfKind`): a start-unit marker or any
    // other file is never read as a design. None when the listing is
    // missing or holds no design file.
    static std::optional<std::string> pick(const std::optional<std::vector<std::string>>& entries, int draw);

private:
    std::unique_ptr<BluePrint> print;
    float spin = 0.0f;  // radians, 0.01 more per update
};
