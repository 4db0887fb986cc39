// A widget tree's routing, without drawing: widgets make no GL object until
// they are drawn.
#include "ui/Container.h"

#include <gtest/gtest.h>

#include "ui/MultiContainer.h"

namespace {

// A widget that draws nothing and takes whatever reaches it; important (an
// open list) on demand.
struct Plain : Component {
    Plain(int w, int h, bool over) : Component(w, h, false) { important = over; }
    bool update() override { return false; }
    void handleEvent(SDL_Event&) override {}
};

} // namespace

// An open list grows out of its bar over what lies below; a press where it
// lies is its own, through nested containers and on the current page alone.
TEST(ContainerRouting, AnImportantWidgetUnderAPoint)
{
    Container root(400, 300);
    auto* bar = new Container(400, 20);
    root.add(bar);
    bar->add(new Plain(100, 20, false));
    bar->add(new Plain(100, 80, true));   // at (100, 0), hanging below the bar
    auto* pages = new MultiContainer(400, 280, 2);
    root.add(pages);                       // at (0, 20)
    pages->getPane(1)->add(new Plain(50, 50, true));

    struct Case {
        glm::vec2 point;
        bool over;
    };
    const Case cases[] = {
        {{150, 10}, true}, {{150, 70}, true}, {{150, 85}, false}, {{50, 10}, false}, {{250, 10}, false},
        {{20, 40}, false},   // over the page not shown
    };
    for (const Case& c : cases)
        EXPECT_EQ(root.importantAt(c.point), c.over) << c.point.x << "," << c.point.y;
    pages->setCurrentPane(1);
    EXPECT_TRUE(root.importantAt({20, 40}));
}
