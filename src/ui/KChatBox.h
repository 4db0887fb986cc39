#pragma once

#include <deque>
#include <string>

#include <glm/glm.hpp>

#include "engine/RenText.h"
#include "ui/Component.h"
#include "ui/Draw.h"
#include "ui/Shapes.h"
#include "ui/Textable.h"

class KChatBox;
// The chat box's callback on Return: the box and the argument given to it.
using ChatCallback = void (*)(KChatBox*, void*);

/**
 * The lobby's chat panel: a scrolling log of received lines above a one-line
 * input. Messages are split into lines of a fixed number of characters and
 * queued; each update renders one queued line into the log. The log and the
 * queue together keep the newest `kMaxLines` lines. Main thread only; redraws
 * on every update.
 */
class KChatBox : public Component, public Textable {
public:
    static constexpr size_t kMaxLines = 200;

    KChatBox(int width, int height, ChatCallback callback);

    bool update() override;
    // Focused and editable: typing; the wheel scrolls while hovered; Return
    // calls back and empties the input.
    void handleEvent(SDL_Event& e) override;
    void setEditable(bool value) override;
    virtual void call();

    // Splits the message into lines of (int)(width / textSize) characters (at
    // least one) and queues them; the view follows the newest lines, as many
    // as the log panel shows (`ui::chatLogRows`).
    void addChat(const std::string& message);
    // Empties the log; queued lines and the scroll stay.
    void clearChat();
    // Empties the log and the queue and scrolls back to the top: nothing
    // said before shows again, even lines the box had no update to show yet.
    void emptyAll();

    void setArg(void* value) { arg = value; }
    int getScroll() const { return scroll; }
    float getTextSize() const { return textSize; }
    const std::deque<RenText>& getLog() const { return log; }
    const std::deque<std::string>& getQueue() const { return updateQueue; }

private:
    void refreshVAO();

    ui::ColorMesh mesh;
    float textSize;
    RenText rText;
    std::deque<RenText> log;
    std::deque<std::string> updateQueue;
    void* arg = nullptr;
    ChatCallback callback = nullptr;
    int blink = 0;
    int scroll = 0;  // the first log line shown
    ui::ChatLogRows logRows;   // where the log's lines go
    glm::vec3 color1{0.0f, 0.1f, 0.2f};
};
