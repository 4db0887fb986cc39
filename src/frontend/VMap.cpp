/*
 * Draws the campaign's galaxy into the component's own framebuffer and turns pointer events into
 * system picks. setCampaign fixes the campaign and calls genGalaxy, which uploads the link lines
 * and drops node pointers the campaign no longer holds. update draws the lines, the hovered
 * system's name and the markers each frame. handleEvent sets the hovered and selected nodes that
 * update then reads; with no campaign it ignores events.
 */
#include "frontend/VMap.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ShaderHelp.h"
#include "engine/Textures.h"
#include "frontend/Campaign.h"
#include "frontend/CampaignScreen.h"

namespace {
// The galaxy units within which the pointer finds a system.
constexpr float kPickRadius = 2.0f;
}

VMap::VMap(int w, int h) : Component(w, h, true), rText("", 16.0f) {}

VMap::~VMap() = default;

void VMap::setCampaign(Campaign* campaign)
{
    mCamp = campaign;
    // Cleared before genGalaxy, so no pointer into the previous campaign's nodes survives, even
    // when the new campaign is null and genGalaxy's check is skipped.
    presel = selected = nullptr;
    genGalaxy(campaign ? campaign->getVRoot() : nullptr);
}

void VMap::genGalaxy(VNode*)
{
    std::vector<glm::vec3> positions;
    std::vector<glm::vec4> colours;
    if (mCamp)
        camp::linkLines(mCamp->getNodes(), positions, colours);
    // update draws exactly this many vertices as GL_LINES, so each pair of positions forms one
    // link.
    vsize = int(positions.size());
    lines.upload(positions.data(), colours.data(), vsize, GL_STATIC_DRAW);
    // The systems may be new (a load): a pointer into the old ones is stale.
    if (mCamp) {
        const std::vector<VNode*>& nodes = mCamp->getNodes();
        // A null pointer is never found in the list, so a null presel or selected simply stays
        // null.
        const auto known = [&](VNode* n) { return std::find(nodes.begin(), nodes.end(), n) != nodes.end(); };
        if (!known(presel))
            presel = nullptr;
        if (!known(selected))
            selected = nullptr;
    }
}

bool VMap::update()
{
    glBindFramebuffer(GL_FRAMEBUFFER, ownFBO());
    glViewport(0, 0, int(width), int(height));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const GLuint simple = getShader("simple");
    glUseProgram(simple);
    // The line vertices are in galaxy units; this projection makes x and y from -100 to 100 fill
    // the framebuffer.
    setUniform(simple, "projectionMatrix", glm::ortho(-100.0f, 100.0f, -100.0f, 100.0f, -50.0f, 50.0f));
    setUniform(simple, "viewMatrix", glm::mat4(1.0f));
    glBindVertexArray(lines.vao);
    glDrawArrays(GL_LINES, 0, vsize);
    glBindVertexArray(0);

    const GLuint program = ui::useProgram();
    ui::setProjection(glm::ortho(0.0f, width, 0.0f, height, -50.0f, 50.0f));
    ui::setMode(2);
    setUniform(program, "textColor", glm::vec3(1.0f));
    glActiveTexture(GL_TEXTURE0);
    const glm::vec2 size(width, height);
    if (presel) {
        if (rText.getText() != presel->name)
            rText.setText(presel->name);
        const glm::vec2 p = camp::galaxyToPixel(presel->pos, size);
        ui::setModel(ui::placed(p.x + 13.0f, p.y, 10.0f, rText.getSize()));
        rText.render();
    }

    glBindTexture(GL_TEXTURE_2D, ::getTexture("point"));
    glBindVertexArray(qVao.vao);
    const auto marker = [&](const VNode* n, float half) {
        const glm::vec2 p = camp::galaxyToPixel(n->pos, size);
        ui::setModel(glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(p, 10.0f)), glm::vec3(half, half, 1.0f)));
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    };
    if (mCamp) {
        for (const VNode* n : mCamp->getNodes()) {
            setUniform(program, "textColor", camp::ownerColour(n->owner));
            // Every system gets a marker of half-size 8 in its owner's colour; the selected one is
            // drawn again afterwards, white and at half-size 12, so it covers its own marker.
            marker(n, 8.0f);
        }
    }
    if (selected) {
        setUniform(program, "textColor", glm::vec3(1.0f));
        marker(selected, 12.0f);
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void VMap::handleEvent(SDL_Event& e)
{
    if (!mCamp)
        return;
    const glm::vec2 size(width, height);
    if (e.type == SDL_MOUSEMOTION) {
        // Motion only changes the hover; the campaign hears only of presses, and a press away from
        // every system selects null and passes that on.
        presel = mCamp->getCloseNode(camp::pixelToGalaxy(glm::vec2(float(e.motion.x), float(e.motion.y)), size),
                                     kPickRadius);
    } else if (e.type == SDL_MOUSEBUTTONDOWN) {
        selected = mCamp->getCloseNode(camp::pixelToGalaxy(glm::vec2(float(e.button.x), float(e.button.y)), size),
                                       kPickRadius);
        mCamp->select(selected);
    }
}
