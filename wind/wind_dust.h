// The front and the dust of the Wind "SideWind" kind.
//
// Every frame the front stands at some position along its axis (a row for the fronts that move
// up or down, a column, shifted per row, for the others): the new picture covers one side of
// it, and 64 grains per lane (a column, or a row) are blown just past it, grain k landing k
// steps from the front and blended onto what lies there with a sample of the old picture.
//
// Grains land on the previous frames' dust, so between stills a frame builds on the last one.
// What a frame draws does not depend on pixels: where the front stands and, per grain, the
// jitter across the lane and the depth of its sample. TWindDust keeps exactly that for every
// frame whose dust can still be seen, and between moving pictures composes a frame from the
// moment's two pictures: the new picture wherever any front has passed, the old elsewhere, then
// the live grains of those frames in order, with the same arithmetic as between stills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TBitmap;

// How one direction's front moves and where its dust goes; positions are along the front's
// axis, rows for lanes that are columns, columns for lanes that are rows.
struct TDustDirection {
  bool lanes_are_rows;     // the front crosses every row (it moves sideways)
  bool forward;            // the front's place grows with the progress (else it shrinks)
  bool new_from_front;     // the new picture covers the front and beyond (else what lies before)
  int32_t land_sign;       // grain k lands at front + land_sign * k
  int32_t sample_sign;     // a grain samples the old picture at front + sample_sign * depth
  bool depth_drawn_first;  // a grain draws its depth before its jitter
  int32_t first_shift;     // row 0's offset, in image widths
  int32_t shift_step;      // each row's offset minus the one above
  int32_t travel;          // widths the front crosses over the run: 1, or 2 for diagonals
};

// The direction of a SideWind Direction, or nullptr for one outside 0 .. 7.
const TDustDirection* FindDustDirection(int32_t direction);

class TWindDust {
 public:
  static constexpr int32_t kGrainsPerLane = 64;

  // Sets a run up for a width x height stage with these per-row offsets (one per row; empty
  // for a direction that draws nothing).
  void Begin(const TDustDirection* direction, int32_t width, int32_t height,
             const std::vector<int32_t>* row_shift);

  // Between stills: the new picture over the front, then this frame's dust, onto what the
  // previous frame left in `result`. Nothing without a direction.
  void Blow(const TBitmap& old_image, const TBitmap& new_image, TBitmap& result, int32_t progress);
  // Between moving pictures: draws this frame's dust and keeps it with the frames still seen;
  // when `draw`, composes `result` afresh from the moment's two pictures.
  void BlowMoment(const TBitmap& old_image, const TBitmap& new_image, TBitmap& result,
                  int32_t progress, bool draw);

  // How many frames' dust is kept, for tests.
  size_t LiveFrames() const { return live_.size(); }

 private:
  struct Grain {
    int8_t jitter;  // across the lane: -3 .. 3
    uint8_t depth;  // along the axis, from the front: 0 .. 63
  };
  struct Frame {
    int64_t front = 0;
    // The furthest any later front has come, on the side the new picture covers.
    int64_t covered_from = 0;
    std::vector<Grain> grains;  // kGrainsPerLane per lane
  };
  // The grains k first .. last of a frame that no later front has covered.
  struct Span {
    int32_t first, last;
  };

  int64_t FrontAt(int32_t progress) const;
  // Where the new picture reaches, as covered_from, when no front has come yet.
  int64_t Uncovered() const;
  // `covered` moved on by one more front.
  int64_t Cover(int64_t covered, int64_t front) const;
  Span LiveSpan(const Frame& frame) const;
  static size_t GrainIndex(int32_t lane, int32_t k);

  static Grain DrawGrain(bool depth_first);

  // The new picture over the side of `front` it covers.
  void CopyNew(const TBitmap& new_image, TBitmap& result, int64_t covered) const;
  // One frame's grains, every lane's in the order they are drawn.
  void DrawGrains(std::vector<Grain>& grains) const;
  void LayGrains(const TBitmap& old_image, TBitmap& result, int64_t front, Span span,
                 const Grain* grains, int32_t first, int32_t end) const;
  void Compose(const TBitmap& old_image, const TBitmap& new_image, TBitmap& result) const;
  void ComposeRow(const TBitmap& old_image, const TBitmap& new_image, TBitmap& result, int32_t r,
                  bool from_front) const;

  const TDustDirection* direction_ = nullptr;
  const std::vector<int32_t>* row_shift_ = nullptr;
  int32_t width_ = 0, height_ = 0, lanes_ = 0;
  std::vector<Frame> frames_;  // between moving pictures: the frames kept, live or free
  std::vector<size_t> live_;   // the indexes of the frames still seen, oldest first
  std::vector<size_t> free_;
  int64_t covered_ = 0;       // how far the new picture reaches after every front so far
  std::vector<Grain> drawn_;  // between stills: this frame's grains
};
