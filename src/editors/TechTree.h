#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <glm/glm.hpp>

#include "engine/RenText.h"
#include "engine/Vao.h"
#include "ui/Component.h"
#include "ui/Draw.h"

class ABuild;
class BluePrint;

// A node's width in width units from its children's: 1 + their sum, less 1
// when that is above 2. A leaf is 1 wide, a node over one leaf 2, over n >= 2 leaves n.
int techWidth(const std::vector<int>& childWidths);
// The connecting lines of a node `width` units wide over children of those
// widths, as vertex pairs (x in width units, y in pixels): the horizontal
// bar from the first child's centre to the last's, then one upright of 500
// pixels per child at its centre. None for a leaf.
std::vector<glm::vec3> techLines(int width, const std::vector<int>& childWidths);
// The rectangles (x, y, width, height) of the children of a node drawn in
// `v`: one row of v's height above it, side by side from its left edge.
std::vector<glm::vec4> techChildRects(glm::vec4 v, const std::vector<int>& childWidths);

/**
 * What every node showing one design shares: its name and its picture (as a
 * build button, or an upgrade button's). A design named a thousand times
 * makes one picture, not a thousand.
 */
struct TechTreeLook {
    TechTreeLook();
    ~TechTreeLook();
    RenText name;
    std::unique_ptr<ABuild> icon;   // owned: draws the picture at its first use
};

// The looks of one tree, by kind of ability and design name.
class TechTreeLooks {
public:
    explicit TechTreeLooks(float fontSize);
    ~TechTreeLooks();
    TechTreeLooks(const TechTreeLooks&) = delete;
    TechTreeLooks& operator=(const TechTreeLooks&) = delete;
    // The look of the design as a build (upgrade false) or upgrade button.
    TechTreeLook* of(BluePrint* design, bool upgrade);
    size_t count() const { return looks.size(); }

private:
    float fontSize;
    std::map<std::pair<bool, std::string>, std::unique_ptr<TechTreeLook>> looks;
};

/**
 * One design of the tech tree: its name and icon, joined by lines to the
 * designs its build and upgrade abilities name above it. A design already
 * shown earlier (depth first) becomes a leaf, which also ends cycles. Nodes
 * keep nothing of the designs' ability lists: the tree is built anew
 * whenever the design it shows changes.
 */
class TechTreeNode {
public:
    TechTreeNode(BluePrint* design, bool upgrade, TechTreeLooks* looks, int tier,
                 std::set<std::string>* scanned);
    virtual ~TechTreeNode();
    TechTreeNode(const TechTreeNode&) = delete;
    TechTreeNode& operator=(const TechTreeNode&) = delete;

    // Draws the node into the framebuffer rectangle v, then its children;
    // gives the children's total width in pixels.
    float update(glm::vec4 v, GLuint squareVao);
    // Makes the icons of the node and its children.
    void prepareIcons();
    int getWidth() const { return width; }
    int getTier() const { return tier; }
    const std::vector<TechTreeNode*>& getChildren() const { return children; }
    const RenText& getName() const { return look->name; }
    GLuint getIcon() const;
    std::vector<int> childWidths() const;

private:
    void uploadLines();

    int width = 1;
    int tier = 0;
    std::vector<TechTreeNode*> children;
    TechTreeLook* look = nullptr;   // the tree's
    std::unique_ptr<ui::ColorMesh> lineMesh;   // the connecting lines, made at the first draw
};

/**
 * The Tree view's widget: the tree of a design, built once, panned with a
 * drag or the Left and Right keys and zoomed with the wheel or Up and Down.
 * A tier stays between kMinTier and kMaxTier pixels high.
 */
class TechTree : public Component {
public:
    static constexpr float kMinTier = 10.0f;
    static constexpr float kMaxTier = 4000.0f;

    // The tree of the design, every node under its design's name.
    TechTree(int width, int height, BluePrint* design);
    // The same, the design itself shown under `name`: the name the studio
    // loaded or saved it as, which its own may not be.
    TechTree(int width, int height, BluePrint* design, const std::string& name);
    ~TechTree() override;

    bool update() override;
    void handleEvent(SDL_Event& e) override;

    TechTreeNode* getRoot() const { return root; }
    glm::vec2 getOffset() const { return off; }
    float getTierSize() const { return size; }
    bool isMoving() const { return moving; }
    // The distinct pictures and names the tree holds.
    size_t lookCount() const { return looks.count(); }

private:
    void zoom(float factor);

    TechTreeLooks looks;
    TechTreeNode* root = nullptr;
    vao::CenterSquare ivao;
    glm::vec2 off{0.0f};
    float size = 100.0f;
    bool moving = false;
};
