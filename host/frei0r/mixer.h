// One instance of a mixer: a Mervo transition run inside a video editor, which hands over two
// frames and a time for every output frame, in any order.
//
// Each frame is the one a run between that frame's two pictures gives at the asked time: the
// outgoing picture (inframe1) and the incoming one (inframe2), both playing under the
// transition. The instance keeps one transition object for its parameters, made just after the
// generator was reset to `seed`, and asks it for the frame after the steps from 0 at the frame
// interval up to the asked time (the plug-in's frame_at). So a frame depends only on its time
// and its two pictures: seeks, frames out of order or on several threads and repeats give the
// same bytes as a straight run; playing forward costs one step a frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/frei0r/frei0r_api.h"
#include "host/frei0r/mixer_parameters.h"
#include "host/lib/picture.h"
#include "host/lib/plugin.h"

namespace host::frei0r {

class Mixer {
 public:
  // `effect` by its symbol ("Water"); `name` for messages ("mervo_water").
  Mixer(const char* effect, const char* name, unsigned width, unsigned height);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // None of these throws: a host's call must never end in an exception.
  void SetParameter(int index, const void* value);
  void GetParameter(int index, void* value);
  // A failure shows the incoming frame and is reported once on stderr.
  void Update(double time, const uint32_t* inframe1, const uint32_t* inframe2, uint32_t* out);

 private:
  struct Setup;  // the asset and its cast for the current parameters

  void SetParameterLocked(int index, const void* value);
  // Called in a handler: the exception's reason and `outcome`, once on stderr.
  void ReportCurrent(const char* outcome) noexcept;
  void UpdateLocked(double time, const uint32_t* inframe1, const uint32_t* inframe2, uint32_t* out);
  void Prepare();
  std::unique_ptr<Setup> NewSetup() const;
  // The asked position in the run in milliseconds, unrounded.
  double ElapsedAt(double time) const;
  void PlanSteps(int64_t elapsed);
  void DrawFrame();
  bool LooksLikeBand(double time, const uint32_t* inframe1) const;

  const char* effect_name_;
  const char* name_;
  const int32_t width_;
  const int32_t height_;

  ParameterValues values_;
  ParameterValues prepared_values_;  // what setup_ was made from
  bool prepared_ = false;
  std::string setup_error_;  // why the prepared values give no run, when setup_ is empty
  std::unique_ptr<Setup> setup_;

  // The learned frame interval (fps "auto") in milliseconds of the run, from the positions the
  // calls asked for (their times, or their progress); 0 until two calls told it.
  double learned_interval_ = 0;
  std::optional<double> last_ms_;
  double last_time_ = -1;
  const uint32_t* last_frame_ = nullptr;

  // This call's pictures, the fourth bytes cleared, and the frame.
  Picture old_;     // inframe1
  Picture source_;  // inframe2
  Picture stage_;
  std::vector<int32_t> plan_;  // the steps the asked time needs
};

}  // namespace host::frei0r
