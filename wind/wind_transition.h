// TMervoWindTransition: the renderer of the Wind transition.
//
// Eight kinds, chosen by the asset's Mode:
//   0 "Sand"       a sweep of sand-coloured noise, in from the left, then out to the right;
//   1 "SideWind"   a front that blows the new picture in from one of eight directions, with a
//                  band of dust ahead of it;
//   2 .. 7         particle kinds ("Push", "Black Hole", "Expand", "Loop", "Center",
//                  "Explosion"): every pixel of the old picture flies from its place toward a
//                  destination computed when the run starts.
// The per-run tables (sand palette, row offsets of the front, particle table) are built in
// BeginTransition; a frame allocates nothing. Between moving pictures every kind steps on with
// the moment's pictures: what "Sand" and "SideWind" keep between frames is where the sand lies
// and the dust's draws (see wind_dust.h), and each frame is composed from the two pictures.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/transition.h"
#include "wind/wind_particle_scatter.h"
#include "wind/wind_particle_table.h"

class TMervoWind;
class TWindDust;

class TMervoWindTransition : public TMervoCustomTransition {
 public:
  explicit TMervoWindTransition(TDXAsset* asset);
  ~TMervoWindTransition() override;

  void BeginTransition(const TSurface& snapshot, int32_t width, int32_t height,
                       const TRect& rect) override;
  TMomentWay MomentWay() const override;
  void RenderFrame(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress,
                   int32_t, int32_t) override;
  void RenderMoment(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress,
                    bool draw) override;

  // The particle table of a width x height stage, at 8 bytes a particle, must stay under this
  // many bytes; a larger
  // stage ends BeginTransition with a std::runtime_error instead of exhausting memory.
  static constexpr uint64_t kMaxParticleTableBytes = uint64_t(1) << 30;
  // No side of a particle stage may be longer, so that a particle's way across it, times the
  // progress, fits 32 bits (2 * side * 255 < 2^31).
  static constexpr int32_t kMaxParticleStageSide = 1 << 22;
  // Raises std::runtime_error when the particle table of such a stage would be too large.
  static void CheckParticleTableSize(int32_t width, int32_t height);

  // Read-only views of the per-run tables, for tests.
  const std::array<uint32_t, 256>& SandColors() const { return FSandColors; }
  const std::vector<int32_t>& RowShift() const { return FRowShift; }
  const TWindParticleTable& Particles() const { return FParticles; }
  const std::array<int32_t, 1441>& CosTable() const { return FCosTable; }
  const std::array<int32_t, 1441>& SinTable() const { return FSinTable; }

 private:
  // One kind: what BeginTransition prepares and what a frame draws, between stills and, for
  // the kinds that leave sand or dust on the previous frame, between moving pictures.
  struct Kind {
    void (TMervoWindTransition::*Prepare)(const TBitmap& old_image);
    void (TMervoWindTransition::*Render)(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                         int32_t progress);
    // nullptr for a kind that draws each frame afresh from the two pictures.
    void (TMervoWindTransition::*RenderMoment)(TBitmap& old_image, TBitmap& new_image,
                                               TBitmap& result, int32_t progress, bool draw);
  };
  // The kind of a Mode, or nullptr for a Mode that draws nothing.
  static const Kind* FindKind(int32_t mode);

  const TMervoWind& Settings() const;

  // BeginTransition, by kind.
  void PrepareSand(const TBitmap& old_image);
  void PrepareSideWind(const TBitmap& old_image);
  void PreparePush(const TBitmap& old_image);
  void PrepareBlackHole(const TBitmap& old_image);
  void PrepareExpand(const TBitmap& old_image);
  void PrepareLoop(const TBitmap& old_image);
  void PrepareCenter(const TBitmap& old_image);
  void PrepareExplosion(const TBitmap& old_image);
  // Sizes the particle table and fills it with destination(column, row, seed) for every pixel,
  // in bands of rows on the engine's threads. Each destination makes `draws` random draws
  // from `seed` (winddraws::Draw); each row starts from the seed that drawing in order would
  // have reached there, and the generator goes on after the last particle's draws.
  template <class Destination>
  void FillParticles(const TBitmap& old_image, int32_t draws, Destination destination);
  // The circle radius of "Loop", "Center" and "Explosion" for the current Size.
  int32_t CircleRadius(int32_t width) const;

  // RenderFrame, by kind.
  void RenderSand(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress);
  void RenderSideWind(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress);
  void RenderSandMoment(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress,
                        bool draw);
  void RenderSideWindMoment(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                            int32_t progress, bool draw);
  // "Sand" paints over a prefix of every row while it blows in, then over a suffix while it
  // leaves; FSandEnd and FSandFrom follow where it lies.
  // BlowSandOut first copies `under` (when given) where no sand lies.
  void BlowSandIn(TBitmap& result, int32_t progress);
  void BlowSandOut(TBitmap& result, int32_t progress, TBitmap* under);
  // Paints every row's sand as FSandRows notes it, over `under` before the sand (when given).
  void PaintSand(TBitmap& result, const TBitmap* under);
  void RenderParticles(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress);

  std::array<uint32_t, 256> FSandColors{};  // colour values, red in the low byte
  std::vector<int32_t> FRowShift;           // per-row offset of the "SideWind" front
  // Where the sand lies in each row: columns 0 .. FSandEnd - 1 and FSandFrom .. width - 1; in
  // between the old picture shows, or the new one once FSandOverNew.
  std::vector<int32_t> FSandEnd, FSandFrom;
  bool FSandOverNew = false;
  // One frame's sand in a row: columns from .. to - 1, their colours drawn from `seed` on.
  struct TSandRow {
    uint32_t seed;
    int32_t from, to;
  };
  std::vector<TSandRow> FSandRows;
  std::unique_ptr<TWindDust> FDust;       // the "SideWind" front and the dust still seen
  TWindParticleTable FParticles;          // one per pixel of the old image, row by row
  TWindParticleScatter FScatter;          // a frame's particles, filed and laid by band
  std::array<int32_t, 1441> FCosTable{};  // cos(i / 4 degrees) in 16.16 fixed point
  std::array<int32_t, 1441> FSinTable{};  // sin(i / 4 degrees) in 16.16 fixed point
};
