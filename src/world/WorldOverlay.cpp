// The world's overlays: selection frames and markers, chat lines and the
// path-map view.
#include <cmath>

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "ai/PathMap.h"
#include "engine/BlockMeshes.h"
#include "engine/Model.h"
#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"
#include "engine/StarScape.h"
#include "engine/TextRenderer.h"
#include "engine/WayModel.h"
#include "engine/Textures.h"
#include "hud/HudRules.h"
#include "hud/Overlay.h"
#include "hud/TipBox.h"
#include "units/Ability.h"
#include "units/BluePrint.h"
#include "units/Unit.h"
#include "world/GridIndex.h"
#include "world/World.h"
#include "world/WorldDraw.h"

namespace {

// A wire box from position - s to position + s.
glm::mat4 boxAround(glm::vec3 centre, glm::vec3 s)
{
    // The scale applies first and the translate second, so a model point p lands at centre - s +
    // 2s·p. For example, centre (10,0,10) and s (2,3,2) map p = (1,1,1) to (12,3,12) and p =
    // (0,0,0) to (8,-3,8).
    return glm::scale(glm::translate(glm::mat4(1.0f), centre - s), 2.0f * s);
}

glm::vec3 printBox(const BluePrint* b)
{
    // These are half-extents: the flat radius on x and z and the height on y, so a box made from
    // them spans twice the height. A unit with no blueprint gets 1 on each axis.
    return b ? glm::vec3(b->getFlatRadius(), b->getHeight(), b->getFlatRadius()) : glm::vec3(1.0f);
}

void drawWith(GLuint program, Model* model, const glm::mat4& m)
{
    // The caller must already have made the program current with glUseProgram, as every caller in
    // this file does before its first draw.
    setUniform(program, "modelMatrix", m);
    model->render();
}

}

void beginScene(const glm::mat4& view)
{
    // Both buffers are cleared before anything is drawn. The star background comes first and only
    // exists when theStars is set.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (theStars)
        theStars->render(view);
}

void World::renderSelects(glm::mat4 view)
{
    // The queued paths of the selected units the local player may see.
    const GLuint simple = getShader("simple");
    glUseProgram(simple);
    setUniform(simple, "viewMatrix", view);
    const Player* local = getPlayer(thisPlayer);
    for (Unit* u : selected) {
        // Observers see the queued paths of every selected unit. Everyone else, including a
        // missing local player, sees only the paths of their own faction.
        if (!(local && local->isObs()) && u->getFaction() != thisPlayer)
            continue;
        // A single WayModel is created on first use and reused: it is refilled with each unit's
        // points just before that unit's path is drawn.
        if (!wayFrame)
            wayFrame = std::make_unique<WayModel>();
        wayFrame->update(u->getPos(), u->getWaypoints());
        wayFrame->render();
    }

    const GLuint sel = getShader("sel");
    glUseProgram(sel);
    setUniform(sel, "viewMatrix", view);

    for (Unit* u : selected) {
        const Player* owner = getPlayer(u->getFaction());
        // A faction with no player record draws its frames in white.
        const glm::vec4 colour(owner ? owner->color : glm::vec3(1.0f), 1.0f);
        setUniform(sel, "color", colour);
        drawWith(sel, selectFrame.get(), boxAround(u->getPos(), printBox(u->getPrint())));

        const glm::vec3 rally = u->getRallyPoint();
        // A zero rally point means that none is set. Only the local player's own rallies get a
        // marker.
        if (rally == glm::vec3(0.0f) || u->getFaction() != thisPlayer)
            continue;
        glm::mat4 model = boxAround(u->getPos(), printBox(u->getPrint()));
        // A negative x marks a rally on a unit, and z, through gridInt, gives that unit's id.
        if (rally.x < 0) {
            // The rally point names a unit; one that is gone keeps the unit's own frame.
            if (const Unit* r = getUnit(gridInt(rally.z))) {
                const glm::vec3 s(r->getRadius(), r->getPrint() ? r->getPrint()->getHeight() : 1.0f, r->getRadius());
                model = boxAround(r->getPos(), s);
            }
        } else {
            // The marker hangs down from the rally by its height within the 16-unit layer. For
            // example, rally.y 37 gives fmod 5 and a y scale of -5, so the marker spans y 37 down
            // to 32.
            model = glm::scale(glm::translate(glm::mat4(1.0f), rally), glm::vec3(1.0f, -std::fmod(rally.y, 16.0f), 1.0f));
        }
        drawWith(sel, preLocFrame.get(), model);
    }

    // The build preview appears only while the pending ability is a Build and a placement point
    // exists. The getType test is what makes the static_cast below valid.
    if (callback && callback->getType() == int(AbleType::Build) && preLoc != glm::vec4(0.0f)) {
        const BluePrint* b = static_cast<ABuild*>(callback)->getPrint();
        if (b) {
            // The box is raised by its own half-height s.y so that its bottom rests on the offset
            // placement point instead of being centred on it.
            const glm::vec3 base = glm::vec3(preLoc + faceOffset(preLoc, heightOffset));
            const glm::vec3 s = printBox(b);
            setUniform(sel, "color", glm::vec4(1.0f));
            drawWith(sel, preSelectFrame.get(), boxAround(base + glm::vec3(0.0f, s.y, 0.0f), s));
        }
    }

    if (preSelected != 0) {
        if (const Unit* u = getUnit(preSelected)) {
            const Player* local = getPlayer(thisPlayer);
            // Hover colours: red by default, green for the local player's own units, and blue for
            // the neutral faction 0 or an ally.
            glm::vec4 colour(1.0f, 0.0f, 0.0f, 1.0f);
            if (u->getFaction() == thisPlayer)
                colour = glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
            else if (u->getFaction() == 0 || (local && local->isAlly(u->getFaction())))
                colour = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
            setUniform(sel, "color", colour);
            drawWith(sel, preSelectFrame.get(), boxAround(u->getPos(), printBox(u->getPrint())));
        }
    }

    setUniform(sel, "color", glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    if (preLoc != glm::vec4(0.0f)) {
        // The marker moves to the block's centre and is turned to face preLoc.w. It is then
        // shifted back by half a block, raised by 0.6 and stretched on y by heightOffset.
        glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(preLoc) + glm::vec3(0.5f));
        rotateToSide(model, int(preLoc.w));
        model = glm::translate(model, glm::vec3(-0.5f, 0.6f, -0.5f));
        model = glm::scale(model, glm::vec3(1.0f, heightOffset, 1.0f));
        drawWith(sel, preLocFrame.get(), model);
    }
}

void World::renderChat(bool draw)
{
    // This ageing runs even when draw is false, so chat lines keep expiring while the chat is
    // hidden. Past 700 ticks, one line leaves the back of chatView and the timer restarts, so
    // lines go one at a time.
    if (!chatView.empty() && chatTimer > 700) {
        chatView.pop_back();
        chatTimer = 0;
    }
    if (!draw || chatView.empty())
        return;
    // Window pixels, y up: the oldest line stands at the top, the newest
    // lowest, below a tip box drawn at the top and above the chat bar.
    const hud::Geometry g = hud::currentGeometry();
    // The chat starts at the window's top edge, or just below the tip box when one is shown.
    float top = float(g.yres);
    if (mTipBox && showUI)
        top = mTipBox->bottomEdge();
    const hud::ChatArea area = hud::chatArea(g, top);
    const GLuint hud = useOverlay();
    // The text renderer is made once, with the cell size taken from the chat area of the first
    // frame that draws chat.
    if (!chatText) {
        chatText = std::make_unique<TextRenderer>("TextAB");
        chatText->setRenderSize(area.cell.x, area.cell.y);
    }
    glUniform1i(glGetUniformLocation(hud, "mode"), 2);
    glUniform3f(glGetUniformLocation(hud, "textColor"), 1.0f, 1.0f, 1.0f);
    // Each row steps down by area.pitch from area.top.
    float y = area.top;
    for (const std::string& row : hud::chatRows(chatView, area)) {
        setUniform(hud, "modelMatrix", glm::translate(glm::mat4(1.0f), glm::vec3(area.left, y, -1.0f)));
        chatText->renderString(row, 0.0f);
        y -= area.pitch;
    }
}

void World::renderPathNodes(glm::mat4 view)
{
    // This is a debug view that draws nothing without a path map. It visits every cell of the
    // width × height × depth grid.
    if (!pathMap)
        return;
    const GLuint sel = getShader("sel");
    glUseProgram(sel);
    setUniform(sel, "viewMatrix", view);
    setUniform(sel, "color", glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            for (int z = 0; z < depth; ++z) {
                const PathNode* node = pathMap->get(x, y, z);
                if (!node)
                    continue;
                const glm::vec3 cell(x, y, z);
                for (const PathNode* g : node->ground) {
                    const glm::vec3 d = glm::vec3(g->pos) - cell;
                    // Each ground link of a node draws one frame at the cell's centre (16·cell +
                    // 8), stretched by 5 toward the linked node. For example, a link to the node
                    // at x + 1 gives d = (1,0,0) and a scale of (6,1,1).
                    const glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), 16.0f * cell + glm::vec3(8.0f)),
                                                       glm::vec3(1.0f) + 5.0f * d);
                    drawWith(sel, selectFrame.get(), model);
                }
            }
}
