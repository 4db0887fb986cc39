/*
 * The chat panel. addChat splits messages into fixed-width lines, queues them and trims the whole
 * to kMaxLines; each update moves one queued line into the log as rendered text. handleEvent
 * passes typing to Textable while the box is focused and editable, and scrolls on the wheel. On
 * Return it queues the callback and then the emptying of the input, so both run after routing, in
 * that order. update draws the frame fans, a blinking caret, the visible log rows and the input
 * line.
 */
#include "ui/KChatBox.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/NumericSettings.h"
#include "ui/Deferred.h"
#include "ui/Shapes.h"
#include "ui/TextRules.h"


KChatBox::KChatBox(int w, int h, ChatCallback fn)
    : Component(w, h, false), textSize(floatSetting(Setting::FontRatio) * 45.0f), rText("", textSize),
      callback(fn)
{
    // Clips the input at 97.5% of the width, with at least one pixel for a tiny box.
    rText.setClipWidth(std::max(1, int(0.975f * float(w))));
    // A line as high as the face's ascenders and descenders reach.
    const RenText probe("Ag", textSize);
    logRows = ui::chatLogRows(float(w), float(h), textSize, float(probe.getSize().y));
    refreshVAO();
}

void KChatBox::refreshVAO()
{
    // An editable box takes color1 and a non-editable one takes black.
    const ui::ChatShape s = ui::chatShape(width, height, textSize, editable ? color1 : glm::vec3(0.0f));
    mesh.upload(s.pos.data(), s.color.data(), 16, GL_STATIC_DRAW);
}

void KChatBox::setEditable(bool value)
{
    editable = value;
    refreshVAO();
}

void KChatBox::call()
{
    if (callback)
        callback(this, arg);
}

void KChatBox::addChat(const std::string& message)
{
    const float perLine = width / textSize;
    // Characters per line: width 450 with textSize 18 gives 25. A width below textSize, or a ratio
    // that is infinite or NaN (textSize 0), falls back to 1.
    const int m = perLine >= 1.0f && perLine < 1e9f ? int(perLine) : 1;
    for (std::string& line : ui::splitChat(message, m)) {
        updateQueue.push_back(std::move(line));
        // Peers' chat must not grow the log without bound: the oldest go.
        while (log.size() + updateQueue.size() > kMaxLines) {
            if (!log.empty())
                log.pop_front();
            else
                updateQueue.pop_front();
            scroll = std::max(0, scroll - 1);
        }
        const size_t total = log.size() + updateQueue.size();
        const size_t shown = size_t(std::max(logRows.rows, 1));
        // Scrolls to show the last lines: 30 lines with 10 rows gives a scroll of 20.
        if (total > shown)
            scroll = int(total - shown);
    }
}

void KChatBox::clearChat()
{
    log.clear();
}

void KChatBox::emptyAll()
{
    log.clear();
    updateQueue.clear();
    scroll = 0;
}

void KChatBox::handleEvent(SDL_Event& e)
{
    // Held for the whole body, so the callbacks queued below run only when the outermost routing
    // ends.
    ui::Routing routing;
    if (lastClick && editable)
        textEvent(e);
    if (e.type == SDL_MOUSEWHEEL) {
        if (hover)
            scroll -= e.wheel.y;
        // Only the lower bound is applied here; a row whose line index is past the log's end draws
        // nothing.
        scroll = std::max(0, scroll);
    }
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_RETURN && lastClick && editable) {
        // The callback reads the text before it is emptied (unless it deleted the box).
        ui::later(*this, [this] { call(); });
        ui::later(*this, [this] { text.clear(); });
    }
}

bool KChatBox::update()
{
    if (rText.getText() != text)
        rText.setText(text);
    if (!updateQueue.empty()) {
        // Only one queued line is rendered into the log per update.
        log.emplace_back(updateQueue.front(), textSize);
        updateQueue.pop_front();
    }
    // The caret's blink count restarts whenever the box loses the focus.
    blink = lastClick ? blink + 1 : 0;

    ui::beginDraw(*this);
    ui::setMode(1);
    mesh.drawFan(0);
    mesh.drawFan(4);
    mesh.drawFan(8);
    if (lastClick && ui::caretShown(blink)) {
        ui::setModel(glm::translate(glm::mat4(1.0f),
                                    glm::vec3(0.025f * width + float(rText.getSize().x) + 2.0f,
                                              0.95f * height - textSize, 10.0f)));
        mesh.drawFan(12);
    }
    ui::setMode(0);
    for (int x = int(log.size()) - 1; x >= 0; --x) {
        const int shown = x - scroll;
        if (shown < 0 || shown >= logRows.rows)
            continue;
        const RenText& line = log[size_t(x)];
        ui::setModel(ui::placed(0.025f * width, logRows.first + logRows.pitch * float(shown), 10.0f, line.getSize()));
        line.render();
    }
    // The input line sits near the bottom, 0.8 textSize above the box's lower edge, less the
    // text's bearing.
    ui::setModel(ui::placed(0.025f * width, height - 0.8f * textSize - rText.getBearing(), 10.0f, rText.getSize()));
    rText.render();
    ui::endDraw();
    return true;
}
