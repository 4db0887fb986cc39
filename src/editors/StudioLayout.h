#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "units/UnitStats.h"

class BluePrint;
class Campaign;
class Module;

/*
 * The studio panels' measures, texts and card contents as plain functions of
 * their inputs, so the HUD's widgets are made from values tested without GL.
 */

// Every widget size of the studio HUD for a window X by Y and a left column
// w wide. r = Y / 25 and t = Y / 50; fractional sizes are truncated. A window
// narrower than 300 + 3w shares X - 300 among the three menus of the first
// row and gives the filler the rest, so the bar still fills one row. The
// tip, message and tutorial boxes hang 50 pixels right of the left column:
// 400 wide where the window leaves room, else ending 10 pixels short of the
// statistics column (150 at the least).
struct StudioLayout {
    int X = 0, Y = 0, w = 0;
    int r = 0, t = 0;
    int menuWidth = 0;        // File, View and Mode menus
    int labelWidth = 150;     // the "View" and "Mode" captions
    int fillerWidth = 0;      // completes the first row
    glm::ivec2 column{0};     // the left column, both pages
    glm::ivec2 middle{0};     // the tech-tree area
    glm::ivec2 rightColumn{0};
    glm::ivec2 statBox{0};    // each statistics box
    glm::ivec2 constBox{0};   // name, description and start-unit toggle
    glm::ivec2 slider{0};
    glm::ivec2 card{0};
    glm::ivec2 browser{0};
    int browserRow = 0;
    int tipWidth = 400;
};
StudioLayout studioLayout(int X, int Y, int w);
// From "XRES", "YRES" and "STUDIO_WIDTH" (defaults 800, 600, 300).
StudioLayout currentStudioLayout();

// A figure as a default output stream writes it ("10", "26.6667", "1.7"),
// but never in exponent form: 2621440 as a whole number, as the design's
// figures read, and what is below 0.0001 as 0.
std::string statValue(double value);
std::string statValue(int value);
// The localised text of `key`, a space, and the value.
std::string statLine(const std::string& key, const std::string& value);

// What the design box reads of a blueprint.
struct DesignFigures {
    std::string name;
    int carbon = 0;
    int hydrogen = 0;
    int hp = 0;
    int modules = 0;
};
DesignFigures figuresOf(const BluePrint& print);
// The design box's lines: heading, costs (with the budget for the precursor
// in a campaign), hit points, speed per module, rates and damage.
std::vector<std::string> designStatLines(const DesignFigures& d, const UnitStats& s, const Campaign* campaign);
// The module box's lines for a module's costs, hit points and own
// contribution `u`: the rates only where they are not zero.
std::vector<std::string> moduleStatLines(float carbon, float hydrogen, float hp, const UnitStats& u);
std::vector<std::string> moduleStatLines(Module& m);

// One widget of the command card, in order from the top.
struct CardEntry {
    enum class Type { Line, Button, Field, Entry };
    Type type = Type::Line;
    std::string key;     // a button's or caption's text key; empty for description lines
    std::string text;    // what it shows
    int index = -1;      // an archive entry's place in the list
    glm::vec3 closed{0.0f};  // an entry's frame colours
    glm::vec3 open{0.0f};
};
// The card for a module of `kind` with that description: the description's
// lines, then the archive editor (kinds 3 and 19) with one entry per name,
// green when `exists` finds its file and red otherwise, or the four shape
// buttons (kinds 1, 5, 6 and 14).
std::vector<CardEntry> cardEntries(int kind, const std::string& description, const std::vector<std::string>& archive,
                                   const std::function<bool(const std::string&)>& exists);

// The archive name a file picked on the file page stands for: the name less
// a final ".print".
std::string archiveNameOf(const std::string& file);
