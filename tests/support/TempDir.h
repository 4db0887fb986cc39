#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

/**
 * A fresh working directory under /tmp for one test, removed afterwards.
 * It can hold copies of chosen folders of the assembled runtime directory
 * and a chosen "settings.ini".
 */
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return root; }
    std::string operator/(const std::string& rel) const { return root + "/" + rel; }

    // Copies folders (or files) of the runtime directory, e.g. {"Textures", "Shaders"}.
    void copyData(std::initializer_list<const char*> names) const;
    // Copies what the game cannot start without: "Shaders" and "Fonts".
    void copyStartData() const { copyData({"Shaders", "Fonts"}); }
    // Writes a file, creating its folders.
    void write(const std::string& rel, const std::string& content) const;
    // Writes "settings.ini" for a headless run: a small star backdrop without
    // its slow diffuse pass ("STAR_RES" 64, "DYNAMIC_DIFF" false) comes first,
    // so the content's own lines override it.
    void settings(const std::string& content) const
    {
        write("settings.ini", "STAR_RES=64\nDYNAMIC_DIFF=false\n" + content);
    }
    std::string read(const std::string& rel) const;
    bool exists(const std::string& rel) const;
    // Keeps `what` until the folder goes (before it is removed): what serves
    // a file of the folder, such as the other end of a pipe.
    void hold(std::shared_ptr<void> what) const { held.push_back(std::move(what)); }

private:
    std::string root;
    mutable std::vector<std::shared_ptr<void>> held;
};

/** Makes a folder the working directory for its lifetime. */
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::string previous;
};
