/*
 * Lists a folder as rows under an editable name field and turns the typed name into a path. The
 * `ui` functions do the listing, the reselection after a relisting, and the name check. `scanDir`
 * ties them together, rebuilding `files` and one clipped `RenText` per entry; every setter
 * changing the path, filter or check reruns it. `handleEvent` maps presses to rows, enters a
 * folder on a double press and defers the callback on Return. `update` draws the frame, the
 * selection band, the caret, the name and the visible rows.
 */
#include "ui/KFileChooser.h"

#include <algorithm>
#include <array>
#include <iostream>

#include <dirent.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/FileSystem.h"
#include "ui/Deferred.h"
#include "ui/Layout.h"
#include "ui/MenuRules.h"
#include "ui/Shapes.h"

namespace ui {

namespace {

bool opensAsFolder(const std::string& path)
{
    // A path counts as a folder when `opendir` succeeds; the handle is closed at once.
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    closedir(dir);
    return true;
}

// The name as a console line may show it: control bytes as '?'.
std::string printable(const std::string& name)
{
    std::string out = name;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return out;
}

} // namespace

std::optional<std::vector<FileEnt>> listEntries(const std::string& path, std::optional<FileKind> filter,
                                                FileCheck check)
{
    const auto names = listDirectory(path, true);
    // An unreadable folder gives no value, unlike an empty listing.
    if (!names)
        return std::nullopt;
    std::vector<FileEnt> entries;
    for (const std::string& name : *names) {
        // "." is dropped; ".." stays, since it opens as a folder.
        if (name == ".")
            continue;
        const std::string full = path + "/" + name;
        // The folder test comes first, so folders pass neither the filter nor the check, and
        // `check` runs only on regular files of the right kind.
        if (opensAsFolder(full))
            entries.emplace_back(name, true);
        else if (isRegularFile(full) && (!filter || isFileOfKind(name, *filter)) && (!check || check(full)))
            entries.emplace_back(name, false);
    }
    return entries;
}

int reselectedEntry(const std::vector<FileEnt>& files, const std::optional<FileEnt>& marked, const std::string& name)
{
    const auto at = [&](const std::string& entry, bool folder) {
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].isDir == folder && files[i].name == entry)
                return int(i);
        return -1;
    };
    // A marked folder wins if still listed; a marked file falls through to the name lookup.
    if (marked && marked->isDir) {
        if (const int folder = at(marked->name, true); folder >= 0)
            return folder;
    }
    // An empty name searches nothing. The lookup takes files only, so a folder named like the
    // field is never chosen.
    return name.empty() ? -1 : at(name, false);
}

std::string chosenPath(const std::string& folder, const std::string& name)
{
    // Folder "saves" and name "a.txt" give "saves/a.txt".
    if (isSafeName(name))
        return folder + "/" + name;
    std::cerr << "File chooser: \"" << printable(name) << "\" is not a usable file name; nothing chosen"
              << std::endl;
    return "";
}

} // namespace ui

KFileChooser::KFileChooser(int w, int h, ChooserCallback fn, const std::string& folder, float rowHeight)
    : Component(w, h, false), path(folder), root(folder), callback(fn),
      subHeight(ui::chooserRowHeight(h, rowHeight)), tHeight(float(subHeight) * ui::fontRatio()), rText("", tHeight)
{
    // A long name shows its end, the part being typed, on the name frame's
    // face. A clip may take in one glyph more than its pixels: one em less.
    rText.setClipWidth(clipWidth(), true);
    scanDir();
    refreshVAO();
}

int KFileChooser::clipWidth() const
{
    // Never below 1, so a narrow chooser still gets a positive clip.
    return std::max(1, ui::chooserTextRoom(width) - int(tHeight));
}

void KFileChooser::setPath(const std::string& value)
{
    path = value;
    scanDir();
}

void KFileChooser::setFilter(std::optional<FileKind> kind)
{
    filter = kind;
    scanDir();
}

void KFileChooser::setFileCheck(ui::FileCheck check)
{
    fileCheck = check;
    scanDir();
}

std::string KFileChooser::getPath() const
{
    return ui::chosenPath(path, text);
}

void KFileChooser::scanDir()
{
    // A mark names an entry of the folder listed last only.
    std::optional<FileEnt> marked;
    // The mark is kept only if the selection is valid and `files` still lists this very path.
    if (selected >= 0 && selected < int(files.size()) && listed == path)
        marked = files[size_t(selected)];
    // `listed` moves to `path` even when the listing fails; `selected` then becomes -1, so no mark
    // survives that.
    listed = path;
    files.clear();
    fileText.clear();
    auto entries = ui::listEntries(path, filter, fileCheck);
    if (!entries) {
        // The message replaces the name field itself.
        text = "Folder not Found";
        selected = -1;
        return;
    }
    files = std::move(*entries);
    // Reselection reads the name field as it stands before any change here.
    selected = ui::reselectedEntry(files, marked, text);
    fileText.reserve(files.size());
    const float size = float(subHeight) * ui::fontRatio();
    // Each entry is rasterised once, as far as its row shows it: made
    // empty, given its clip and colour, then its name.
    for (const FileEnt& entry : files) {
        RenText& shown = fileText.emplace_back("", size);
        shown.setClipWidth(clipWidth());
        shown.setColors({entry.isDir ? glm::vec3(0.0f, 1.0f, 1.0f) : glm::vec3(1.0f)});
        shown.setText(entry.name);
    }
}

void KFileChooser::refreshVAO()
{
    // Dark blue while editable, black otherwise.
    const glm::vec3 col = editable ? glm::vec3(0.0f, 0.1f, 0.2f) : glm::vec3(0.0f);
    const ui::FrameShape f = ui::bevelFrameSpan(width, width, float(subHeight), col);
    mesh.uploadFrame(f, ui::caretQuad(tHeight), glm::vec4(1.0f));
}

void KFileChooser::handleEvent(SDL_Event& e)
{
    // Presses on the name row are left to typing; lower ones are mapped to an entry through the
    // scroll.
    if (e.type == SDL_MOUSEBUTTONDOWN && float(e.button.y) > float(subHeight)) {
        // Stored even when out of range; the check below and the drawing both test it.
        selected = ui::chooserEntryAt(float(e.button.y), scroll, subHeight);
        if (selected >= 0 && selected < int(files.size())) {
            // A folder is somewhere to go, not a name to save under: its row
            // leaves the name field as it was.
            const FileEnt entry = files[size_t(selected)];
            if (!entry.isDir)
                text = entry.name;
            else if (e.button.clicks >= 2) {
                // A new folder starts at the top.
                scroll = 0.0f;
                path += "/" + entry.name;
                scanDir();
            }
        }
    } else if (e.type == SDL_MOUSEWHEEL) {
        scroll = ui::scrolled(scroll, e.wheel.y, scale);
    }
    // Typing is handled after the row handling, so one event may do both.
    if (!lastClick || !editable)
        return;
    textEvent(e);
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_RETURN && callback)
        ui::later(*this, [this, fn = callback, a = arg] { fn(this, a); });
}

bool KFileChooser::update()
{
    // The name is rasterised again only when it changed.
    if (rText.getText() != text)
        rText.setText(text);
    // While editable the mesh is rebuilt every update.
    if (editable)
        refreshVAO();
    const bool active = lastClick && editable;
    blink = active ? blink + 1 : 0;

    const float w = width, h = float(subHeight);
    ui::beginDraw(*this);
    ui::setMode(1);
    mesh.drawFan(0);
    mesh.drawFan(4);
    if (selected >= 0 && selected < int(files.size())) {
        const float top = ui::chooserRowTop(selected, subHeight, scroll);
        // The band is drawn only for a row below the name row; a row scrolled up under it shows
        // none.
        if (top >= h) {
            ui::setModel(glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, top, 0.0f)));
            mesh.drawFan(0);
        }
    }
    // The caret sits 2 pixels past the name's end, a quarter down the row.
    if (active && ui::caretShown(blink)) {
        ui::setModel(glm::translate(glm::mat4(1.0f),
                                    glm::vec3(0.1f * w + float(rText.getSize().x) + 2.0f, 0.25f * h, 5.0f)));
        mesh.drawFan(8);
    }
    ui::setMode(0);
    ui::setModel(ui::placed(0.1f * w, 0.6f * h - rText.getBearing(), 5.0f, rText.getSize()));
    rText.render();
    for (size_t i = 0; i < fileText.size(); ++i) {
        const float top = ui::chooserRowTop(int(i), subHeight, scroll);
        // Rows scrolled above the list's top are skipped; the loop stops at the first row starting
        // past the widget's height.
        if (top < h)
            continue;
        if (top > height)
            break;
        ui::setModel(ui::placed(0.1f * w, top + 0.6f * h - fileText[i].getBearing(), 5.0f, fileText[i].getSize()));
        fileText[i].render();
    }
    ui::endDraw();
    return true;
}
