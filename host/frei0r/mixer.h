// One instance of a mixer: a Mervo transition run inside a video editor, which hands over two
// frames and a time for every output frame, in any order.
//
// The engine is a host-driven run: begin with the old picture, one step per frame time, and
// several kinds build every frame on the one before. So the instance keeps a run and the step
// times it took; a frame that continues the run steps on, and any other (time gone back, a
// time off the run's frame grid, changed parameters, another instance having drawn from the
// shared generator since) restarts it: generator reset to `seed`, begin, and the steps from 0
// at the frame interval up to the asked time. The first frame of a run gives the old picture
// (inframe1) and the incoming one (inframe2); both are kept and serve every restart while the
// parameters stay, so a seek gives the frame a straight run gives. A request for the first
// frame itself takes them afresh.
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
  // The asked position in the run in milliseconds, unrounded.
  double ElapsedAt(double time) const;
  void PlanSteps(int64_t elapsed);
  bool Continues() const;
  void Restart(const uint32_t* inframe1, const uint32_t* inframe2);
  void Step(size_t index, const MervoSurface& source);
  void EndRun(const MervoSurface& source);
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

  // The run.
  Picture old_;           // inframe1 of the run's first frame
  Picture first_source_;  // inframe2 of the run's first frame
  Picture source_;        // inframe2 of this call, the fourth bytes cleared
  Picture stage_;
  bool kept_ = false;  // old_ and first_source_ hold this parameters' pictures
  TransitionPtr transition_;
  bool ended_ = false;          // the run ended (an error): the incoming frame shows
  std::vector<int32_t> taken_;  // the steps' elapsed times so far
  std::vector<int32_t> plan_;   // the steps the asked time needs
  uint64_t generator_use_ = 0;  // the shared generator's use by this run's last step
};

}  // namespace host::frei0r
