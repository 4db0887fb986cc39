// A menu screen of 40 widgets (labels, buttons, fields, a chat box and a
// progress bar in nested containers): building it, and one update of the
// tree when a widget changed and when nothing did. Needs an X display (Xvfb).
#include <benchmark/benchmark.h>

#include "engine/FontText.h"
#include "engine/GameOptions.h"
#include "engine/ShaderHelp.h"
#include "support/AllocCount.h"
#include "support/BenchGL.h"
#include "ui/Container.h"
#include "ui/KButton.h"
#include "ui/KChatBox.h"
#include "ui/KTextField.h"
#include "ui/Label.h"
#include "ui/ProgressBar.h"

namespace {

bool makeContext()
{
    return benchGLOnce([] {
        initRenText();
        loadShaders("Shaders");
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gameOptions.setInt("MSAA", 0);
        return getShader("ui") != 0;
    });
}

// 40 widgets: 16 labels and 2 static columns of them, 10 buttons, 8 fields,
// a chat box, a progress bar, in a root with three panels.
Container* buildScreen(Label** changing)
{
    auto* root = new Container(1024, 768);
    root->setLayout(4);
    auto* labels = new Container(300, 700);
    labels->setLayout(3);
    for (int i = 0; i < 16; ++i)
        labels->add(new Label(300, 30, "Setting number " + std::to_string(i), 0));
    auto* buttons = new Container(300, 700);
    buttons->setLayout(1);
    for (int i = 0; i < 10; ++i)
        buttons->add(new KButton(250, 40, nullptr, "Button " + std::to_string(i), nullptr));
    auto* fields = new Container(400, 700);
    fields->setLayout(1);
    for (int i = 0; i < 8; ++i)
        fields->add(new KTextField(380, 36, nullptr, "Field: "));
    fields->add(new KChatBox(380, 200, nullptr));
    fields->add(new ProgressBar(380, 20));
    root->add(labels);
    root->add(buttons);
    root->add(fields);
    *changing = static_cast<Label*>(labels->getChildren()[0].second);
    return root;
}

// A screen of labels only, so that "unchanged" really changes nothing (the
// buttons and fields report a change on every update).
Container* buildQuietScreen(Label** changing)
{
    auto* root = new Container(1024, 768);
    root->setLayout(4);
    for (int c = 0; c < 4; ++c) {
        auto* column = new Container(250, 700);
        column->setLayout(3);
        for (int i = 0; i < 9; ++i)
            column->add(new Label(250, 30, "Line " + std::to_string(c * 9 + i), 0));
        root->add(column);
    }
    *changing = static_cast<Label*>(static_cast<Container*>(root->getChildren()[0].second)->getChildren()[0].second);
    return root;
}

void BM_BuildScreen(benchmark::State& state)
{
    if (!makeContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    Label* changing = nullptr;
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        Container* root = buildScreen(&changing);
        root->update();
        glFinish();
        delete root;
    }
    reportAllocs(state, start);
}
BENCHMARK(BM_BuildScreen)->Unit(benchmark::kMillisecond);

// One update of the 40-widget screen, whose buttons and fields redraw on
// every update.
void BM_UpdateLiveScreen(benchmark::State& state)
{
    if (!makeContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    Label* changing = nullptr;
    Container* root = buildScreen(&changing);
    root->update();
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        benchmark::DoNotOptimize(root->update());
        glFinish();
    }
    reportAllocs(state, start);
    delete root;
}
BENCHMARK(BM_UpdateLiveScreen)->Unit(benchmark::kMicrosecond);

// One update of a 40-widget screen of labels: unchanged (range 0), or with
// one label's text changed before each update (range 1).
void BM_UpdateQuietScreen(benchmark::State& state)
{
    if (!makeContext()) {
        state.SkipWithError("no GL context");
        return;
    }
    Label* changing = nullptr;
    Container* root = buildQuietScreen(&changing);
    root->update();
    const bool change = state.range(0) != 0;
    const std::string texts[2] = {"Line A", "Line B"};
    int flip = 0;
    const AllocTotals start = allocTotals();
    for (auto _ : state) {
        if (change)
            changing->setText(texts[flip ^= 1]);
        benchmark::DoNotOptimize(root->update());
        glFinish();
    }
    reportAllocs(state, start);
    delete root;
}
BENCHMARK(BM_UpdateQuietScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
