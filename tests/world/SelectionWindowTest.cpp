// Selection, control groups, commands and the chat bar on a real window of a
// display of the test's own, driven by xdotool: the scene program runs the
// game loop with the real input and HUD and prints the state it starts and
// ends with.
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <signal.h>

#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/XServer.h"

namespace {

/** What the scene program printed between "START"/"END"/"SHOWN <n>" and "STATE END". */
struct SceneState {
    struct UnitLine {
        int owner = 0;
        glm::ivec2 at{0};
        std::string orders;
    };
    std::map<int, UnitLine> units;
    glm::ivec2 floor{0};
    std::string selected, group0, camera;
    std::vector<std::string> chatLog, chatView;
};

SceneState parseState(const std::string& out, const std::string& heading)
{
    SceneState s;
    // The heading is a line of its own ("END" also ends "STATE END").
    const std::string line0 = "\n" + heading + "\n";
    const size_t from = out.find(line0);
    if (from == std::string::npos)
        return s;
    std::istringstream lines(out.substr(from + line0.size()));
    std::string line;
    while (std::getline(lines, line) && line != "STATE END") {
        std::istringstream in(line);
        std::string word;
        in >> word;
        const auto rest = [&] {
            std::string r;
            std::getline(in, r);
            return r.empty() ? r : r.substr(1);
        };
        if (word == "UNIT") {
            int id = 0;
            SceneState::UnitLine u;
            float x, y, z;
            std::string at, ordersWord;
            in >> id >> u.owner >> x >> y >> z >> at >> u.at.x >> u.at.y >> ordersWord;
            u.orders = rest();
            s.units[id] = u;
        } else if (word == "FLOOR") {
            std::string cell;
            int a, b, c;
            in >> a >> b >> c >> cell >> s.floor.x >> s.floor.y;
        } else if (word == "SELECTED") {
            s.selected = rest();
        } else if (word == "GROUP0") {
            s.group0 = rest();
        } else if (word == "CAMERA") {
            s.camera = rest();
        } else if (word == "CHATLOG") {
            s.chatLog.push_back(rest());
        } else if (word == "CHATVIEW") {
            s.chatView.push_back(rest());
        }
    }
    return s;
}

/** The scene program on its own display, with its window found. */
struct Scene {
    explicit Scene(const std::vector<std::string>& args)
    {
        dir.copyData({"Textures", "Shaders", "Fonts", "Locals", "Packs", "Sounds", "Blueprints"});
        // No opening tip: its box would take the clicks aimed at Blue's unit.
        dir.settings("FULLSCREEN=2\nX_RES=800\nY_RES=600\nMSAA=0\nSHOW_TIPS=false\n");
        probe = std::make_unique<RunningChild>(testProgram("scene_probe"), args, dir.path(), x.env());
    }
    bool started()
    {
        if (!x.ok() || !probe->waitForOutput("STATE END", 120))
            return false;
        start = parseState(probe->out(), "START");
        std::string id;
        if (!x.xdotool({"search", "--sync", "--name", "Korvanthel"}, &id))
            return false;
        window = id.substr(0, id.find('\n'));
        // The loop's first frame, which uploads every mesh, ends before
        // input arrives: on a loaded machine it can take many seconds, and
        // its clock step would outlast a chat line typed into it.
        return x.xdotool({"windowfocus", "--sync", window}) && settled();
    }
    bool move(glm::ivec2 p) const
    {
        return x.xdotool({"mousemove", "--window", window, "--sync", std::to_string(p.x), std::to_string(p.y)});
    }
    // Each action returns once the game has taken it (see `caughtUp`).
    bool click(glm::ivec2 p, int button)
    {
        return move(p) && x.xdotool({"click", std::to_string(button)}) && settled();
    }
    bool keys(const std::vector<std::string>& names) { return press(names) && settled(); }
    bool type(const std::string& text) { return x.xdotool({"type", "--delay", "80", text}) && settled(); }
    bool press(const std::vector<std::string>& names) const
    {
        std::vector<std::string> args = {"key", "--delay", "80"};
        args.insert(args.end(), names.begin(), names.end());
        return x.xdotool(args);
    }
    bool settled() { return !caughtUp().units.empty(); }
    // The window as a person sees it, saved in the test output folder.
    void snapshot(const std::string& name) const
    {
        const std::string path = std::string(KORV_TEST_OUTPUT) + "/" + name + ".png";
        runChild("/usr/bin/import", {"-window", window, path}, dir.path(), x.env(), 30);
    }
    // The state once the game has taken every input sent so far and ticked
    // after it, however long its frames take on a loaded machine: the first
    // Scroll Lock can reach the event queue in the frame that takes the last
    // input, the second only in a later one.
    SceneState caughtUp()
    {
        std::string heading;
        for (int i = 0; i < 2; ++i) {
            heading = "SHOWN " + std::to_string(++asked);
            if (!press({"Scroll_Lock"}) || !probe->waitForOutput(heading + "\n", 120))
                return shown = {};
        }
        return shown = parseState(probe->out(), heading);
    }
    SceneState finish()
    {
        kill(probe->pid(), SIGTERM);   // SDL turns it into the window's quit event
        result = probe->finish(60);
        return parseState(result.out, "END");
    }

    XServer x{800, 600};
    TempDir dir;
    std::unique_ptr<RunningChild> probe;
    std::string window;
    SceneState start;
    SceneState shown;   // what `caughtUp` read last
    ChildResult result;
    int asked = 0;
};

} // namespace

TEST(SelectionWindow, SinglePlayerSelectsGroupsAndCommands)
{
    Scene scene({});
    ASSERT_TRUE(scene.started()) << scene.probe->out();
    const SceneState& s = scene.start;
    ASSERT_EQ(s.units.size(), 5u);
    EXPECT_EQ(s.selected, "");

    // A box around the first three.
    glm::ivec2 lo(10000), hi(-10000);
    for (int id = 1; id <= 3; ++id) {
        lo = glm::min(lo, s.units.at(id).at);
        hi = glm::max(hi, s.units.at(id).at);
    }
    ASSERT_TRUE(scene.move(lo - glm::ivec2(40, 30)));
    ASSERT_TRUE(scene.x.xdotool({"mousedown", "1"}));
    ASSERT_TRUE(scene.move((lo + hi) / 2));
    ASSERT_TRUE(scene.move(hi + glm::ivec2(40, 30)));
    ASSERT_TRUE(scene.settled());
    scene.snapshot("scene-drag-box");
    ASSERT_TRUE(scene.x.xdotool({"mouseup", "1"}));
    ASSERT_TRUE(scene.settled());

    ASSERT_TRUE(scene.keys({"ctrl+F1"}));
    ASSERT_TRUE(scene.click(s.units.at(4).at, 1));
    ASSERT_TRUE(scene.click(s.floor, 3));
    ASSERT_TRUE(scene.keys({"F1"}));
    ASSERT_TRUE(scene.click(s.units.at(5).at, 3));
    // Bound keys typed into the chat bar do nothing else; single player sends nothing.
    ASSERT_TRUE(scene.keys({"Return"}));
    ASSERT_TRUE(scene.type("wHo"));
    ASSERT_TRUE(scene.keys({"Return"}));
    // Away with the camera (the key held until it has moved), then back over
    // the group's first unit.
    const std::string before = scene.shown.camera;
    ASSERT_TRUE(scene.x.xdotool({"keydown", "s"}));
    for (int look = 0; look < 100 && scene.shown.camera == before; ++look)
        ASSERT_TRUE(scene.settled()) << scene.probe->out();
    ASSERT_TRUE(scene.x.xdotool({"keyup", "s"}));
    EXPECT_NE(scene.shown.camera, before) << scene.probe->out();
    ASSERT_TRUE(scene.settled());
    ASSERT_TRUE(scene.keys({"F1"})) << scene.probe->out();

    const SceneState end = scene.finish();
    ASSERT_EQ(scene.result.status, 0) << scene.result.err;
    EXPECT_EQ(end.group0, "1 2 3");
    EXPECT_EQ(end.selected, "1 2 3");
    EXPECT_TRUE(end.chatLog.empty());
    EXPECT_TRUE(end.chatView.empty());
    // Unit 1 at (10, 2, 12): the eye at (2, 12, 12).
    EXPECT_EQ(end.camera, "2 12 12 0.95 1.5705 0");
    // The fourth walks to the clicked cell; the three close in on Blue's unit to attack it.
    EXPECT_EQ(end.units.at(4).orders, "move(14.5 1.5 6.5;0.1) rally 0 0 0") << scene.result.out;
    for (int id = 1; id <= 3; ++id)
        EXPECT_EQ(end.units.at(id).orders, "prox(5;14) chan3(5;0 0 0) rally 0 0 0") << id;
    EXPECT_EQ(end.units.at(5).orders, "rally 0 0 0");
}

TEST(SelectionWindow, HostingShowsItsChat)
{
    Scene scene({"host"});
    ASSERT_TRUE(scene.started()) << scene.probe->out();
    // A command is not sent: a kick of a player not remote tells the host
    // alone; then a line, which stays on screen some seconds of the running
    // clock: both are read while they show.
    // The bar is looked at before the first line is sent: the snapshot takes
    // seconds on a loaded machine, which the two lines' time on screen need.
    ASSERT_TRUE(scene.keys({"Return"}));
    ASSERT_TRUE(scene.type("/kick Blue"));
    scene.snapshot("scene-chat-bar");
    ASSERT_TRUE(scene.keys({"Return"}));
    ASSERT_TRUE(scene.keys({"Return"}));
    ASSERT_TRUE(scene.type("hello there"));
    ASSERT_TRUE(scene.keys({"Return"}));
    scene.snapshot("scene-chat-line");
    const std::string nobody = "No player to kick is named Blue.";
    EXPECT_EQ(scene.shown.chatView, (std::vector<std::string>{"Red: hello there", nobody})) << scene.probe->out();

    const SceneState end = scene.finish();
    ASSERT_EQ(scene.result.status, 0) << scene.result.err;
    EXPECT_EQ(end.chatLog, (std::vector<std::string>{nobody, "Red: hello there"}));
}
