// The menu screens, widget for widget, in the order they are added.
#include "frontend/MenuScreens.h"

#include <string>
#include <vector>

#include "engine/FileSystem.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "engine/Startup.h"
#include "engine/Textures.h"
#include "frontend/CampaignFlows.h"
#include "frontend/LaunchFlows.h"
#include "frontend/MenuLayout.h"
#include "frontend/Menus.h"
#include "frontend/NetFlows.h"
#include "frontend/ReplayFlows.h"
#include "frontend/Settings.h"
#include "frontend/PrintSpinner.h"
#include "hud/TipBox.h"
#include "net/Replay.h"
#include "ui/Container.h"
#include "ui/IconButton.h"
#include "ui/KButton.h"
#include "ui/KChatBox.h"
#include "ui/KDropMenu.h"
#include "ui/KFileChooser.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/MultiContainer.h"
#include "ui/ProgressBar.h"
#include "ui/UI.h"

namespace menus {

namespace {

// The width of every column widget, equal to MenuLayout's button width. The replay column is 450
// wide, but its buttons stay 350.
constexpr int kColumn = 350;

// Settings are read on every call, so a screen is built at the resolution current when it is
// built.
int xres()
{
    return intSetting(Setting::XRes);
}

int yres()
{
    return intSetting(Setting::YRes);
}

KButton* button(const std::string& key, ButtonCallback callback, void* arg = nullptr)
{
    return new KButton(kColumn, buttonHeight(yres()), callback, getLocalText(key), arg);
}

// A column screen: the spacer, the column (the title label and picture, then
// `widgets`) and the print spinner.
Container* columnScreen(bool replay, const std::vector<Component*>& widgets)
{
    // The spacer, column and spinner here must match columnPos and spinnerSize, which recompute
    // the same pixels for tests. Changing only one side moves the computed centres away from the
    // real widgets.
    auto* screen = new Container(xres(), yres());
    screen->setLayout(0);
    screen->add(new Container(50, yres()));
    auto* column = new Container(columnWidth(replay), yres());
    column->setLayout(4);
    column->add(new Label(kTitleLabel.x, kTitleLabel.y, kGameVersion, 0));
    // The picture's height depends on the other widgets' sizes, so those widgets must already
    // exist when the column is assembled.
    std::vector<glm::vec2> sizes;
    for (Component* w : widgets)
        sizes.push_back(w->getSize());
    // The picture keeps its proportions in a box made lower to fit the column.
    const glm::ivec2 box(kTitlePicture.x, titlePictureHeight(yres(), replay, sizes));
    const glm::ivec2 logo = titleLogoSize(box);
    auto* picture = new Container(box.x, box.y);
    picture->setLayout(1);
    picture->add(new IconButton(logo.x, logo.y, nullptr, getTexture("Title"), ""));
    column->add(picture);
    for (Component* w : widgets)
        column->add(w);
    screen->add(column);
    const glm::ivec2 spinner = spinnerSize(xres(), yres(), replay);
    screen->add(new PrintSpinner(spinner.x, spinner.y));
    return screen;
}

} // namespace

void buildLoadingScreen()
{
    loadingContainer = new Container(xres(), yres());
    loadingContainer->setLayout(1);
    loadingContainer->add(new Label(300, 100, getLocalText("LDD") + " ...", 0));
    theTask = new Label(xres() - 2, 50, "Building World", 0);
    loadingContainer->add(theTask);
    theBar = new ProgressBar(500, 40);
    loadingContainer->add(theBar);
}

KButton* buildMainMenu()
{
    // The exit button carries mainUI as its argument for exitUI.
    KButton* exit = button("EX", exitUI, mainUI);
    KButton* mapMaker = button("ME", startMapMaker);
    KButton* replays = button("RP", toReplayMenu);
    // Eight widgets in this order, each 350 by buttonHeight, as mainMenuColumn assumes.
    mainContainer = columnScreen(false, {button("SP", singlePlayer), button("MP", multiPlayer),
                                         button("BPS", blueStudio), button("TU", runTutorial), mapMaker, replays,
                                         button("ST", doSettings), exit});
    // The replays button is returned without an argument, so buildReplayScreen must run afterwards
    // to give it the file chooser.
    return replays;
}

void buildLanScreen()
{
    const int h = buttonHeight(yres());
    namePlace = new KTextField(kColumn, h, nullptr, getLocalText("NM") + ":");
    ipPlace = new KTextField(kColumn, h, nullptr, "IP:");
    multiMessage = new Label(kColumn, h, "", 0);
    multiContainer = columnScreen(false, {namePlace, ipPlace, button("JLAN", joinGame), button("HLAN", hostGame),
                                          button("OM", onlineMultiPlayer), button("BK", backToMain), multiMessage});
}

void buildOnlineScreen()
{
    const int x = xres(), y = yres();
    const int h = buttonHeight(y), h30 = onlineFieldHeight(y);
    // The upper 70% holds the fields and the list of games, and the chat takes the remaining 30%:
    // at 600 high, that is 420 and 180.
    const int left = onlineColumnWidth(x), upper = int(0.7 * y);
    onlineContainer = new Container(x, y);
    onlineContainer->setLayout(3);
    auto* row = new Container(x, upper);
    row->setLayout(0);
    auto* column = new Container(left, upper);
    column->setLayout(3);
    onlineGroup.gameName = new KTextField(left, h30, nullptr, "Game Name:");
    column->add(onlineGroup.gameName);
    onlineGroup.gamePass = new KTextField(left, h30, nullptr, "Password:");
    // Masked so the typed password is not shown as text.
    onlineGroup.gamePass->setMasked(true);
    column->add(onlineGroup.gamePass);
    column->add(new KButton(left, h, hostOnlineGame, "Host Game", nullptr));
    column->add(new KButton(left, h, resetOnline, getLocalText("BK"), nullptr));
    onlineGroup.message = new Label(left, h30, "", 0);
    column->add(onlineGroup.message);
    row->add(column);
    // The list of games takes the width the left column leaves, which is 540 at 800 wide.
    onlineGroup.onlineGames = new Container(x - left, upper);
    onlineGroup.onlineGames->setLayout(3);
    row->add(onlineGroup.onlineGames);
    onlineContainer->add(row);
    onlineGroup.chat = new KChatBox(x, int(0.3 * y), sendOnlineChat);
    onlineContainer->add(onlineGroup.chat);
}

void buildSinglePlayerScreen()
{
    const glm::ivec2 pages = spOptionsSize(yres());
    // Three pages. Each add goes to the pane last made current, so the setCurrentPane calls split
    // the widgets into page 0 (the choices), page 1 (new campaign) and page 2 (load campaign).
    spOptions = new MultiContainer(pages.x, pages.y, 3);
    spOptions->setCurrentPane(0);
    spOptions->setLayout(4);
    // These four buttons are the sizes spPage0 reproduces.
    spOptions->add(button("SK", skirmish));
    spOptions->add(button("NC", pnewCampaign));
    spOptions->add(button("LC", ploadCampaign));
    spOptions->add(button("BK", backToMain));
    spOptions->setCurrentPane(1);
    const int h = buttonHeight(yres());
    spOptions->add(new Label(kColumn, h, getLocalText("ENM"), 0));
    campName = new KTextField(kColumn, h, nullptr, "");
    spOptions->add(campName);
    spOptions->add(button("BG", newCampaign));
    spOptions->add(button("BK", backToMain));
    // Room for the longest name a campaign folder may have and why it was
    // not made, wrapped.
    campNewMessage = new Container(kColumn, 6 * tipRowHeight(yres()));
    campNewMessage->setLayout(3);
    spOptions->add(campNewMessage);
    spOptions->setCurrentPane(2);
    campLoad = new KDropMenu(kColumn, h, nullptr);
    spOptions->add(campLoad);
    spOptions->add(button("BG", loadCampaign));
    spOptions->add(button("BK", backToMain));
    // Room for the longest name a campaign folder may have, wrapped.
    campMessage = new Container(kColumn, 4 * tipRowHeight(yres()));
    campMessage->setLayout(3);
    spOptions->add(campMessage);
    // The column holds only the pages, so titlePictureHeight sees a single 350 x (YRES - 205)
    // widget.
    spContainer = columnScreen(false, {spOptions});
}

void buildEndScreen()
{
    const int x = xres(), y = yres();
    endContainer = new Container(x, y);
    endContainer->setLayout(3);
    const glm::ivec2 row = outcomeRowSize(x, y);
    auto* outcomeRow = new Container(row.x, row.y);
    outcomeRow->setLayout(1);
    // The outcome label starts with the DF text and is YRES / 23 tall, the same height as a score
    // cell.
    outcome = new Label(x, y / 23, getLocalText("DF"), 0);
    outcomeRow->add(outcome);
    endContainer->add(outcomeRow);
    const glm::ivec2 stats = gameStatSize(x, y);
    gameStatContainer = new Container(stats.x, stats.y);
    gameStatContainer->setLayout(0);
    endContainer->add(gameStatContainer);
}

void buildReplayScreen(KButton* replayButton)
{
    // 450 wide to fill the replay screen's wider column, and half the window high.
    auto* chooser = new KFileChooser(450, yres() / 2, nullptr, "Replays", 50);
    chooser->setFilter(FileKind::Replay);
    // A recording cut off before its first record would open an empty lobby.
    chooser->setFileCheck(Replay::opens);
    replayMessage = new Label(kColumn, 50, "", 0);
    // The watch button gets the chooser as its argument, so enterReplayLobby receives it.
    replayContainer = columnScreen(true, {chooser, new KButton(kColumn, 50, enterReplayLobby, getLocalText("WT"), chooser),
                                          new KButton(kColumn, 50, backToMain, getLocalText("BK"), nullptr),
                                          replayMessage});
    // The main menu's replays button now carries the same chooser for toReplayMenu.
    replayButton->setArg(chooser);
}

} // namespace menus
