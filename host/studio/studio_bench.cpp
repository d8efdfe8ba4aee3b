// mervo studio --bench: how fast the studio plays each kind, rendering and display together.
#include <FL/Fl.H>
#include <FL/x.H>

#include <chrono>
#include <cstdio>

#include "host/lib/settings_options.h"
#include "host/studio/studio.h"

namespace host::studio {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

struct KindRate {
  int frames = 0;
  double render_seconds = 0;
  double display_seconds = 0;
};

// One run from the start, each step drawn and waited for on the screen.
KindRate PlayOnce(Studio& studio) {
  KindRate rate;
  studio.SeekTo(0);
  Fl::flush();
  while (!studio.run().finished()) {
    const auto started = Clock::now();
    studio.run().SeekTo(studio.run().NextStepTime());
    const auto rendered = Clock::now();
    studio.Refresh();
    Fl::flush();
    XSync(fl_display, False);  // until the server has drawn it
    rate.render_seconds += Seconds(rendered - started);
    rate.display_seconds += Seconds(Clock::now() - rendered);
    ++rate.frames;
  }
  return rate;
}

// FLTK draws a new window only once the server has exposed it.
void WaitUntilShown(Fl_Window& window) {
  window.show();
  for (int i = 0; i < 50 && !window.visible(); ++i) Fl::wait(0.02);
  for (int i = 0; i < 5; ++i) {
    XSync(fl_display, False);
    Fl::wait(0.02);
  }
}

}  // namespace

int RunStudioBench(const Plugin& plugin, Studio& studio) {
  WaitUntilShown(studio.window());
  const PreviewRun& run = studio.run();
  std::printf("Every kind played once on a %d x %d stage, each step drawn on the screen:\n",
              run.stage().width, run.stage().height);
  std::printf("%-6s %-18s %7s %8s %12s %12s\n", "effect", "kind", "frames", "fps", "render ms",
              "display ms");
  double slowest = 0;
  for (size_t e = 0; e < plugin.effects().size(); ++e) {
    const Effect& effect = plugin.effects()[e];
    const Field* mode = effect.FindField("Mode");
    const size_t kinds = mode ? mode->captions.size() : 1;
    for (size_t k = 0; k < kinds; ++k) {
      studio.Pause();
      studio.SeekTo(0);
      if (k == 0) studio.SelectEffect(e);
      if (mode) studio.SelectKind(int32_t(k));
      const KindRate rate = PlayOnce(studio);
      Fl::check();  // the window's own events, as the studio's loop would take them
      const double total = rate.render_seconds + rate.display_seconds;
      const double fps = total > 0 ? rate.frames / total : 0;
      slowest = slowest == 0 ? fps : std::min(slowest, fps);
      std::printf("%-6s %-18s %7d %8.0f %12.2f %12.2f\n", effect.ShortName().c_str(),
                  mode ? mode->captions[k].c_str() : "", rate.frames, fps,
                  1e3 * rate.render_seconds / rate.frames,
                  1e3 * rate.display_seconds / rate.frames);
      std::fflush(stdout);
    }
  }
  std::printf("slowest: %.0f frames a second\n", slowest);
  return 0;
}

}  // namespace host::studio
