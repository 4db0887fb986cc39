/*
 * Test doubles shared by the studio tests. Two recorders stand in for the studio's panels and tip
 * box and keep what they were told, while a scoped hook counts refusal sounds. A helper lists a
 * design's modules by cell. Tests hand the recorders to a Studio through setPanels and setTips,
 * act on it, then read the recorded fields.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "editors/Studio.h"
#include "engine/Sound.h"
#include "frontend/StartUnits.h"
#include "support/TempDir.h"
#include "units/BluePrint.h"
#include "units/Module.h"

// What the studio told its panels.
struct PanelRecorder : StudioPanels {
    // Counts every statistics update but keeps only the latest figures.
    void updateStats(BluePrint*, const UnitStats& s) override { ++statsShown; stats = s; }
    void setUI(int kind, int size) override { ui.emplace_back(kind, size); }
    void setSaved(bool s) override { saved = s; }
    void updateSUButton(bool on) override { suButton = on; }
    void setHUDPane(int p) override { pane = p; }
    void saveSubMenu() override { ++saveMenus; }
    void setFolder(const std::string& f) override { folder = f; }
    std::string getDesc() const override { return desc; }
    void setDesc(const std::string& d) override { desc = d; }

    int statsShown = 0;
    UnitStats stats;
    std::vector<std::pair<int, int>> ui;
    // Starts as true, so a false value can only come from the studio.
    bool saved = true;
    bool suButton = false;
    int pane = -1;
    int saveMenus = 0;
    std::string folder;
    std::string desc;
};

// The boxes the studio showed and what it told the tutorial.
struct TipRecorder : StudioTips {
    struct Box {
        std::string text;
        bool message = false;
        Tutorial* tutorial = nullptr;
        glm::vec2 pos{0.0f};
    };
    // Boxes are appended in the order shown; a tutorial box has empty text and holds the tutorial
    // pointer without using it.
    void show(const std::string& text, bool message, glm::vec2 pos) override { boxes.push_back({text, message, nullptr, pos}); }
    void showTutorial(Tutorial* t, glm::vec2 pos) override { boxes.push_back({"", false, t, pos}); }
    void tellTutorial(Tutorial*, int c, int h, const std::string& name) override { told.push_back({c, h, name}); }

    std::vector<Box> boxes;
    std::vector<std::tuple<int, int, std::string>> told;
};

// Counts the refusal sounds while it lives.
struct ErrorSounds {
    ErrorSounds()
    {
        // Counts only an "error" sound at position (8, 8, 8) and full volume; every other sound
        // passes uncounted.
        setPlayTap([this](const std::string& name, glm::vec3 pos, float volume) {
            if (name == "error" && pos == glm::vec3(8) && volume == 1.0f)
                ++count;
        });
    }
    // The tap is cleared on destruction, so counting stops when this object's scope ends.
    ~ErrorSounds() { setPlayTap({}); }
    int count = 0;
};

// Every module of a design as (cell, kind, size), in x, y, z order.
inline std::vector<std::tuple<int, int, int, int, int>> cellsOf(const BluePrint& print)
{
    std::vector<std::tuple<int, int, int, int, int>> out;
    // Scans the whole 16x16x16 grid in x, y, z order, so two listings can be compared directly as
    // vectors; a cell outside 0..15 is never listed.
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            for (int z = 0; z < 16; ++z)
                if (const Module* m = print.getMod(glm::vec3(x, y, z)))
                    out.emplace_back(x, y, z, m->getType(), m->getSize());
    return out;
}
