#pragma once

#include <string>

#include <SDL.h>

/**
 * Editable UTF-8 text, always edited at its end: typed text is appended,
 * Backspace removes the last character and Ctrl+V (either Control key)
 * appends the clipboard's text. No length limit.
 */
class Textable {
public:
    // Applies a text input, Backspace or Ctrl+V event; nothing else changes the text.
    void textEvent(SDL_Event& e);
    std::string getText() const { return text; }
    void setText(const std::string& value) { text = value; }

protected:
    std::string text;
};
