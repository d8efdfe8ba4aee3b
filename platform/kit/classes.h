// The plug-in kit's object model: class references and the class table, the asset and transition
// base classes the host talks to, and the records an asset class fills to describe itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/surface.h"
#include "platform/graphics/types.h"

class TDXStream;
class TDXMovie;
class TDXMember;
class TDXAsset;
struct TDXClass;

// 16-byte class identifier in the standard layout (32-bit, two 16-bit and eight 8-bit fields).
struct TGUID {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
  friend bool operator==(const TGUID&, const TGUID&) = default;
};

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; false when the text is not such a form.
bool ParseGUID(const std::string& text, TGUID& guid);
std::string GUIDToString(const TGUID& guid);

class TDXObject {
 public:
  virtual ~TDXObject() = default;
};

// What an asset class publishes about itself (GetAssetInfo). The kit clears it before the call.
struct TDXAssetInfo {
  std::string Symbol;
  std::string DisplayName;
  std::string Category;
  std::string IconName;
  const TDXClass* ActorClass = nullptr;
  uint8_t Flags = 0;  // bit n set for flag n
};

// What an asset class says about its transitions (GetTransitionInfo). Cleared before the call.
struct TDXTransitionInfo {
  const TDXClass* TransitionClass = nullptr;
  bool CapsA = false;
  bool CapsB = false;
  bool CapsC = false;
  int32_t DefaultDuration = 0;
  int32_t DefaultChunkSize = 0;
  bool DefaultArea = false;
};

// One setting of an asset as the host may read and write it by name.
enum class TDXFieldType { Integer, String, Boolean, Color };
struct TDXFieldInfo {
  std::string Name;  // as in the asset: "Mode", "Direction", "CastMemberName", ...
  TDXFieldType Type = TDXFieldType::Integer;
  int32_t Min = 0;  // the range the dialog offers (integers)
  int32_t Max = 0;
  std::vector<std::string> Captions;  // for Mode and Direction: the dialog's captions by index
};

enum class TDXClassKind { Asset, Transition, Register };

// A class reference: what the class table holds for each registered class.
struct TDXClass {
  const char* Name;  // the class name, e.g. "TMervoWater"
  TDXClassKind Kind;
  // Makes a new object. A transition receives the asset that asks for it; others get nullptr.
  TDXObject* (*Create)(TDXAsset* asset);
  // Class-level operations of asset classes (nullptr for the others).
  void (*GetAssetInfo)(const TDXClass& self, TDXAssetInfo& info);
  void (*GetTransitionInfo)(TDXTransitionInfo& info);
  std::vector<TDXFieldInfo> (*Fields)();
};

struct TDXClassEntry {
  const TDXClass* Class;
  TGUID Identifier;
  uint8_t Flags = 0;
};

// Appends an entry to the class table; for the registration class it also records the
// library's own identifier.
void RegisterPluginClass(const TDXClass& cls, const TGUID& identifier);
const std::vector<TDXClassEntry>& ClassTable();
const TDXClassEntry* FindClass(const TGUID& identifier);
const TDXClassEntry* FindClass(const TDXClass& cls);
const TGUID& LibraryIdentifier();
// The library's version ("1.1.0"), as the library's start-up sets it; "" until then.
void SetLibraryVersion(const char* version);
const char* LibraryVersion();

// The base of every asset. New objects start with every field zero, false or empty.
class TDXAsset : public TDXObject {
 public:
  virtual bool InitAsset() { return true; }
  virtual bool ReadSettings(TDXStream&) { return true; }
  virtual bool WriteSettings(TDXStream&) { return true; }
  virtual bool EditSettings() { return false; }
  // Draws into `dc`, rect in its coordinates (right and bottom exclusive).
  virtual void DrawThumbnail(const TSurface&, const TRect&) {}

  // The settings by name, as described by the class's Fields(). Integers, colours and
  // Booleans travel as integers, strings as text. False for an unknown name or type.
  virtual bool GetIntField(const std::string&, int32_t&) const { return false; }
  virtual bool SetIntField(const std::string&, int32_t) { return false; }
  virtual bool GetStringField(const std::string&, std::string&) const { return false; }
  virtual bool SetStringField(const std::string&, const std::string&) { return false; }

  // The cast member that holds this asset, supplied by the kit (may be nullptr).
  TDXMember* Member() const { return member_; }
  void SetMember(TDXMember* member) { member_ = member; }

  // The class this object was created from, set by the kit.
  const TDXClass* Class() const { return class_; }
  void SetClass(const TDXClass* cls) { class_ = cls; }

 private:
  TDXMember* member_ = nullptr;
  const TDXClass* class_ = nullptr;
};

class TDXTransitionAsset : public TDXAsset {};

// The base of every transition: start, step, end, and the movie that is playing.
class TDXTransition : public TDXObject {
 public:
  explicit TDXTransition(TDXAsset* asset) : Asset(asset) {}

  // `snapshot` holds the stage inside the transition rectangle, width x height pixels; `rect`
  // is that rectangle in stage coordinates (right and bottom exclusive).
  virtual void BeginTransition(const TSurface& snapshot, int32_t width, int32_t height,
                               const TRect& rect) {
    (void)snapshot, (void)width, (void)height, (void)rect;
  }
  // `source` holds the picture the transition leads to, `stage` receives the frame; both in
  // the coordinates of `rect`. True when the transition is finished.
  virtual bool StepTransition(const TSurface& source, const TSurface& stage, const TRect& rect,
                              int32_t elapsed, int32_t duration) {
    (void)source, (void)stage, (void)rect, (void)elapsed, (void)duration;
    return true;
  }
  virtual void EndTransition() {}

  // Runs between moving pictures (the host's frame_at): the kit begins a run with the old
  // picture of its first moment and takes each step with the two pictures of that step's own
  // moment. A transition whose frames stay exact that way answers true and takes such steps in
  // MomentStep, drawing the frame into `stage` only when `draw` (a step whose frame nobody asked
  // for only moves the run on; a step after the first that draws writes the whole rect). For any other the kit replays a fresh object from step 0 with
  // the moment's pictures for every frame, which is exact for every transition.
  virtual bool StepsWithMoments() const { return false; }
  virtual bool MomentStep(const TSurface& old_picture, const TSurface& new_picture,
                          const TSurface& stage, const TRect& rect, int32_t elapsed,
                          int32_t duration, bool draw) {
    (void)old_picture, (void)new_picture, (void)stage, (void)rect, (void)elapsed, (void)duration,
        (void)draw;
    return true;
  }

  // The asset that created the transition; borrowed, it outlives the transition.
  TDXAsset* const Asset;

  // The movie that is playing, supplied by the kit (may be nullptr).
  TDXMovie* Movie() const { return movie_; }
  void SetMovie(TDXMovie* movie) { movie_ = movie; }

 private:
  TDXMovie* movie_ = nullptr;
};

// Writes a class's registry entries (its info records, as the host's keys and values).
class TDXRegister : public TDXObject {
 public:
  static const TDXClass& Class();
};
