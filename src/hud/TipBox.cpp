/*
 * Builds and draws a small HUD panel of widgets in one of three forms (hint, message or tutorial
 * pager) and passes mouse events to it. The free functions work out row heights, how a hint's
 * lines wrap, box sizes and where a box is placed. The class builds its Container only at the
 * first render: buildHint for a hint or message, regenBox for a pager. render composites the
 * widgets into a texture and draws it as a quad hanging from mPos. The button callbacks reach the
 * world's and the studio's boxes through globals, and Back or Forward marks a pager old so the
 * next render rebuilds its page.
 */
#include "hud/TipBox.h"

#include <algorithm>

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include "editors/Studio.h"
#include "engine/FileSystem.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"
#include "engine/Vao.h"
#include "hud/Tutorial.h"
#include "ui/Container.h"
#include "ui/Draw.h"
#include "ui/KButton.h"
#include "ui/Label.h"
#include "ui/TextRules.h"
#include "world/World.h"

namespace {

// Glyph size of pager text, used both to lay out the page's labels and to wrap the page in
// pagerBoxSize.
constexpr float kPagerGlyph = 16.0f;

int yres()
{
    return intSetting(Setting::YRes);
}

int lineCount(const std::string& text)
{
    // Newlines plus one: "a\nb" gives 2, and an empty string still gives 1.
    return 1 + int(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

int tipRowHeight(int yres)
{
    // At 1080 rows this gives 43; at 600 it gives 24, which is raised to the floor of 30.
    return std::max(yres / 25, 30);
}

HintRows hintRows(const std::string& text, int width, int yres)
{
    const float row = float(tipRowHeight(yres));
    HintRows h;
    const std::vector<std::string> lines = ui::splitLines(text);
    // First tries the unwrapped lines at the one size that fits them all into the width and the
    // row.
    h.size = ui::linesFontSize(float(width), row, lines, ui::fontRatio());
    // The size still counted as readable: kReadableHint, or the row's own size times the font
    // ratio if that is smaller.
    const float readable = std::min(kReadableHint, row * ui::fontRatio());
    // Unbroken lines at a readable size are kept as they are.
    if (h.size >= readable) {
        h.rows = lines;
        return h;
    }
    h.size = readable;
    for (const std::string& line : lines) {
        // A blank line keeps its own empty row here.
        if (line.empty())
            h.rows.push_back(line);
        // wrapLines gives [begin, end) offsets into the line, and each span becomes one row.
        for (const auto& [begin, end] : ui::wrapLines(line, float(width), readable))
            h.rows.push_back(line.substr(begin, end - begin));
    }
    return h;
}

glm::ivec2 hintBoxSize(const std::string& text, int width, int yres)
{
    // At least one row, so empty text still yields a box; with 2 rows at r = 43 the height is 43 ×
    // 4 = 172.
    const int rows = std::max(int(hintRows(text, width, yres).rows.size()), 1);
    return glm::ivec2(width, tipRowHeight(yres) * (rows + 2));
}

glm::ivec2 pagerBoxSize(const std::string& page, int width, int yres)
{
    const int rows = int(ui::wrapLines(page, float(width), kPagerGlyph).size());
    return glm::ivec2(width, tipRowHeight(yres) * (rows + 2));
}

glm::vec2 worldTipPlace(int xres, int yres)
{
    // y = yres puts the top edge at the top of the window (y up), and x is 200 left of the centre.
    return glm::vec2(float(xres / 2 - 200), float(yres));
}

glm::vec2 studioTipPlace(int studioWidth, int yres)
{
    return glm::vec2(float(studioWidth + 50), 0.95f * float(yres));
}

glm::ivec2 tipBoxPoint(glm::vec2 pos, int x, int y, int yres)
{
    // The y value becomes the distance below the box's top. For example, with yres 1080, pos.y
    // 1000 and a click at window y 100, the top sits 80 rows down, so the result is 20.
    return glm::ivec2(int(float(x) - pos.x), int(float(y) + (pos.y - float(yres))));
}

TipBox::TipBox(const std::string& text, int width, bool message)
    : show(message || gameOptions.getBool("SHOW_TIPS", true)), message(message), width(width), text(text)
{
}

TipBox::TipBox(Tutorial* t, int width) : width(width), tut(t)
{
    // A move of zero only clamps the tutorial's cursor and sets old, so the first render builds
    // the page.
    incTip(0);
}

TipBox::~TipBox()
{
    delete mCont;
}

std::string TipBox::getText() const
{
    // A pager reads the tutorial's page at the time of the call; a hint returns its stored text.
    return tut ? tut->getMessage() : text;
}

void TipBox::incTip(int d)
{
    if (tut)
        tut->move(d);
    old = true;
}

void TipBox::buildHint()
{
    const int r = tipRowHeight(yres());
    const HintRows h = hintRows(text, width, yres());
    const int lines = std::max(int(h.rows.size()), 1);
    const int buttons = message ? 1 : 2;
    // One button row for a message and two for a hint, below the label rows.
    mCont = new Container(width, r * (lines + buttons));
    mCont->setBackground(glm::vec4(0.0f));
    auto* labels = new Container(width, r * lines);
    for (const std::string& row : h.rows)
        labels->add(new Label(width, r, row, h.size));
    mCont->add(labels);
    if (!message)
        mCont->add(new KButton(width, r, dontTip, "No More Tips!", nullptr));
    mCont->add(new KButton(width, r, dismissTipBox, "Dismiss", nullptr));
    ++builds;
}

void TipBox::regenBox()
{
    if (!tut)
        return;
    // The previous widgets are freed before the new page is built.
    delete mCont;
    mCont = nullptr;
    const std::string page = tut->getMessage();
    const int y = yres();
    const int r = tipRowHeight(y);
    // Starting height is max(y / 20, 40) per line, which is 54 per line at 1080; the actual height
    // is read back after addLabels.
    auto* labels = new Container(width, std::max(y / 20, 40) * lineCount(page));
    Label::addLabels(labels, width, r, kPagerGlyph, page);
    // An empty page keeps one empty row, so no widget is made without pixels.
    if (labels->getSize().y < float(r))
        labels->setSize(float(width), float(r));
    const int used = int(labels->getSize().y);
    // Two button rows above the label area.
    mCont = new Container(width, 2 * r + used);
    mCont->setBackground(glm::vec4(0.0f));
    // The buttons come first, where the box hangs from: pages of other
    // lengths never move them from under the pointer.
    mCont->add(new KButton(width, r, prevTip, "Back", this));
    mCont->add(new KButton(width, r, nextTip, "Forward", this));
    mCont->add(labels);
    // Cleared so later renders reuse this page until incTip marks it old again.
    old = false;
    ++builds;
}

float TipBox::bottomEdge() const
{
    // The box hangs downward, so with mPos.y 1080 and a height of 172 the bottom edge is at 908.
    return (show || tut) && mCont ? mPos.y - mCont->getSize().y : mPos.y;
}

void TipBox::render()
{
    // A pager draws even after hide, since only a hint or message checks show.
    if (!show && !tut)
        return;
    const int xres = intSetting(Setting::XRes);
    const int y = yres();
    // The widgets draw into their own framebuffers; the frame's target (the
    // window's, or an offscreen one the frame is drawn into) is bound again.
    GLint target = 0;
    // Saved so it can be bound again after the widgets render into their own framebuffers.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    // The quad's vertex array is made lazily, so a GL context is needed only from the first render
    // on.
    if (!mVAO)
        mVAO = std::make_unique<vao::CornerSquare>();
    // Fresh when nothing has been built yet or a pager's page was marked old.
    const bool fresh = !mCont || old;
    if (tut && fresh)
        regenBox();
    else if (!mCont)
        buildHint();
    if (fresh) {
        // A new page is composited before its first draw, so it shows at once.
        mCont->update();
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
        glViewport(0, 0, xres, y);
    }

    const GLuint hud = getShader("hud");
    glUseProgram(hud);
    glBindVertexArray(mVAO->vao);
    setUniform(hud, "mode", 0);
    const glm::vec2 size = mCont->getSize();
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(mPos, 0.0f));
    m = glm::scale(m, glm::vec3(size, 1.0f));
    // The unit corner square is scaled to the container's size and mirrored in y, so it extends
    // downward from mPos.
    setUniform(hud, "modelMatrix", glm::scale(m, glm::vec3(1.0f, -1.0f, 1.0f)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, mCont->getTexture());
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    // Composites the widgets for the next frame, which binds their framebuffers; the saved target
    // and viewport are then restored.
    mCont->update();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, xres, y);
}

bool TipBox::input(SDL_Event e)
{
    // A hidden box, or one not rendered yet, takes no event.
    if (!show || !mCont)
        return false;
    // Only mouse events have their coordinates moved into the box's frame; any other event goes
    // through unchanged.
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        const glm::ivec2 p = tipBoxPoint(mPos, e.button.x, e.button.y, yres());
        e.button.x = p.x;
        e.button.y = p.y;
    } else if (e.type == SDL_MOUSEMOTION) {
        const glm::ivec2 p = tipBoxPoint(mPos, e.motion.x, e.motion.y, yres());
        e.motion.x = p.x;
        e.motion.y = p.y;
    }
    // The event is a copy, so the caller's coordinates are left untouched.
    return mCont->hitEvent(e);
}

void dismissTipBox(void*)
{
    // The argument is ignored; whichever of the world's and the studio's boxes exist are hidden.
    if (theWorld)
        if (TipBox* box = theWorld->getTipBox())
            box->hide();
    if (theStudio && theStudio->mTipBox)
        theStudio->mTipBox->hide();
}

void dontTip(void*)
{
    // Off for the rest of this run in any case.
    gameOptions.setBool("SHOW_TIPS", false);
    WriteFailure failure;
    // Only after a successful write are the boxes hidden.
    if (gameOptions.writeOptions("settings.ini", &failure)) {
        dismissTipBox(nullptr);
        return;
    }
    // The boxes say why the choice will not outlast the run; a file that
    // could not be read, or was made read-only, is left as it is.
    const std::string why = gameOptions.notWrittenText("settings.ini", failure);
    // When the write fails the boxes are not hidden; the world and the studio show the failure
    // text instead.
    if (theWorld)
        theWorld->setMessageBox(why);
    if (theStudio)
        theStudio->setMessageBox(why);
}

void nextTip(void* box)
{
    // The pointer is the TipBox that regenBox gave its buttons as data.
    static_cast<TipBox*>(box)->incTip(1);
}

void prevTip(void* box)
{
    static_cast<TipBox*>(box)->incTip(-1);
}
