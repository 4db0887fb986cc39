/*
 * Builds and draws a tree of designs in which each node's children are the designs its build and
 * upgrade abilities name. The node constructor walks abilities depth first and shares one
 * `scanned` set, so a design already met becomes a leaf. Widths come from the children upward
 * through `techWidth`. `TechTreeLooks` keeps one name texture and one icon per pair of kind and
 * design name, and every node showing that design points at it. `TechTree::update` first makes
 * every icon, then binds its own framebuffer. It draws the root in a row `size` pixels high, and
 * each node draws its children in the row above its own.
 */
#include "editors/TechTree.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ShaderHelp.h"
#include "ui/Draw.h"
#include "units/Ability.h"
#include "units/BluePrint.h"

namespace {

// The height at which every name texture is made.
constexpr float kFontSize = 24.0f;
constexpr float kUpright = 500.0f;   // cut at the node's top edge

} // namespace

// For example, children {1,1,1} give 1 + 3 = 4, above 2, so 3; one leaf gives 2; no children give
// 1.
int techWidth(const std::vector<int>& childWidths)
{
    int width = 1;
    for (int w : childWidths)
        width += w;
    return width > 2 ? width - 1 : width;
}

// For width 3 over {1,1,1}, the bar runs from -1 to 1 and the uprights stand at -1, 0 and 1. That
// makes 2 + 2n vertices, the count `update` draws.
std::vector<glm::vec3> techLines(int width, const std::vector<int>& childWidths)
{
    std::vector<glm::vec3> out;
    if (childWidths.empty())
        return out;
    const float w = float(width);
    out.emplace_back((float(childWidths.front()) - w) / 2.0f, 0, 0);
    out.emplace_back((w - float(childWidths.back())) / 2.0f, 0, 0);
    float before = 0;
    for (int cw : childWidths) {
        const float c = -w / 2.0f + before + float(cw) / 2.0f;
        out.emplace_back(c, 0, 0);
        out.emplace_back(c, kUpright, 0);
        before += float(cw);
    }
    return out;
}

// For v = (0,0,300,100) over {1,2} this gives (0,100,100,100) and (100,100,200,100). Widths scale
// with the tier height `v.w`, not with `v.z`.
std::vector<glm::vec4> techChildRects(glm::vec4 v, const std::vector<int>& childWidths)
{
    std::vector<glm::vec4> out;
    const float h = v.w;
    float a = 0;
    for (int cw : childWidths) {
        out.emplace_back(v.x + a, v.y + h, float(cw) * h, h);
        a += float(cw) * h;
    }
    return out;
}

// ---- nodes

TechTreeLook::TechTreeLook() = default;
TechTreeLook::~TechTreeLook() = default;
TechTreeLooks::TechTreeLooks(float size) : fontSize(size) {}
TechTreeLooks::~TechTreeLooks() = default;

// A null design gets an empty name. A look is made at the first request for its key and reused
// after that.
TechTreeLook* TechTreeLooks::of(BluePrint* design, bool upgrade)
{
    const std::string printName = design ? design->getName() : std::string();
    std::unique_ptr<TechTreeLook>& slot = looks[{upgrade, printName}];
    if (!slot) {
        slot = std::make_unique<TechTreeLook>();
        slot->name.setSize(fontSize);
        slot->name.setText(printName);
        slot->icon.reset(upgrade ? new AUpgrade(design) : new ABuild(design));
    }
    return slot.get();
}

TechTreeNode::TechTreeNode(BluePrint* print, bool upgrade, TechTreeLooks* looks, int level,
                           std::set<std::string>* scanned)
    : tier(level), look(looks->of(print, upgrade))
{
    // A null design, or a name already in `scanned`, leaves the node a leaf.
    if (print && scanned->insert(print->getName()).second) {
        for (Ability* a : print->getAbles()) {
            const int type = a->getType();
            if (type == ABuild::kType || type == AUpgrade::kType)
                children.push_back(new TechTreeNode(static_cast<ABuild*>(a)->getPrint(), type == AUpgrade::kType,
                                                    looks, tier + 1, scanned));
        }
    }
    // Computed after every child exists, since it sums their widths.
    width = techWidth(childWidths());
}

TechTreeNode::~TechTreeNode()
{
    for (TechTreeNode* c : children)
        delete c;
}

GLuint TechTreeNode::getIcon() const
{
    return look->icon->getIcon();
}

// Touches every icon, so each icon's own framebuffer drawing happens before the tree's framebuffer
// is bound.
void TechTreeNode::prepareIcons()
{
    getIcon();
    for (TechTreeNode* c : children)
        c->prepareIcons();
}

std::vector<int> TechTreeNode::childWidths() const
{
    std::vector<int> out;
    for (const TechTreeNode* c : children)
        out.push_back(c->getWidth());
    return out;
}

void TechTreeNode::uploadLines()
{
    const std::vector<glm::vec3> lines = techLines(width, childWidths());
    const std::vector<glm::vec4> colours(lines.size(), glm::vec4(0, 1, 0, 1));
    lineMesh = std::make_unique<ui::ColorMesh>();
    lineMesh->upload(lines.data(), colours.data(), int(lines.size()), GL_STATIC_DRAW);
}

float TechTreeNode::update(glm::vec4 v, GLuint squareVao)
{
    const float w = v.z, h = v.w;
    // The projection centres the rectangle on the origin. The icon sits at -0.2h with a half-size
    // of 0.3h, so it spans from -0.5h to 0.1h.
    glViewport(int(v.x), int(v.y), int(v.z), int(v.w));
    ui::setProjection(glm::ortho(-w / 2, w / 2, -h / 2, h / 2, -50.0f, 50.0f));
    ui::setMode(0);

    // The icon, 0.6 h square, reaching down to the bottom edge.
    glm::mat4 icon = glm::translate(glm::mat4(1.0f), glm::vec3(0, -0.2f * h, 10));
    ui::setModel(glm::scale(icon, glm::vec3(0.3f * h, 0.3f * h, 1)));
    glBindVertexArray(squareVao);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, getIcon());
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);

    // The name, at most 20 pixels high and 0.9 h wide.
    const glm::ivec2 ts = look->name.getSize();
    if (ts.x > 0 && ts.y > 0) {
        // For a 200-by-20 text at h = 100, fy = min(9, 20) = 9 and fx = 90.
        const float fy = std::min(0.9f * h * float(ts.y) / float(ts.x), 20.0f);
        const float fx = fy * float(ts.x) / float(ts.y);
        glm::mat4 at = glm::translate(glm::mat4(1.0f), glm::vec3(-fx / 2, 0.15f * h, 10));
        ui::setModel(glm::scale(at, glm::vec3(fx, fy, 1)));
        look->name.render();
    }

    if (!children.empty()) {
        if (!lineMesh)
            uploadLines();
        ui::setMode(1);
        // The lines start 20 pixels above the name's base, past its tallest height. The x scale by
        // h turns width units into pixels, and the 500-pixel uprights are cut off by the viewport.
        glm::mat4 at = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.15f * h + 20, 10));
        ui::setModel(glm::scale(at, glm::vec3(h, 1, 1)));
        glBindVertexArray(lineMesh->vao);
        glDrawArrays(GL_LINES, 0, GLsizei(2 * (children.size() + 1)));
    }
    glBindVertexArray(0);

    float a = 0;
    const std::vector<glm::vec4> rects = techChildRects(v, childWidths());
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->update(rects[i], squareVao);
        a += rects[i].z;
    }
    return a;
}

// ---- the widget

TechTree::TechTree(int w, int h, BluePrint* design) : Component(w, h, false), looks(kFontSize)
{
    std::set<std::string> scanned;
    root = new TechTreeNode(design, false, &looks, 0, &scanned);
}

TechTree::TechTree(int w, int h, BluePrint* design, const std::string& name) : TechTree(w, h, design)
{
    // Every node of the design shares the root's look, and so the name.
    looks.of(design, false)->name.setText(name);
}

TechTree::~TechTree()
{
    delete root;
}

void TechTree::zoom(float factor)
{
    // A wheel step of -10 or less would make the factor 0 or negative.
    size = std::clamp(size * factor, kMinTier, kMaxTier);
}

bool TechTree::update()
{
    // A design's picture is drawn through a framebuffer of its own at its
    // first use: all of them before this one is bound.
    root->prepareIcons();
    glBindFramebuffer(GL_FRAMEBUFFER, ownFBO());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ui::useProgram();
    // The offset moves the root's viewport; the root is its width in units times the tier height
    // wide.
    root->update(glm::vec4(off.x, off.y, float(root->getWidth()) * size, size), ivao.vao);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void TechTree::handleEvent(SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
        switch (e.key.keysym.sym) {
        case SDLK_LEFT: off.x -= 10; break;
        case SDLK_RIGHT: off.x += 10; break;
        // Up and Down zoom by 1.1 per press; a wheel step of y = 1 gives 1.1 and y = -1 gives 0.9.
        case SDLK_UP: zoom(1.1f); break;
        case SDLK_DOWN: zoom(1.0f / 1.1f); break;
        default: break;
        }
        break;
    // Any mouse button starts a drag, which pans by the motion's relative amounts.
    case SDL_MOUSEBUTTONDOWN: moving = true; break;
    case SDL_MOUSEBUTTONUP: moving = false; break;
    case SDL_MOUSEMOTION:
        if (moving)
            off += glm::vec2(float(e.motion.xrel), float(e.motion.yrel));
        break;
    case SDL_MOUSEWHEEL: zoom(1.0f + float(e.wheel.y) / 10.0f); break;
    default: break;
    }
}
