#pragma once

#include <string>

#include <SDL.h>

/**
 * Editable UTF-8 text, always edited at its end: typed text is appended,
 * Backspace removes the last character and Ctrl+V (either Control key)
 * appends the clipboard's text. Typing and pasting stop at `kMaxBytes`,
 * before a character that would cross it; a longer text set by the program
 * is kept as it is.
 */
class Textable {
public:
    // As much as any text field, chat line, game or player name can carry (a
    // length byte's worth).
    static constexpr size_t kMaxBytes = 255;

    // Applies a text input, Backspace or Ctrl+V event; nothing else changes the text.
    void textEvent(SDL_Event& e);
    std::string getText() const { return text; }
    void setText(const std::string& value) { text = value; }

protected:
    std::string text;
};
