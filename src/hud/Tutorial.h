#pragma once

#include <string>
#include <vector>

/**
 * The tutorial's twenty messages ("TUT1" to "TUT20" of the language file)
 * with a cursor. The studio pages through the first part, the tutorial
 * world through the rest; the cursor carries over. Past the last message
 * stands the end page ("TUT22"). Message 18 names the camera-mode key,
 * message 20 the cost of the design saved last and the first build key,
 * each read when the page is built.
 */
class Tutorial {
public:
    static constexpr int kMessages = 20;

    // The texts of the language file loaded now; cursor on the first page.
    Tutorial();

    // The current page, its placeholders filled in.
    std::string getMessage() const;
    // Moves the cursor by d, kept within the messages and the end page.
    void move(int d);
    // The carbon and hydrogen cost of the design the studio saved last.
    void setResources(int c, int h)
    {
        needC = c;
        needH = h;
    }
    void setSaved(const std::string& name) { lastSave = name; }

    int getPos() const { return pos; }
    const std::string& getSaved() const { return lastSave; }

private:
    int pos = 0;
    std::vector<std::string> messages;
    std::string lastSave;
    int needC = 0;
    int needH = 0;
};

// Replaces the first occurrence of f in s by r; s is unchanged without one.
void replace(std::string& s, const std::string& f, const std::string& r);
