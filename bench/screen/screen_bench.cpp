// Full-screen redraw time and idle processor use of the polling loop.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <string>

#include "common/config_record.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/vga.h"

namespace vga = platform::vga;

namespace {

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

bool startGraphics() {
    std::string err;
    return ui::startGraphics(TARVO_DATA_DIR, err, 2);
}

// Everything on the screen drawn again: the map area cleared, 200 lines,
// 40 lines of text, the left panel, and the presented image rendered.
void BM_FullRedraw(benchmark::State& state) {
    platform::display::start(platform::display::Backend::Headless);
    if (!startGraphics()) {
        state.SkipWithError("fonts missing");
        return;
    }
    ui::setPalette(tarvo::defaultPalette());
    for (auto _ : state) {
        ui::setMapViewport();
        vga::setFillColor(5);
        vga::bar(0, 0, 543, 479);
        vga::setColor(7);
        for (int i = 0; i < 200; ++i) vga::line(i * 2, 0, 543 - i, 479);
        ui::setScreenViewport();
        ui::setTextColour(15);
        ui::selectFont(0);
        for (int i = 0; i < 40; ++i) {
            ui::setTextPosition(100, i * 12);
            ui::drawText("The quick brown fox jumps over the lazy dog 0123456789");
        }
        ui::drawLeftPanel(2);
        int w = 0, h = 0;
        benchmark::DoNotOptimize(platform::display::presentedRgb(w, h));
    }
    platform::display::stop();
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

// Processor use of an idle editor: the toolkit's input polling in a loop
// for four seconds with no input, in an SDL window. Reported as percent of
// one core.
void BM_IdlePollingCpu(benchmark::State& state) {
    if (!platform::display::start(platform::display::Backend::Sdl)) {
        state.SkipWithError("no display for an SDL window");
        return;
    }
    startGraphics();
    ui::setPalette(tarvo::defaultPalette());
    ui::resetMouse();
    ui::showCursor();
    double percent = 0;
    // Let the window settle (first presents, window events) before measuring.
    for (const auto w0 = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - w0 < std::chrono::seconds(1);) {
        ui::pollInput();
        ui::readKey();
    }
    for (auto _ : state) {
        const double c0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        std::uint64_t passes = 0;
        while (std::chrono::steady_clock::now() - t0 < std::chrono::seconds(4)) {
            ui::pollInput();
            ui::readKey();
            ++passes;
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        percent = 100.0 * (cpuSeconds() - c0) / wall;
        state.counters["passes_per_s"] = static_cast<double>(passes) / wall;
    }
    state.counters["cpu_percent"] = percent;
    platform::display::stop();
}
BENCHMARK(BM_IdlePollingCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
