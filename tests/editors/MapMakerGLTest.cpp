#include "editors/MapMaker.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/FontText.h"
#include "engine/Local.h"
#include "engine/GameOptions.h"
#include "engine/NumericSettings.h"
#include "hud/KeyBinding.h"
#include "hud/PointerInput.h"
#include "support/FileState.h"
#include "support/GLFixture.h"
#include "support/PixelCount.h"
#include "support/InputEvents.h"
#include "ui/WidgetFixture.h"
#include "ui/Container.h"
#include "ui/KDropMenu.h"
#include "ui/KFileChooser.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "units/BluePrint.h"
#include "world/Feature.h"
#include "world/GridIndex.h"
#include "world/Map.h"
#include "world/ProtoWorld.h"

namespace {

constexpr int kMapShot = 512;
constexpr int kStrip = 160;   // "STUDIO_WIDTH"

using testgl::countNear;

// Pixels that differ between two pictures inside the window rectangle
// (x0, y0)-(x1, y1), rows from the top.
int changedIn(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1, int y1)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const size_t i = (size_t(y) * kMapShot + size_t(x)) * 4;
            n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
        }
    return n;
}

// A running map maker (panels and all) on the test's context, with the game
// data, a star backdrop, the default key bindings and the camera as the
// loop starts it.
class MapMakerGLTest : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        gameOptions.setInt("XRES", kMapShot);
        gameOptions.setInt("YRES", kMapShot);
        gameOptions.setInt("STUDIO_WIDTH", kStrip);
        gameOptions.setInt("MSAA", 0);
        loadGameData({"Textures", "Shaders", "Fonts", "Locals", "Blueprints", "Maps"});
        testing::internal::CaptureStdout();
        initRenText();
        setupLocal();
        testing::internal::GetCapturedStdout();
        stars = std::make_unique<ScopedStars>(7);
        readPrefs();
        resetInput();
        hasFocus = true;
        maker = std::make_unique<MapMaker>();
        theMaker = maker.get();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // A map maker made anew for a window of `res` with a 300-pixel strip.
    void remakeAt(glm::ivec2 res)
    {
        gameOptions.setInt("XRES", res.x);
        gameOptions.setInt("YRES", res.y);
        gameOptions.setInt("STUDIO_WIDTH", 300);
        theMaker = nullptr;
        maker.reset();
        maker = std::make_unique<MapMaker>();
        theMaker = maker.get();
    }
    // Two frames of the map maker in a window of `res`, the last saved as
    // "<name>-<height>".
    void shoot(const std::string& name, glm::ivec2 res)
    {
        TestFramebuffer fb(res.x, res.y);
        fb.bind();
        glClearColor(0, 0, 0, 1);
        bool quit = false;
        maker->frame(quit);
        maker->frame(quit);
        testgl::saveScreenshot(name + "-" + std::to_string(res.y), res.x, res.y, fb.read());
    }
    void TearDown() override
    {
        theMaker = nullptr;
        maker.reset();
        stars.reset();
        resetInput();
        keyBinds = KeyBindings();
        mainCam = Camera();
        cleanRenText();
        GameDataGLTest::TearDown();
    }

    // Pointer mode, the eye above the map's middle and back from its far z
    // face, pitched as `run` starts (looking towards -z).
    void startCamera()
    {
        mainCam.setup();
        mainCam.pos = glm::vec3(-24, -60, -76);
        mainCam.angle = glm::vec3(0.95f, 0, 0);
        mainCam.updateView();
        projView = glm::perspective(67 * 0.01745328f, 1.0f, 1.0f, 5000.0f) * mainCam.getView();
    }

    void put(glm::ivec3 cell, int kind, int meta)
    {
        maker->meta = meta;
        maker->setFeat(kind);
        maker->prePlace = glm::vec3(cell) + glm::vec3(0.5f);
        maker->place();
    }

    // Frames of the loop into an offscreen picture; the last is saved.
    std::vector<uint8_t> frames(const std::string& name, int count = 3)
    {
        TestFramebuffer fb(kMapShot, kMapShot);
        fb.bind();
        glEnable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        bool quit = false;
        for (int i = 0; i < count; ++i)
            maker->frame(quit);
        std::vector<uint8_t> pixels = fb.read();
        testgl::saveScreenshot("mapmaker-" + name, kMapShot, kMapShot, pixels);
        return pixels;
    }

    // Pushes the events and drains them as one frame's input does.
    bool feed(std::initializer_list<SDL_Event> events)
    {
        for (SDL_Event e : events)
            SDL_PushEvent(&e);
        bool quit = false;
        mapperInput(quit);
        return quit;
    }

    // A left click at a window point, the pointer moved there first.
    void click(glm::vec2 at)
    {
        feed({ev::motion(int(at.x), int(at.y)), ev::press(SDL_BUTTON_LEFT, int(at.x), int(at.y)),
              ev::release(SDL_BUTTON_LEFT, int(at.x), int(at.y))});
    }

    // Where a widget of the main bar's option area stands in the window.
    glm::vec2 optionAt(size_t index) const
    {
        const auto& bar = maker->mainUI->getChildren();
        const auto& opts = maker->subOpt->getChildren();
        return bar.back().first + opts.at(index).first + opts.at(index).second->getSize() / 2.0f;
    }

    glm::vec2 barAt(size_t index) const
    {
        const auto& child = maker->mainUI->getChildren().at(index);
        return child.first + child.second->getSize() / 2.0f;
    }

    std::unique_ptr<ScopedStars> stars;
    std::unique_ptr<MapMaker> maker;
    glm::mat4 projView{1.0f};
};

} // namespace

TEST_F(MapMakerGLTest, DrawsTheMapItsMarkersAndThePanel)
{
    maker->newMap(3, 2, 3);
    put({0, 0, 0}, kFlatform, 0);
    put({1, 0, 0}, kFullStair, 1);
    put({2, 0, 0}, kLevel, 9);
    put({0, 0, 2}, kBuilding, 0);
    put({2, 0, 2}, kFlatform, 0);
    maker->curMap->getProto()->startLoc = {glm::vec3(8, 1, 8), glm::vec3(40, 1, 40)};
    maker->curMap->addPrint("HR Tank");
    maker->curMap->units = {glm::ivec4(24, 4, 40, 4), glm::ivec4(40, 12, 8, 4)};
    maker->meta = 0;
    maker->setFeat(kFlatform);
    startCamera();

    // Terrain mode: the preview in cell (1, 1, 1), the red frame on the pointed cell (0, 0, 0).
    maker->prePlace = glm::vec3(1.5f);
    maker->preSelect = glm::vec3(0.5f, 0.0f, 0.5f);
    const auto full = frames("terrain");
    EXPECT_GT(countNear(full, {255, 0, 0}, 30), 100);
    EXPECT_GT(countNear(full, {255, 255, 255}, 5), 100);   // the outline and the panel's texts

    // Nothing pointed at: no red frame.
    maker->preSelect = glm::vec3(-1);
    const auto unpointed = frames("unpointed");
    EXPECT_LT(countNear(unpointed, {255, 0, 0}, 30), 10);

    // The preview: gone in Start mode (the markers stay).
    maker->setMode(2);
    maker->preSelect = glm::vec3(0.5f, 0.0f, 0.5f);
    const auto start = frames("start");
    const glm::vec3 previewSpot(24, 17, 24);   // the middle of cell (1, 1, 1)'s floor
    EXPECT_NE(testgl::pixelAt(full, kMapShot, projView, previewSpot),
              testgl::pixelAt(start, kMapShot, projView, previewSpot));

    // The start markers float 4 blocks above their spots.
    const auto spots = maker->curMap->getProto()->startLoc;
    maker->curMap->getProto()->startLoc.clear();
    maker->setMode(0);
    const auto noSpots = frames("no-spots");
    maker->curMap->getProto()->startLoc = spots;
    const auto withSpots = frames("spots");
    for (const glm::vec3& s : spots)
        EXPECT_NE(testgl::pixelAt(noSpots, kMapShot, projView, s + glm::vec3(0, 4, 0)),
                  testgl::pixelAt(withSpots, kMapShot, projView, s + glm::vec3(0, 4, 0)));

    // The panel on the left strip: its buttons change the picture there.
    maker->ui = nullptr;
    const auto bare = frames("no-panel");
    maker->setDialog(0);
    const auto panel = frames("panel");
    EXPECT_GT(changedIn(bare, panel, 0, 0, kStrip, kMapShot / 4), 2000);
    // Elsewhere only the spinning markers move.
    EXPECT_LT(changedIn(bare, panel, kStrip + 40, 0, kMapShot, kMapShot), 100);

    // The units: drawn where they stand.
    maker->curMap->units.clear();
    const auto noUnits = frames("no-units");
    EXPECT_GT(changedIn(noUnits, panel, kStrip, 0, kMapShot, kMapShot), 200);
}

TEST_F(MapMakerGLTest, PointerModeInput)
{
    mainCam.setup();   // pointer mode
    mainCam.pos = glm::vec3(-56, -100, -150);   // back from the far face, looking towards -z
    mainCam.angle = glm::vec3(0.95f, 0, 0);
    mainCam.updateView();

    // Escape over the panel: the press is the panel's, the release quits.
    EXPECT_FALSE(feed({ev::motion(20, 300), ev::down(SDLK_ESCAPE)}));
    EXPECT_TRUE(feed({ev::up(SDLK_ESCAPE)}));

    // Motion over the map points; a left press places a Flat there.
    const int mx = 350, my = 300;
    feed({ev::motion(mx, my)});
    const glm::ivec3 cell = cellIndex(maker->prePlace);
    ASSERT_TRUE(maker->curMap->getProto()->inside(cell.x, cell.y, cell.z));
    feed({ev::press(SDL_BUTTON_LEFT, mx, my), ev::release(SDL_BUTTON_LEFT, mx, my)});
    ASSERT_NE(maker->getSector(cell.x, cell.y, cell.z), nullptr);

    // Motion over the panel's widgets keeps the pointed spots.
    feed({ev::motion(mx, my)});
    const glm::vec3 pointed = maker->preSelect, placed = maker->prePlace;
    ASSERT_NE(pointed, glm::vec3(-1));
    const glm::vec2 saveAs = barAt(2);
    feed({ev::motion(int(saveAs.x), int(saveAs.y))});
    EXPECT_EQ(maker->prePlace, placed);
    EXPECT_EQ(maker->preSelect, pointed);

    // A press on a widget ("New") neither places nor removes; it opens the dialog.
    const glm::vec2 newButton = barAt(3);
    feed({ev::press(SDL_BUTTON_LEFT, int(newButton.x), int(newButton.y))});
    EXPECT_EQ(maker->ui, maker->newDialog);
    EXPECT_NE(maker->getSector(cell.x, cell.y, cell.z), nullptr);
    maker->setDialog(0);

    // A right press removes at once and starts a drag.
    feed({ev::motion(mx, my), ev::press(SDL_BUTTON_RIGHT, mx, my)});
    EXPECT_EQ(maker->getSector(cell.x, cell.y, cell.z), nullptr);
    EXPECT_EQ(dragging, 2);
    feed({ev::release(SDL_BUTTON_RIGHT, mx, my)});
    EXPECT_EQ(dragging, 0);

    // Window events and the front end's user events are dropped.
    SDL_Event user{};
    user.type = SDL_USEREVENT;
    EXPECT_FALSE(feed({ev::window(SDL_WINDOWEVENT_EXPOSED), user}));
}

TEST_F(MapMakerGLTest, FreeLookWheelReachesThePanel)
{
    for (int i = 0; i < 30; ++i)
        dir.write("Maps/m" + std::to_string(100 + i) + ".kmap", "x");
    maker->setDialog(2);
    auto* chooser = static_cast<KFileChooser*>(maker->loadDialog->getChildren().at(2).second);
    chooser->scanDir();
    mainCam.mode = 0;
    maker->setMode(1);
    feed({ev::wheel(1), ev::wheel(1), ev::wheel(-1)});
    EXPECT_EQ(maker->meta, 1);
    EXPECT_LT(chooser->getScroll(), 0.0f);
    EXPECT_EQ(maker->placeMode, 1);
}

TEST_F(MapMakerGLTest, TypingAUnitTypeOverTheStrip)
{
    mainCam.setup();
    maker->setMode(3);
    const glm::vec2 field = optionAt(2);
    // The click gives the field the focus and edits nothing.
    feed({ev::motion(int(field.x), int(field.y)), ev::press(SDL_BUTTON_LEFT, int(field.x), int(field.y)),
          ev::release(SDL_BUTTON_LEFT, int(field.x), int(field.y))});
    EXPECT_TRUE(maker->curMap->units.empty());

    feed({ev::down(SDLK_w), ev::text("w"), ev::up(SDLK_w), ev::text("x")});
    auto* text = static_cast<KTextField*>(maker->subOpt->getChildren().at(2).second);
    EXPECT_EQ(text->getText(), "wx");
    EXPECT_EQ(mainCam.vel, glm::vec3(0));   // the move key went to the field alone

    EXPECT_FALSE(feed({ev::down(SDLK_RETURN)}));
    EXPECT_EQ(maker->curMap->getUnitPrintCount(), 5);
    EXPECT_EQ(maker->curMap->getUnitPrint(4)->getName(), "wx");
    // The list is rebuilt at the next frame's start, with the new entry.
    EXPECT_TRUE(maker->resetOptions);
    maker->startFrame();
    auto* units = static_cast<KDropMenu*>(maker->subOpt->getChildren().at(0).second);
    EXPECT_EQ(units->getItemNum(), 5);
    EXPECT_EQ(maker->curUnit, 0);

    // Outside the strip the keys drive the camera as well, and Escape leaves at once.
    feed({ev::motion(400, 300), ev::down(SDLK_w)});
    EXPECT_NE(mainCam.vel, glm::vec3(0));
    EXPECT_TRUE(feed({ev::down(SDLK_ESCAPE)}));
}

// "Make Map" with sizes the game could not load: the dialog stays open and
// says why, the edited map is kept; sizes it can load make the map.
TEST_F(MapMakerGLTest, TheNewMapDialogSaysWhenAMapIsTooLarge)
{
    mainCam.setup();   // pointer mode
    startCamera();
    const auto dialogAt = [&](size_t index) {
        const auto& child = maker->newDialog->getChildren().at(index);
        return child.first + child.second->getSize() / 2.0f;
    };
    const auto makeMap = [&](const char* w, const char* h, const char* l) {
        const char* sides[] = {w, h, l};
        for (int i = 0; i < 3; ++i) {
            click(dialogAt(2 + size_t(i)));
            for (int k = 0; k < 5 && !sizeBoxes[i]->getText().empty(); ++k)
                feed({ev::down(SDLK_BACKSPACE)});
            feed({ev::text(sides[i])});
        }
        click(dialogAt(0));   // "Make Map"
    };

    click(barAt(3));   // "New"
    ASSERT_EQ(maker->ui, maker->newDialog);
    const auto asked = frames("new-dialog");
    makeMap("125", "125", "125");
    EXPECT_EQ(maker->ui, maker->newDialog);
    EXPECT_EQ(glm::ivec3(maker->width, maker->height, maker->depth), glm::ivec3(7, 4, 7));
    const auto refused = frames("too-large");
    // The reason stands below the size fields.
    const glm::vec2 note = maker->newDialog->getChildren().at(5).first;
    EXPECT_GT(changedIn(asked, refused, 0, int(note.y), kStrip, int(note.y) + kMapShot / 25), 30);

    makeMap("125", "22", "125");
    EXPECT_EQ(maker->ui, maker->mainUI);
    EXPECT_EQ(glm::ivec3(maker->width, maker->height, maker->depth), glm::ivec3(125, 22, 125));
    EXPECT_EQ(maker->notice, "");

    // A refused feature is told on the main bar's top row.
    const auto bar = frames("made");
    put({0, 0, 0}, kLevel, 0);
    EXPECT_EQ(maker->curMap->getProto()->get(0, 0, 0), nullptr);
    const auto told = frames("level-refused");
    EXPECT_GT(changedIn(bar, told, 0, 0, kStrip, 25), 30);
}

// A name typed into a file dialog that may not become a file name: nothing
// is written or read, and the main bar's top row says why, as the map
// maker's other refusals are told.
TEST_F(MapMakerGLTest, ANameThatIsNoFileNameIsToldOnTheBar)
{
    mainCam.setup();   // pointer mode
    startCamera();
    const struct {
        size_t button;
        Container* dialog;
        const char* told;
    } dialogs[] = {{2, maker->saveDialog, "MNS"}, {4, maker->loadDialog, "MNL"}};
    for (const auto& d : dialogs) {
        const Map* edited = maker->curMap;
        const auto bar = frames("bar");
        click(barAt(d.button));   // "Save As", "LD"
        ASSERT_EQ(maker->ui, d.dialog);
        const auto& [chooserAt, chooser] = d.dialog->getChildren().at(2);
        click(chooserAt + glm::vec2(chooser->getSize().x / 2, 5));   // its name field
        feed({ev::text("../../evil")});
        const auto& [buttonAt, button] = d.dialog->getChildren().at(0);
        click(buttonAt + button->getSize() / 2.0f);   // "SV", "LD"
        EXPECT_EQ(maker->ui, maker->mainUI);
        EXPECT_EQ(maker->curMap, edited);
        EXPECT_FALSE(getLocalText(d.told).empty());
        EXPECT_EQ(maker->notice, getLocalText(d.told));
        const auto told = frames(std::string("refused-") + d.told);
        EXPECT_GT(changedIn(bar, told, 0, 0, kStrip, 25), 30);
        ASSERT_TRUE(maker->newMap(3, 2, 3));   // a new map clears the notice
    }
    EXPECT_EQ(maker->saveFile, "");
    EXPECT_FALSE(dir.exists("../evil.kmap"));
}

// The bar's top row tells where "SV" went: that a new map has no name yet,
// or the name it was saved under, a long one cut short. Each is whole on
// the row, at the row's full text size, at the window sizes the game is
// played at.
TEST_F(MapMakerGLTest, TheBarSaysWhereASaveWent)
{
    const std::string longName(122, 'W');   // the longest: 127 bytes with ".kmap"
    for (const glm::ivec2& res : {glm::ivec2(800, 600), glm::ivec2(1024, 768), glm::ivec2(1920, 1080)}) {
        SCOPED_TRACE(res.y);
        remakeAt(res);
        mainCam.setup();   // pointer mode
        startCamera();
        const auto shown = [&](const std::string& want, const std::string& shot) {
            EXPECT_EQ(maker->notice, want);
            maker->mainNotice->update();
            const float size = maker->mainNotice->getFontSize();
            EXPECT_FLOAT_EQ(size, float(kNoticeRow) * floatSetting(Setting::FontRatio));
            const auto image = rasterizeText(pickFace(defaultFont), want, size, {});
            ASSERT_TRUE(image);
            EXPECT_LE(float(image->width), 300.0f - size) << want;   // half an em in from either end
            EXPECT_GE(image->em, 9);
            shoot("mapmaker-" + shot, res);
        };

        click(barAt(1));   // "SV" before any Save As
        EXPECT_TRUE(maker->saveFile.empty());
        shown(getLocalText("MNN"), "unnamed");

        click(barAt(2));   // "Save As"
        ASSERT_EQ(maker->ui, maker->saveDialog);
        const auto& [chooserAt, chooser] = maker->saveDialog->getChildren().at(2);
        click(chooserAt + glm::vec2(chooser->getSize().x / 2, 5));   // its name field
        for (size_t i = 0; i < longName.size(); i += 30)   // a text event holds 31 bytes
            feed({ev::text(longName.substr(i, 30).c_str())});
        const auto& [buttonAt, button] = maker->saveDialog->getChildren().at(0);
        click(buttonAt + button->getSize() / 2.0f);   // "SV"
        EXPECT_EQ(maker->ui, maker->mainUI);
        EXPECT_TRUE(dir.exists("Maps/" + longName + ".kmap"));
        const std::string saved = savedNotice(maker->saveFile, 300);
        EXPECT_EQ(saved.substr(saved.size() - 3), "...");
        shown(saved, "saved");

        // The file made read-only by the player: "SV" leaves it, and says so.
        const std::string file = dir / maker->saveFile;
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        const std::string before = fileState(file);
        testing::internal::CaptureStderr();
        click(barAt(1));   // "SV"
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(fileState(file), before);
        const std::string locked = fileNotice(getLocalText("NRO"), maker->saveFile, 300);
        EXPECT_EQ(locked.rfind("Not saved: WWW", 0), 0u) << locked;
        EXPECT_TRUE(locked.ends_with("... is read-only")) << locked;
        shown(locked, "read-only");
        ::chmod(file.c_str(), 0644);
    }
}

// In the Save As dialog a folder's row is somewhere to go, not a name: a
// press on "old" or ".." leaves the name field alone, so the name typed
// after it saves as itself in the folder shown, never as a hidden file.
TEST_F(MapMakerGLTest, AFolderRowIsNoNameToSaveUnder)
{
    std::filesystem::create_directories(dir / "Maps/old");
    for (const glm::ivec2& res : {glm::ivec2(800, 600), glm::ivec2(1024, 768), glm::ivec2(1920, 1080)}) {
        SCOPED_TRACE(res.y);
        remakeAt(res);   // its choosers list "Maps" as it is now
        mainCam.setup();   // pointer mode
        startCamera();
        click(barAt(2));   // "Save As"
        ASSERT_EQ(maker->ui, maker->saveDialog);
        const glm::vec2 chooserAt = maker->saveDialog->getChildren().at(2).first;
        auto* chooser = static_cast<KFileChooser*>(maker->saveDialog->getChildren().at(2).second);
        const auto rowOf = [&](const std::string& name) {
            const auto& files = chooser->getFiles();
            const auto found = std::find_if(files.begin(), files.end(), [&](const FileEnt& f) { return f.name == name; });
            EXPECT_NE(found, files.end()) << name;
            EXPECT_TRUE(found == files.end() || found->isDir) << name;
            const int h = chooser->getSubHeight();
            return chooserAt + glm::vec2(chooser->getSize().x / 2, float((found - files.begin() + 1) * h + h / 2));
        };
        for (const char* folder : {"old", ".."}) {
            click(rowOf(folder));
            EXPECT_EQ(chooser->getName(), "") << folder;
            EXPECT_EQ(chooser->getFolder(), "Maps");
        }
        click(chooserAt + glm::vec2(chooser->getSize().x / 2, 5));   // its name field
        feed({ev::text("big30")});
        EXPECT_EQ(chooser->getName(), "big30");
        shoot("mapmaker-save-as-folder-row", res);
        const auto& [buttonAt, button] = maker->saveDialog->getChildren().at(0);
        click(buttonAt + button->getSize() / 2.0f);   // "SV"
        EXPECT_EQ(maker->ui, maker->mainUI);
        EXPECT_EQ(maker->saveFile, "Maps/big30.kmap");
        EXPECT_TRUE(dir.exists("Maps/big30.kmap"));
        EXPECT_FALSE(dir.exists("Maps/..big30.kmap"));
        EXPECT_FALSE(dir.exists("Maps/oldbig30.kmap"));
    }
}

// Both file dialogs list map files alone, and a name ending otherwise is
// saved under ".kmap" added, so the lists show what the maker wrote.
TEST_F(MapMakerGLTest, TheFileDialogsListMapFilesAlone)
{
    dir.write("Maps/a.kmap", "not read");
    dir.write("Maps/b.kmap.old", "x");
    dir.write("Maps/notes.txt", "x");
    remakeAt(glm::ivec2(800, 600));
    // Every file listed, the shipped maps' among them, is a map file.
    const auto listed = [](const KFileChooser* chooser) {
        std::set<std::string> names;
        for (const FileEnt& f : chooser->getFiles())
            if (!f.isDir) {
                EXPECT_TRUE(f.name.ends_with(".kmap")) << f.name;
                names.insert(f.name);
            }
        return names;
    };
    maker->setDialog(1);
    EXPECT_TRUE(listed(maker->saveChooser).count("a.kmap"));
    ASSERT_TRUE(maker->saveAs("Maps", "c.kmap.old"));
    EXPECT_EQ(maker->saveFile, "Maps/c.kmap.old.kmap");
    maker->setDialog(2);
    EXPECT_TRUE(listed(maker->loadChooser).count("c.kmap.old.kmap"));
    maker->setDialog(0);
}

// The new-map dialog's typed sizes stand apart from their labels at the
// window sizes the game is played at.
TEST_F(MapMakerGLTest, TypedSizesStandApartFromTheirLabels)
{
    for (const glm::ivec2& res : {glm::ivec2(800, 600), glm::ivec2(1024, 768), glm::ivec2(1920, 1080)}) {
        SCOPED_TRACE(res.y);
        remakeAt(res);
        maker->setDialog(3);
        for (KTextField* box : sizeBoxes) {
            const glm::ivec2 size(box->getSize());
            box->setText("");
            box->update();
            const std::vector<uint8_t> label = uitest::imageOf(*box);
            box->setText("125");
            box->update();
            const std::vector<uint8_t> typed = uitest::imageOf(*box);
            // Well left of the bevel: the label's ink (white on the dark
            // face) and where the typed text starts.
            const int face = int(0.6f * float(size.x));
            int labelEnd = -1, textStart = face;
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < face; ++x) {
                    const glm::ivec3 l = uitest::at(label, size.x, x, y), t = uitest::at(typed, size.x, x, y);
                    if (std::min({l.r, l.g, l.b}) > 128)
                        labelEnd = std::max(labelEnd, x);
                    if (l != t)
                        textStart = std::min(textStart, x);
                }
            ASSERT_GT(labelEnd, 0);
            const float fontSize = box->promptText().getFontSize();
            EXPECT_GE(float(textStart - labelEnd), 0.4f * fontSize) << box->promptText().getText();
        }
        shoot("mapmaker-new-dialog", res);
    }
}

TEST_F(MapMakerGLTest, RunStartsInFreeLookAndEndsOnQuit)
{
    maker->saveFile = "Maps/x.kmap";
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    maker->run(testgl::window());
    EXPECT_EQ(mainCam.mode, 0);
    EXPECT_EQ(mainCam.pos, glm::vec3(-56, -64, -8));
    EXPECT_EQ(mainCam.angle, glm::vec3(0.95f, 0, 0));
    EXPECT_EQ(mainCam.place, CamPlace::Battle);
    EXPECT_TRUE(maker->saveFile.empty());
}
