#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/RenText.h"
#include "ui/Component.h"
#include "ui/Draw.h"
#include "ui/Textable.h"

enum class FileKind;   // engine/FileSystem.h

/** One listed entry of a folder. */
struct FileEnt {
    FileEnt(std::string entryName, bool folder) : name(std::move(entryName)), isDir(folder) {}
    std::string name;
    bool isDir;
};

namespace ui {

// The entries of the folder `path`, sorted by name: every folder that opens
// as one (".." included, "." left out) and every regular file of the kind
// `filter` (`isFileOfKind`; none lists every regular file) that, given a
// `check`, passes it (called with the file's path). A folder that will not
// open, a pipe or a device is listed as neither. Nothing when the folder
// cannot be opened.
using FileCheck = bool (*)(const std::string& path);
std::optional<std::vector<FileEnt>> listEntries(const std::string& path, std::optional<FileKind> filter,
                                                FileCheck check = nullptr);

// The entry a chooser marks after listing its folder again, by name, not by
// row number (the rows below a new or removed entry move): the folder that
// was marked, where it is still listed; else the file the name field holds,
// where listed; else none, -1.
int reselectedEntry(const std::vector<FileEnt>& files, const std::optional<FileEnt>& marked,
                    const std::string& name);

// `folder` + "/" + `name` when `name` may become one path component
// (`isSafeName`); otherwise an empty text, and one line on standard error
// naming what was refused.
std::string chosenPath(const std::string& folder, const std::string& name);

} // namespace ui

class KFileChooser;
// The chooser's callback on Return: the chooser and the argument given to it.
using ChooserCallback = void (*)(KFileChooser*, void*);

/**
 * A folder browser with a name field: the top row is the editable name, the
 * rows below it one per listed entry. A press on a row selects it, and puts
 * the name of a file into the field (a folder's row leaves the field alone);
 * a double press on a folder enters it. The wheel scrolls the
 * rows, never above their starting place. Entering ".." appends it to the
 * path, which is never shortened: the player browses their own disk. A long
 * name shows its end and a long entry its start, each within the name
 * frame's face (`ui::chooserTextRoom`). Not multisampled; redraws on every
 * update.
 */
class KFileChooser : public Component, public Textable {
public:
    // Lists `root` at once. A row height of 0 takes a tenth of the height;
    // rows are at least 1 pixel high.
    KFileChooser(int width, int height, ChooserCallback callback, const std::string& root, float rowHeight);

    bool update() override;
    // Presses below the name field choose entries; the wheel scrolls; while
    // focused and editable, typing edits the name and Return calls back.
    void handleEvent(SDL_Event& e) override;

    void setArg(void* value) { arg = value; }
    // Lists the new folder; the scroll keeps its value.
    void setPath(const std::string& value);
    // Lists only the files of that kind (none: every file).
    void setFilter(std::optional<FileKind> kind);
    // Lists only the files that also pass `check` (null: every one).
    void setFileCheck(ui::FileCheck check);
    // Lists the current folder again: "Folder not Found" in the name field
    // and no rows when it cannot be opened. Every listing marks the entry
    // `ui::reselectedEntry` names.
    void scanDir();
    // The name field's text.
    std::string getName() const { return text; }
    // The current folder and the typed name, or an empty text (and a console
    // line) when the name is not a usable file name.
    std::string getPath() const;

    const std::string& getFolder() const { return path; }
    const std::vector<FileEnt>& getFiles() const { return files; }
    const std::vector<RenText>& getFileText() const { return fileText; }
    int getSelected() const { return selected; }
    float getScroll() const { return scroll; }
    int getSubHeight() const { return subHeight; }
    int getBlink() const { return blink; }
    const RenText& shownText() const { return rText; }

private:
    void refreshVAO();
    // The pixels the name and the entries are rasterised within.
    int clipWidth() const;

    ui::ColorMesh mesh;
    std::string path;
    std::string listed;  // the folder `files` lists
    std::string root;
    std::optional<FileKind> filter;
    ui::FileCheck fileCheck = nullptr;
    ChooserCallback callback = nullptr;
    void* arg = nullptr;
    std::vector<FileEnt> files;
    std::vector<RenText> fileText;
    int subHeight;
    float tHeight;
    RenText rText;
    int selected = -1;
    int blink = 0;
    float scroll = 0.0f;
    float scale = 5.0f;
};
