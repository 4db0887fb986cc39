#include "editors/StudioHUD.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "editors/ModulePalette.h"
#include "editors/Studio.h"
#include "editors/StudioInput.h"
#include "editors/StudioLayout.h"
#include "editors/StudioRecorders.h"
#include "editors/TechTree.h"
#include "engine/Camera.h"
#include "engine/FileSystem.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "engine/RenText.h"
#include "frontend/Campaign.h"
#include "hud/TipBox.h"
#include "support/BadFiles.h"
#include "support/FileState.h"
#include "support/GLFixture.h"
#include "support/InputEvents.h"
#include "ui/Container.h"
#include "ui/KButton.h"
#include "ui/KDropMenu.h"
#include "ui/KFileChooser.h"
#include "ui/KSlider.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/TextRules.h"
#include "ui/MultiContainer.h"
#include "units/Archive.h"
#include "units/BluePrint.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;

struct LockedCampaign : Campaign {
    LockedCampaign() : Campaign("Alpha")
    {
        for (int k = 0; k < 20; ++k)
            modUnlocks[k] = 20;
        modUnlocks[11] = 0;
    }
};

// Where a widget sits in the window: its offset through the containers'
// current pages; (-1, -1) when it is not shown.
bool findIn(Component* at, Component* want, glm::vec2 origin, glm::vec2& out)
{
    if (at == want) {
        out = origin;
        return true;
    }
    Container* c = dynamic_cast<Container*>(at);
    if (auto* multi = dynamic_cast<MultiContainer*>(at))
        c = multi->getPane(multi->getCurrentPane());
    if (!c)
        return false;
    for (const auto& [pos, child] : c->getChildren())
        if (findIn(child, want, origin + pos, out))
            return true;
    return false;
}

class StudioHUDGLTest : public GameDataGLTest {
protected:
    void SetUp() override
    {
        GameDataGLTest::SetUp();
        gameOptions.setInt("XRES", kWidth);
        gameOptions.setInt("YRES", kHeight);
        gameOptions.setInt("MSAA", 0);
        loadGameData({"Textures", "Shaders", "Fonts", "Locals", "Blueprints"}, Terrain::Skip);
        testing::internal::CaptureStdout();
        initRenText();
        loadLocal("en");
        testing::internal::GetCapturedStdout();
        startUnitList.clear();
        stars = std::make_unique<ScopedStars>(7);
        studio = std::make_unique<Studio>();
        studio->setTips(&tips);
        theStudio = studio.get();
        studio->showPanels();
        hud = static_cast<StudioHUD*>(studio->hud);
        mainCam.setup();
        mainCam.pos = glm::vec3(-16, -8, -8);
        mainCam.angle = glm::vec3(0.95f, -1.5705f, 0);
        mainCam.vel = glm::vec3(0);
        frame();
    }
    void TearDown() override
    {
        theStudio = nullptr;
        studio.reset();
        stars.reset();
        startUnitList.clear();
        cleanRenText();
        GameDataGLTest::TearDown();
    }

    // Two studio frames (a frame draws the panels' image of the one before).
    std::vector<uint8_t> frame(const std::string& png = "")
    {
        TestFramebuffer fb(kWidth, kHeight);
        fb.bind();
        glClearColor(0, 0, 0, 1);
        studio->frame(nullptr, 0);
        studio->frame(nullptr, 0);
        std::vector<uint8_t> pixels = fb.read();
        if (!png.empty())
            testgl::saveScreenshot("studio-hud-" + png, kWidth, kHeight, pixels);
        return pixels;
    }

    glm::vec2 where(Component* w)
    {
        glm::vec2 at(-1);
        EXPECT_TRUE(findIn(hud->root(), w, glm::vec2(0), at));
        return at;
    }

    // A press and a release at a point of the widget, through the panels.
    void click(Component* w, glm::vec2 inside = glm::vec2(5, 5))
    {
        const glm::vec2 p = where(w) + inside;
        SDL_Event down = ev::press(SDL_BUTTON_LEFT, int(p.x), int(p.y));
        SDL_Event up = ev::release(SDL_BUTTON_LEFT, int(p.x), int(p.y));
        hud->input(down);
        hud->input(up);
    }

    // A motion, press and release at a window point, through the studio's
    // input as the window delivers them.
    static void clickAt(glm::vec2 p)
    {
        bool quit = false;
        for (SDL_Event e : {ev::motion(int(p.x), int(p.y)), ev::press(SDL_BUTTON_LEFT, int(p.x), int(p.y)),
                            ev::release(SDL_BUTTON_LEFT, int(p.x), int(p.y))})
            studioEvent(e, quit);
        EXPECT_FALSE(quit);
    }

    // A row of the File menu, chosen as a player does: its head, then the row.
    enum FileRow { kNew = 1, kSave = 2, kSaveAs = 3, kLoad = 4 };
    static void fileMenu(FileRow row)
    {
        const StudioLayout l = currentStudioLayout();
        const glm::vec2 head(l.menuWidth / 2.0f, l.r / 2.0f);
        clickAt(head);
        clickAt({head.x - l.menuWidth / 4.0f, float(l.r + l.t * int(row)) + l.t / 2.0f});
    }

    // The file page's name field cleared and `name` typed into it.
    void typeName(const std::string& name)
    {
        KFileChooser* chooser = hud->getFileChooser();
        clickAt(where(chooser) + glm::vec2(5, 5));
        bool quit = false;
        for (int i = 0; i < 200 && !chooser->getName().empty(); ++i) {
            SDL_Event back = ev::down(SDLK_BACKSPACE);
            studioEvent(back, quit);
        }
        // The window hands typing over in pieces its event holds.
        for (size_t at = 0; at < name.size(); at += 16) {
            SDL_Event typed = ev::text(name.substr(at, 16).c_str());
            studioEvent(typed, quit);
        }
        ASSERT_EQ(chooser->getName(), name);
    }

    // A press on the row of the file page's list that shows `entry`.
    void pickFromList(const std::string& entry)
    {
        KFileChooser* chooser = hud->getFileChooser();
        const std::vector<FileEnt>& files = chooser->getFiles();
        const auto found = std::find_if(files.begin(), files.end(), [&](const FileEnt& f) { return f.name == entry; });
        ASSERT_NE(found, files.end()) << entry;
        const int row = int(found - files.begin()) + 1;
        ASSERT_LT((row + 1) * chooser->getSubHeight(), int(chooser->getSize().y)) << entry << " is not in view";
        clickAt(where(chooser) + glm::vec2(5.0f, float(row * chooser->getSubHeight() + chooser->getSubHeight() / 2)));
        ASSERT_EQ(chooser->getName(), entry);
    }

    std::vector<Component*> cardWidgets() const
    {
        std::vector<Component*> out;
        for (const auto& [pos, child] : hud->card()->getChildren())
            out.push_back(child);
        return out;
    }

    std::unique_ptr<ScopedStars> stars;
    TipRecorder tips;
    std::unique_ptr<Studio> studio;
    StudioHUD* hud = nullptr;
};

// Pixels of a rectangle (window rows from the top) near a colour.
int near(const std::vector<uint8_t>& rgba, int x0, int y0, int x1, int y1, glm::vec3 want, float tol)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &rgba[(size_t(y) * kWidth + size_t(x)) * 4];
            if (glm::all(glm::lessThanEqual(glm::abs(glm::vec3(p[0], p[1], p[2]) - want), glm::vec3(tol))))
                ++n;
        }
    return n;
}

} // namespace

TEST_F(StudioHUDGLTest, WidgetsFollowTheNarrowLayout)
{
    const StudioLayout l = currentStudioLayout();
    EXPECT_EQ(hud->root()->getSize(), glm::vec2(kWidth, kHeight));
    // The first row is full: the column, middle and statistics start the second.
    EXPECT_EQ(where(hud->column()), glm::vec2(0, l.r));
    EXPECT_EQ(where(hud->middle()), glm::vec2(l.w, l.r));
    EXPECT_EQ(where(hud->rightColumn()), glm::vec2(l.w + l.middle.x, l.r));
    EXPECT_EQ(hud->middle()->getSize(), glm::vec2(290, 576));
    EXPECT_EQ(hud->designStats()->getSize(), glm::vec2(210, 240));
    EXPECT_EQ(hud->palette()->getItemNum(), kPaletteRows);
    EXPECT_EQ(hud->palette()->getSelection(), 1);
    // The statistics boxes hold the studio's first figures.
    EXPECT_EQ(hud->designStats()->getChildren().size(), 10u);
    EXPECT_EQ(static_cast<Label*>(hud->designStats()->getChildren()[1].second)->getText(), getLocalText("CC") + " 0");
    EXPECT_EQ(hud->moduleStats()->getChildren().size(), 4u);
    // Kind 1: the description, then the four shape buttons.
    const std::vector<Component*> card = cardWidgets();
    ASSERT_GE(card.size(), 5u);
    EXPECT_EQ(static_cast<KButton*>(card[card.size() - 4])->getText(), getLocalText("QW"));
    EXPECT_EQ(static_cast<KButton*>(card.back())->getText(), getLocalText("QC"));

    const std::vector<uint8_t> pixels = frame("editing");
    // The panels are drawn over the view: the palette's head and the statistics text.
    EXPECT_GT(testgl::countNot(pixels, 0, 0, 0), 10000);
    const glm::vec2 stats = where(hud->designStats());
    EXPECT_GT(near(pixels, int(stats.x), int(stats.y), int(stats.x) + 210, int(stats.y) + 100, glm::vec3(255), 60), 20);
}

TEST_F(StudioHUDGLTest, NameFieldStartUnitAndFilePage)
{
    studio->savePrint("tank");
    EXPECT_EQ(hud->nameField()->getText(), "tank");
    studio->addMod(glm::vec3(8, 0, 8), 2);
    EXPECT_EQ(hud->nameField()->getText(), "tank*");
    studio->savePrint("");
    EXPECT_EQ(hud->nameField()->getText(), "tank");

    click(hud->startUnitButton());
    EXPECT_EQ(hud->startUnitButton()->getText(), getLocalText("SU") + ": " + getLocalText("Y"));
    EXPECT_EQ(hud->nameField()->getText(), "tank*");
    studio->savePrint("");
    click(hud->startUnitButton());
    EXPECT_EQ(hud->startUnitButton()->getText(), getLocalText("SU") + ": " + getLocalText("N"));
    EXPECT_EQ(hud->nameField()->getText(), "tank*");

    // Load, then Save as on the same page: one button, relabelled and
    // retargeted, the folder read again each time.
    hud->loadSubMenu();
    EXPECT_EQ(hud->column()->getCurrentPane(), 1);
    EXPECT_EQ(hud->fileButton()->getText(), getLocalText("LD"));
    dir.write("Blueprints/later.print", "");
    hud->saveSubMenu();
    EXPECT_EQ(hud->fileButton()->getText(), getLocalText("SV"));
    bool listed = false;
    for (const FileEnt& f : hud->getFileChooser()->getFiles())
        listed = listed || f.name == "later.print";
    EXPECT_TRUE(listed);
    frame("file-page");
    hud->getFileChooser()->setText("copy.print");
    click(hud->fileButton());
    EXPECT_TRUE(std::filesystem::exists("Blueprints/copy.print"));
    EXPECT_EQ(hud->nameField()->getText(), "copy");
    EXPECT_EQ(hud->column()->getCurrentPane(), 0);

    // Cancel goes back and the studio keeps its design.
    hud->loadSubMenu();
    hud->getFileChooser()->setText("tank.print");
    const size_t buttons = hud->column()->getPane(1)->getChildren().size();
    ASSERT_EQ(buttons, 3u);
    click(hud->column()->getPane(1)->getChildren()[1].second);
    EXPECT_EQ(hud->column()->getCurrentPane(), 0);
    EXPECT_EQ(studio->pName, "copy");

    studio->newPrint();
    EXPECT_EQ(hud->nameField()->getText(), "");
}

// A name holding ".print" or ".start" short of its end is a name of its own,
// through the file page and the File menu as a player uses them: Save As
// writes that design's file and touches no other design's file or start-unit
// mark; Save writes the file the design was last saved to or loaded from
// the list; a fresh scan of the folder (the lobby's, after a restart) offers
// only the designs marked as start units.
TEST_F(StudioHUDGLTest, ANameHoldingPrintOrStartIsANameOfItsOwn)
{
    startUnitList.clear();
    populateSUL();
    std::set<std::string> marked = startUnitList;
    const auto fileOf = [&](const std::string& name) {
        const std::string bytes = dir.read("Blueprints/" + name + ".print");
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    };

    // "my.p", a start unit, and "tank", saved before.
    studio->addMod(glm::vec3(8, 0, 8), 2);
    click(hud->startUnitButton());
    fileMenu(kSaveAs);
    ASSERT_EQ(hud->column()->getCurrentPane(), 1);
    typeName("my.p");
    click(hud->fileButton());
    ASSERT_EQ(hud->nameField()->getText(), "my.p");
    ASSERT_TRUE(dir.exists("Blueprints/my.p.start"));
    marked.insert("my.p");
    const std::vector<uint8_t> myP = fileOf("my.p");
    dir.write("Blueprints/tank.print", std::string(myP.begin(), myP.end()));

    // Another design, not a start unit, saved as each name in turn.
    click(hud->startUnitButton());
    studio->addMod(glm::vec3(4, 0, 4), 2);
    for (const std::string name : {"my.printer", "my.printout", "st.started", "b.starter", "tank.print"}) {
        const std::string typed = name == "tank.print" ? "tank.print.print" : name;
        fileMenu(kSaveAs);
        typeName(typed);
        click(hud->fileButton());
        EXPECT_EQ(hud->nameField()->getText(), name) << typed;
        EXPECT_EQ(fileOf(name), studio->print->toBytes()) << typed;
        EXPECT_FALSE(dir.exists("Blueprints/" + name + ".start")) << typed;
    }
    EXPECT_EQ(fileOf("my.p"), myP);
    EXPECT_TRUE(dir.exists("Blueprints/my.p.start"));
    EXPECT_FALSE(dir.exists("Blueprints/my.pr.print"));

    // Save: the file last saved to, "tank.print.print", written again.
    studio->addMod(glm::vec3(2, 0, 2), 2);
    fileMenu(kSave);
    EXPECT_EQ(hud->nameField()->getText(), "tank.print");
    EXPECT_EQ(fileOf("tank.print"), studio->print->toBytes());
    EXPECT_EQ(fileOf("tank"), myP);

    // The same file picked from the Load list in a fresh studio, changed and
    // saved: it is written, "tank" is not.
    studio.reset();
    studio = std::make_unique<Studio>();
    studio->setTips(&tips);
    theStudio = studio.get();
    studio->showPanels();
    hud = static_cast<StudioHUD*>(studio->hud);
    frame();
    fileMenu(kLoad);
    pickFromList("tank.print.print");
    click(hud->fileButton());
    EXPECT_EQ(hud->nameField()->getText(), "tank.print");
    EXPECT_EQ(studio->print->getNumBlocks(), 3);
    studio->addMod(glm::vec3(6, 0, 6), 2);
    fileMenu(kSave);
    EXPECT_EQ(hud->nameField()->getText(), "tank.print");
    EXPECT_EQ(fileOf("tank.print"), studio->print->toBytes());
    EXPECT_EQ(fileOf("tank"), myP);

    // After a restart the lobby's list offers the marked designs alone.
    startUnitList.clear();
    populateSUL();
    EXPECT_EQ(startUnitList, marked);
}

// The Load list offers design files alone: the marker of a start unit saved
// as "my.printer" lies beside its design and stays out, as do other files.
TEST_F(StudioHUDGLTest, TheLoadListOffersDesignFilesAlone)
{
    studio->addMod(glm::vec3(8, 0, 8), 2);
    click(hud->startUnitButton());
    fileMenu(kSaveAs);
    typeName("my.printer");
    click(hud->fileButton());
    ASSERT_TRUE(dir.exists("Blueprints/my.printer.start"));
    dir.write("Blueprints/old.print.bak", "x");
    dir.write("Blueprints/notes.txt", "x");

    fileMenu(kLoad);
    std::vector<std::string> files;
    for (const FileEnt& f : hud->getFileChooser()->getFiles())
        if (!f.isDir)
            files.push_back(f.name);
    EXPECT_NE(std::find(files.begin(), files.end(), "my.printer.print"), files.end());
    for (const std::string& name : files)
        EXPECT_TRUE(name.ends_with(".print")) << name;
    pickFromList("my.printer.print");
    click(hud->fileButton());
    EXPECT_EQ(hud->nameField()->getText(), "my.printer");
    EXPECT_EQ(studio->print->getNumBlocks(), 1);
}

// A name the studio refuses is refused for its reason, told in a message
// box, with the file page left open: Save As with no name at all, a folder's
// name, a name with a separator; Load the same.
TEST_F(StudioHUDGLTest, ARefusedNameIsToldItsReason)
{
    ErrorSounds errors;
    const auto before = listDirectory("Blueprints");
    const struct {
        FileRow page;
        std::string typed;
        const char* key;
    } cases[] = {{kSaveAs, "", "BES"},      {kSaveAs, "..", "BDS"}, {kSaveAs, ".", "BDS"}, {kSaveAs, ".print", "BES"},
                 {kSaveAs, "a/b", "BNS"},   {kLoad, "", "BEL"},     {kLoad, "..", "BDL"},  {kLoad, "...print", "BDL"},
                 {kLoad, std::string(kMaxDesignName + 1, 'n'), "BNL"}};
    int refusals = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 10) + " " + c.key);
        tips.boxes.clear();
        fileMenu(c.page);
        ASSERT_EQ(hud->column()->getCurrentPane(), 1);
        typeName(c.typed);
        click(hud->fileButton());
        ASSERT_EQ(tips.boxes.size(), 1u);
        EXPECT_EQ(tips.boxes[0].text, getLocalText(c.key));
        EXPECT_TRUE(tips.boxes[0].message);
        EXPECT_EQ(errors.count, ++refusals);
        EXPECT_EQ(hud->column()->getCurrentPane(), 1);
        EXPECT_EQ(hud->nameField()->getText(), "");
        click(hud->column()->getPane(1)->getChildren()[1].second);   // cancel
    }
    EXPECT_EQ(listDirectory("Blueprints"), before);
    // The reasons are told apart.
    std::set<std::string> texts;
    for (const char* key : {"BES", "BEL", "BDS", "BDL", "BNS", "BNL"})
        texts.insert(getLocalText(key));
    EXPECT_EQ(texts.size(), 6u);
}

// Saved through the file page as a player saves: a start unit whose marker
// cannot be written is saved, its control shows "No", as the folder holds
// it, and the studio's box says why; a design the player made read-only is
// not written over, and the box says so.
TEST_F(StudioHUDGLTest, AMarkNotWrittenOrAReadOnlyDesignIsToldInTheStudio)
{
    studio->setTips(nullptr);
    badfile::make(dir, "Blueprints/scout.start", badfile::Kind::Pipe, badfile::Use::Write);
    dir.write("Blueprints/locked.print", "the player's");
    ASSERT_EQ(::chmod("Blueprints/locked.print", 0444), 0);
    const std::string locked = fileState("Blueprints/locked.print");
    studio->addMod(glm::vec3(8, 0, 8), 2);
    click(hud->startUnitButton());
    ASSERT_EQ(hud->startUnitButton()->getText(), getLocalText("SU") + ": " + getLocalText("Y"));
    const struct {
        const char* name;
        const char* shot;
        std::string says;
    } cases[] = {{"scout", "start-unit-not-marked",
                  "Saved, but not as a start unit:\nits marker could not\nbe written.\n"
                  "Blueprints/scout.start: is a pipe"},
                 {"locked", "read-only-design", "Not saved: locked is read-only"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fileMenu(kSaveAs);
        typeName(c.name);
        testing::internal::CaptureStderr();
        click(hud->fileButton());
        testing::internal::GetCapturedStderr();
        ASSERT_NE(studio->mTipBox, nullptr);
        EXPECT_EQ(studio->mTipBox->getText(), c.says);
        EXPECT_TRUE(studio->mTipBox->isShown());
        const std::vector<uint8_t> px = frame(c.shot);
        // The box's rows lie within the window.
        const glm::vec2 size = studio->mTipBox->getContainer()->getSize();
        const glm::vec2 corner(studio->mTipBox->getPos().x, float(kHeight) - studio->mTipBox->getPos().y);
        EXPECT_LE(corner.x + size.x, float(kWidth));
        EXPECT_LE(corner.y + size.y, float(kHeight));
        EXPECT_GT(near(px, int(corner.x), int(corner.y), int(corner.x + size.x), int(corner.y + size.y),
                       glm::vec3(255), 60),
                  100);
    }
    EXPECT_TRUE(std::filesystem::exists("Blueprints/scout.print"));
    EXPECT_TRUE(std::filesystem::is_fifo("Blueprints/scout.start"));
    EXPECT_EQ(hud->startUnitButton()->getText(), getLocalText("SU") + ": " + getLocalText("N"));
    EXPECT_EQ(fileState("Blueprints/locked.print"), locked);
    EXPECT_EQ(hud->nameField()->getText(), "scout");
    ::chmod("Blueprints/locked.print", 0644);
}

// Entering Edit shows its tip; the View list opens over the box, and its rows
// there are the list's to choose, through the studio's input.
TEST_F(StudioHUDGLTest, AnOpenListTakesPressesOverTheTipBox)
{
    gameOptions.setBool("SHOW_TIPS", true);
    studio->setTips(nullptr);
    studio->setMode(1);
    ASSERT_NE(studio->mTipBox, nullptr);
    frame();   // the box makes its widgets when first drawn
    auto* view = dynamic_cast<KDropMenu*>(hud->root()->getChildren()[2].second);
    ASSERT_NE(view, nullptr);
    ASSERT_GT(view->getItemNum(), 4);
    const glm::vec2 corner = where(view);
    const glm::vec2 head = corner + view->getStartSize() * 0.5f;
    glm::vec2 tree(head.x, corner.y + view->getStartSize().y);
    for (int i = 0; i < 2; ++i)
        tree.y += float(view->getItem(i)->getSizeY());
    tree.y += float(view->getItem(2)->getSizeY()) / 2.0f;
    // The box lies under that row.
    const TipBox& box = *studio->mTipBox;
    const glm::vec2 boxCorner(box.getPos().x, float(kHeight) - box.getPos().y);
    const glm::vec2 boxSize = box.getContainer()->getSize();
    ASSERT_TRUE(glm::all(glm::greaterThan(tree, boxCorner)) && glm::all(glm::lessThan(tree, boxCorner + boxSize)));

    bool quit = false;
    const auto clickAt = [&](glm::vec2 p) {
        for (SDL_Event e : {ev::motion(int(p.x), int(p.y)), ev::press(SDL_BUTTON_LEFT, int(p.x), int(p.y)),
                            ev::release(SDL_BUTTON_LEFT, int(p.x), int(p.y))})
            studioEvent(e, quit);
    };
    clickAt(head);
    ASSERT_TRUE(view->isDropped());
    frame("list-over-tip");
    clickAt(tree);
    EXPECT_FALSE(view->isDropped());
    EXPECT_EQ(studio->cView, 2);
    EXPECT_TRUE(box.isShown());
}

TEST_F(StudioHUDGLTest, PointedModuleNameAndLevel)
{
    studio->addMod(glm::vec3(8, 0, 8), 2);
    studio->pSpot = glm::vec4(0.0f);
    EXPECT_TRUE(hud->pointerText().empty());
    const std::vector<uint8_t> plain = frame();
    studio->setSize(3);
    studio->addMod(glm::vec3(4, 0, 4), 2);
    studio->pSpot = glm::vec4(4, 0, 4, 2);
    EXPECT_EQ(hud->pointerText(), (std::vector<std::string>{getModName(1), "Level 3"}));
    const std::vector<uint8_t> pointed = frame("pointed");
    // Red text near the bottom left: 10 pixels right, h - 10 up, h = 0.1 X.
    const int top = kHeight - 80;
    EXPECT_EQ(near(plain, 0, top - 20, 150, top + 40, glm::vec3(255, 0, 0), 80), 0);
    EXPECT_GT(near(pointed, 0, top - 20, 150, top + 40, glm::vec3(255, 0, 0), 80), 20);
}

TEST_F(StudioHUDGLTest, PaletteAndSlider)
{
    hud->setUI(1, 3);
    EXPECT_EQ(hud->palette()->getSelection(), 1);
    EXPECT_EQ(hud->slider()->getValue(), 3.0f);
    for (int kind = 1; kind <= 19; ++kind) {
        hud->setUI(kind, 1);
        const int row = hud->palette()->getSelection();
        EXPECT_TRUE(row >= 1 && row <= 24 && int2Mod(row) == kind) << kind;
    }
    // A heading snaps back to the studio's kind.
    studio->setMod(9);
    studio->addArchItem("kept");
    hud->palette()->setSelection(13);
    changeMod(hud->palette(), studio.get());
    EXPECT_EQ(hud->palette()->getSelection(), 14);
    EXPECT_EQ(studio->getMod(), 9);
    EXPECT_EQ(studio->getArchSize(), 1);
    // A kind row goes to the studio.
    hud->palette()->setSelection(16);
    changeMod(hud->palette(), studio.get());
    EXPECT_EQ(studio->getMod(), 11);
    EXPECT_EQ(static_cast<TextItem*>(hud->palette()->getItem(16))->getColor(), glm::vec3(0.6f, 1, 0.8f));
    EXPECT_EQ(static_cast<TextItem*>(hud->palette()->getItem(13))->getColor(), glm::vec3(0.9f, 0.9f, 0.5f));

    // The slider calls back on every release, at its value.
    hud->slider()->setValue(7);
    const glm::vec2 s = where(hud->slider());
    SDL_Event up = ev::release(SDL_BUTTON_LEFT, int(s.x) + 100, int(s.y) + 5);
    hud->input(up);
    EXPECT_EQ(studio->cSize, 7);
    // Dropped: its rows show below it, drawn into the frame's own target
    // although the kind change rebuilt the card in that frame.
    click(hud->palette());
    EXPECT_TRUE(hud->palette()->isDropped());
    const std::vector<uint8_t> dropped = frame("palette");
    const glm::vec2 p = where(hud->palette());
    EXPECT_GT(near(dropped, int(p.x), int(p.y) + 24, int(p.x) + 250, int(p.y) + 300, glm::vec3(153, 255, 204), 40), 150);
    click(hud->palette());
    studio->cSize = 5;
    hud->slider()->setValue(20);
    click(hud->slider(), glm::vec2(hud->slider()->getSize().x - 2, 5));
    EXPECT_EQ(hud->slider()->getValue(), 20.0f);
    EXPECT_EQ(studio->cSize, 20);
}

TEST_F(StudioHUDGLTest, LockedKindsInACampaign)
{
    dir.write("Campaigns/Alpha/.keep", "");
    LockedCampaign camp;
    studio->setCampaign(&camp);
    EXPECT_EQ(static_cast<TextItem*>(hud->palette()->getItem(16))->getColor(), glm::vec3(0.8f, 0, 0.1f));
    EXPECT_EQ(static_cast<TextItem*>(hud->palette()->getItem(15))->getColor(), glm::vec3(0.6f, 1, 0.8f));
    EXPECT_EQ(hud->palette()->getSelection(), 1);
    EXPECT_EQ(hud->getFileChooser()->getFolder(), "Campaigns/Alpha");
}

TEST_F(StudioHUDGLTest, ArchiveEditorOnTheCard)
{
    dir.write("Blueprints/tank.print", "x");
    studio->setMod(3);
    studio->addArchItem("tank");
    studio->addArchItem("ghost");
    frame();
    std::vector<Component*> card = cardWidgets();
    const size_t desc = ui::splitLines(studio->nxtCube->getDescript()).size();
    ASSERT_EQ(card.size(), desc + 7);
    EXPECT_EQ(static_cast<KButton*>(card[desc + 1])->getText(), getLocalText("ALI"));
    EXPECT_NE(dynamic_cast<KTextField*>(card[desc + 3]), nullptr);
    auto* first = dynamic_cast<KDropMenu*>(card[desc + 5]);
    auto* second = dynamic_cast<KDropMenu*>(card[desc + 6]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getClosedColor(), glm::vec3(0, 0.2f, 0));
    EXPECT_EQ(second->getClosedColor(), glm::vec3(0.2f, 0, 0));
    frame("archive-card");

    // Its own name row changes nothing; "DEL" takes it out, shown next frame.
    second->setSelection(0);
    removeAItem(second, reinterpret_cast<void*>(intptr_t(1)));
    EXPECT_EQ(studio->getArchSize(), 2);
    second->setSelection(1);
    removeAItem(second, reinterpret_cast<void*>(intptr_t(1)));
    EXPECT_EQ(studio->getArchSize(), 1);
    EXPECT_EQ(cardWidgets().size(), desc + 7);
    frame();
    EXPECT_EQ(cardWidgets().size(), desc + 6);

    // Picked files lose only a final ".print".
    hud->addSubMenu();
    EXPECT_EQ(hud->fileButton()->getText(), getLocalText("ADD"));
    hud->getFileChooser()->setText("tank.print");
    click(hud->fileButton());
    hud->getFileChooser()->setText("fighter");
    addAPrint(hud);
    EXPECT_EQ(studio->getArchItem(1), "tank");
    EXPECT_EQ(studio->getArchItem(2), "fighter");
    frame();
    EXPECT_EQ(hud->column()->getCurrentPane(), 0);

    // Enter in the empty name field: an empty entry, in red.
    card = cardWidgets();
    auto* field = static_cast<KTextField*>(card[desc + 3]);
    field->setLastClick(true);
    SDL_Event enter = ev::down(SDLK_RETURN);
    field->handleEvent(enter);
    EXPECT_EQ(studio->getArchSize(), 4);
    EXPECT_EQ(studio->getArchItem(3), "");
    frame();
    EXPECT_EQ(static_cast<KDropMenu*>(cardWidgets().back())->getClosedColor(), glm::vec3(0.2f, 0, 0));

    // No module: an empty card on the editing page.
    hud->loadSubMenu();
    hud->setCC(nullptr);
    EXPECT_TRUE(cardWidgets().empty());
    EXPECT_EQ(hud->column()->getCurrentPane(), 0);
}

TEST_F(StudioHUDGLTest, TechTreeShapes)
{
    Player& p = studio->player;
    auto archive = [&](const std::string& name, std::vector<std::string> builds) {
        BluePrint* print = p.getPrint(name);
        Module* m = int2Mod(3, 8, 0, 8);
        auto* list = static_cast<PrintList*>(m);
        list->setSize(0);
        for (const std::string& b : builds)
            list->addName(b);
        print->add(m);
        return print;
    };
    BluePrint* plain = p.getPrint("plain");
    BluePrint* self = archive("self", {"self"});
    BluePrint* a = archive("ping", {"pong"});
    BluePrint* b = archive("pong", {"ping"});
    BluePrint* lost = archive("lost", {"nofile"});
    BluePrint* three = archive("three", {"plain", "lost", "nofile"});
    for (BluePrint* print : {self, a, b, lost, three})
        print->setupAbles(&p);

    TechTree none(300, 300, plain);
    EXPECT_EQ(none.getRoot()->getWidth(), 1);
    EXPECT_TRUE(none.getRoot()->getChildren().empty());

    TechTree selfTree(300, 300, self);
    ASSERT_EQ(selfTree.getRoot()->getChildren().size(), 1u);
    EXPECT_EQ(selfTree.getRoot()->getWidth(), 2);
    EXPECT_EQ(selfTree.getRoot()->getChildren()[0]->getName().getText(), "self");
    EXPECT_TRUE(selfTree.getRoot()->getChildren()[0]->getChildren().empty());

    TechTree cycle(300, 300, a);
    const TechTreeNode* pong = cycle.getRoot()->getChildren().at(0);
    EXPECT_EQ(pong->getName().getText(), "pong");
    ASSERT_EQ(pong->getChildren().size(), 1u);
    EXPECT_EQ(pong->getChildren()[0]->getName().getText(), "ping");
    EXPECT_TRUE(pong->getChildren()[0]->getChildren().empty());
    EXPECT_EQ(pong->getChildren()[0]->getTier(), 2);

    TechTree wide(600, 400, three);
    const TechTreeNode* root = wide.getRoot();
    ASSERT_EQ(root->getChildren().size(), 3u);
    // "lost" names a design without a file: a leaf of its own.
    EXPECT_EQ(root->getChildren()[1]->getWidth(), 2);
    EXPECT_EQ(root->getChildren()[1]->getChildren()[0]->getName().getText(), "nofile");
    EXPECT_EQ(root->getChildren()[2]->getName().getText(), "nofile");
    EXPECT_EQ(root->getWidth(), 4);

    // Zoom and pan.
    for (int i = 0; i < 4; ++i) {
        SDL_Event e = ev::down(SDLK_UP);
        wide.handleEvent(e);
    }
    EXPECT_NEAR(wide.getTierSize(), 146.41f, 0.01f);
    SDL_Event w = ev::wheel(1);
    wide.handleEvent(w);
    EXPECT_NEAR(wide.getTierSize(), 161.051f, 0.01f);
    SDL_Event left = ev::down(SDLK_LEFT), right = ev::down(SDLK_RIGHT);
    wide.handleEvent(left);
    EXPECT_EQ(wide.getOffset().x, -10.0f);
    wide.handleEvent(right);
    wide.handleEvent(right);
    EXPECT_EQ(wide.getOffset().x, 10.0f);
    SDL_Event press = ev::press(SDL_BUTTON_LEFT, 5, 5), drag = ev::motion(9, 12, 4, 7);
    SDL_Event idle = ev::motion(9, 12, 50, 50), release = ev::release(SDL_BUTTON_LEFT, 9, 12);
    wide.handleEvent(press);
    wide.handleEvent(drag);
    wide.handleEvent(release);
    wide.handleEvent(idle);
    EXPECT_EQ(wide.getOffset(), glm::vec2(14, 7));
}

TEST_F(StudioHUDGLTest, TreeViewFollowsTheDesignItShows)
{
    auto tree = [&] {
        return dynamic_cast<TechTree*>(hud->middle()->getPane(1)->getChildren().at(0).second);
    };
    // An archive naming two designs, then the Tree view.
    studio->setMod(3);
    studio->addArchItem("HR Base");
    studio->addArchItem("nofile");
    studio->pSpot = glm::vec4(8, -1, 8, 2);
    studio->place(1);
    studio->setView(2);
    ASSERT_NE(tree(), nullptr);
    EXPECT_EQ(tree()->getRoot()->getChildren().size(), 2u);
    frame();

    // Undo and redo replace the design's abilities, New empties it: the
    // tree is built again each time and never draws what was freed.
    studio->undo();
    EXPECT_TRUE(tree()->getRoot()->getChildren().empty());
    frame();
    studio->redo();
    EXPECT_EQ(tree()->getRoot()->getChildren().size(), 2u);
    frame();
    studio->newPrint();
    EXPECT_EQ(tree()->getRoot()->getName().getText(), "");
    EXPECT_TRUE(tree()->getRoot()->getChildren().empty());
    frame();
    studio->loadPrint("HR Base");
    EXPECT_EQ(tree()->getRoot()->getName().getText(), "HR Base");
    frame("tree-after-load");

    // A wheel step of -10 or beyond keeps a tier of some height.
    for (int step : {-10, -25, 1000}) {
        SDL_Event w = ev::wheel(step);
        tree()->handleEvent(w);
        EXPECT_GE(tree()->getTierSize(), TechTree::kMinTier) << step;
        EXPECT_LE(tree()->getTierSize(), TechTree::kMaxTier) << step;
    }
    frame();
    studio->setView(0);
}

TEST_F(StudioHUDGLTest, TreeViewDrawsOnePicturePerDesign)
{
    // 40 Archives, each naming one design 127 times: thousands of nodes,
    // two pictures (the design's and the one it names, which has no file).
    studio->setMod(3);
    for (int i = 0; i < 127; ++i)
        studio->addArchItem("ghost");
    for (int i = 0; i < 40; ++i) {
        studio->pSpot = glm::vec4(i % 16, -1 + i / 16, 0, 2);
        studio->place(1);
    }
    studio->setView(2);
    auto* tree = dynamic_cast<TechTree*>(hud->middle()->getPane(1)->getChildren().at(0).second);
    ASSERT_NE(tree, nullptr);
    const std::vector<TechTreeNode*>& nodes = tree->getRoot()->getChildren();
    ASSERT_EQ(nodes.size(), 40u * 127u);
    // Checked before the first draw, which would otherwise make a picture
    // per node (gigabytes): the first and last node bind one texture.
    ASSERT_EQ(nodes.front()->getIcon(), nodes.back()->getIcon());
    ASSERT_EQ(tree->lookCount(), 2u);
    frame("tree-hostile");
    studio->setView(0);
}

// A design saved under a name shows under it in the Tree view, saved
// before the view opens or while it shows.
TEST_F(StudioHUDGLTest, TreeViewShowsTheNameADesignWasSavedAs)
{
    studio->addMod(glm::vec3(8, 0, 8), 2);
    studio->savePrint("mytank");
    studio->setView(2);
    const auto root = [&] {
        return dynamic_cast<TechTree*>(hud->middle()->getPane(1)->getChildren().at(0).second)->getRoot();
    };
    EXPECT_EQ(root()->getName().getText(), "mytank");
    studio->savePrint("scout");
    EXPECT_EQ(root()->getName().getText(), "scout");
    frame("tree-saved-name");
    studio->setView(0);
}

TEST_F(StudioHUDGLTest, TreeViewOfAShippedDesign)
{
    studio->loadPrint("HR Base");
    studio->setView(2);
    EXPECT_EQ(hud->middle()->getCurrentPane(), 1);
    auto* tree = dynamic_cast<TechTree*>(hud->middle()->getPane(1)->getChildren().at(0).second);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getRoot()->getName().getText(), "HR Base");
    EXPECT_FALSE(tree->getRoot()->getChildren().empty());
    const std::vector<uint8_t> pixels = frame("tree");
    // Green lines in the middle area.
    EXPECT_GT(near(pixels, 300, 24, 590, 600, glm::vec3(0, 255, 0), 60), 20);
    studio->setView(0);
    EXPECT_EQ(hud->middle()->getCurrentPane(), 0);
}
