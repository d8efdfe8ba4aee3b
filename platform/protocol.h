/* protocol.h: ready */
/*
 * The Mervo plug-in protocol, version 3: the C ABI between a host program and a transition
 * plug-in library (mervo.x32).
 *
 * This header is all a host needs of the plug-in side. It is plain C (C99 or later, and C++), uses
 * fixed-width integer types wherever a size matters and makes no assumption about the size of a
 * pointer, so the same header serves a 64-bit Linux shared object and a 32-bit Windows DLL.
 *
 * Shape of the protocol
 * ---------------------
 * Objects are plain structs whose first member points to an interface table (a struct of
 * function pointers); every function takes the object itself as its first argument:
 *
 *     asset->vtbl->write_settings(asset, stream);
 *
 * The plug-in's objects (assets, transitions, the registration object, forms) use the plug-in's
 * tables; the host's objects (streams, the movie and its members, the registry that receives
 * the registration entries, the form host) use tables the host fills in. A host object is any
 * struct that begins with the table pointer, so a host may append its own data:
 *
 *     struct MyStream { MervoStream base; std::vector<uint8_t> bytes; };
 *
 * Results and errors
 * ------------------
 * Functions that can fail answer a MervoResult: 0 or a positive value for success, a negative
 * value for an error. No exception, longjmp or other unwinding ever crosses the boundary. When
 * a call on a plug-in object fails, that object's `error_text` tells why (the message of the
 * error raised inside, e.g. "Could not read from stream"); the text stays valid until the next
 * call on the same object. Failures of the entry points themselves are described by their
 * result code alone (see mervo_result_text).
 *
 * Strings are 8-bit text terminated by a NUL. A string handed to a callee is borrowed for the
 * duration of the call; a string handed back stays valid as each function says.
 *
 * Threads: every call comes from one thread, one call at a time; the one exception is
 * frame_at (version 3), which may be called for different transitions from several threads at
 * once (the plug-in takes them one at a time).
 *
 * A session
 * ---------
 *   1. Load the library and resolve the entry points (below). On Windows they are also
 *      exported by ordinal: DllGetClassForm 1, DllCanUnloadNow 2, DllGetClassObject 3,
 *      DllGetInterface 4, DllGetClassInfo 5, DllResetGenerator 6, DllSetThreadCount 7.
 *   2. DllGetInterface(&services, &library): hand over the host's services (the clock) before
 *      anything else. The plug-in seeds its random generator from that clock in this first
 *      call; a host that calls anything else first gets a seed from the system clock.
 *   3. DllGetClassInfo(0, 1, 2, ...) lists the class table in registration order.
 *   4. DllGetClassObject(library.library_id, NULL, &registrar) and registrar->vtbl->publish
 *      deliver every asset class's registry entries; DllGetClassForm describes each asset
 *      class's settings.
 *   5. DllGetClassObject(asset class, {member}, &asset) creates an asset; init, read_settings,
 *      write_settings, settings_size, edit_settings, draw_thumbnail and the field accessors
 *      work on it.
 *   6. asset->vtbl->get_transition_class, then DllGetClassObject(that class, {asset, movie},
 *      &transition) creates a transition for one run: begin, step until finished, end,
 *      release. Create a new transition object for every run.
 *   7. Release every object; DllCanUnloadNow answers MERVO_S_OK once none is alive.
 *
 * Added in version 2: DllResetGenerator (ordinal 6), which a host resolves by name and may go
 * without; a library of version 1 does not export it. MervoLibraryInfo.version, filled for a
 * host whose services say version 2 or later.
 *
 * Added in version 3: MervoTransitionVtbl.frame_at, runs between moving pictures. A host uses it
 * only with a library whose MervoLibraryInfo.protocol_version is 3 or more (an older library's
 * table ends before it). DllSetThreadCount (ordinal 7), resolved by name like
 * DllResetGenerator.
 */
#ifndef MERVO_PLATFORM_PROTOCOL_H
#define MERVO_PLATFORM_PROTOCOL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Version, calling convention, export ------------------------------------------------- */

/* Bumped when something is added. Additions only ever append: new functions go at the end of a
 * table, new fields at the end of a struct; nothing is renamed, reordered or removed. */
#define MERVO_PROTOCOL_VERSION 3u

#if defined(_WIN32)
#define MERVO_CALL __cdecl
#else
#define MERVO_CALL
#endif

#if defined(MERVO_BUILDING_PLUGIN)
#if defined(_WIN32)
#define MERVO_EXPORT __declspec(dllexport)
#else
#define MERVO_EXPORT __attribute__((visibility("default")))
#endif
#else
#define MERVO_EXPORT
#endif

/* ---- Result codes ------------------------------------------------------------------------- */

typedef int32_t MervoResult;

#define MERVO_S_OK 0               /* success */
#define MERVO_S_FALSE 1            /* success, answer "no" (see each function) */
#define MERVO_E_FAIL (-1)          /* an error raised inside the plug-in; see error_text */
#define MERVO_E_INVALID_ARG (-2)   /* a null pointer, a wrong kind of object, a bad value */
#define MERVO_E_NOT_FOUND (-3)     /* no such class, index, field or control */
#define MERVO_E_OUT_OF_MEMORY (-4) /* an allocation failed */
#define MERVO_E_STREAM (-5)        /* a settings stream could not be read or written */
#define MERVO_E_REFUSED (-6)       /* form input a person could not give (disabled, hidden) */
#define MERVO_E_VERSION (-7)       /* the host's protocol version is not supported */

#define MERVO_SUCCEEDED(r) ((r) >= 0)
#define MERVO_FAILED(r) ((r) < 0)

/* A fixed text for each result code, for messages where no error_text is at hand. */
static inline const char* mervo_result_text(MervoResult result) {
  switch (result) {
    case MERVO_S_OK:
      return "OK";
    case MERVO_S_FALSE:
      return "OK (no)";
    case MERVO_E_FAIL:
      return "The plug-in reported an error";
    case MERVO_E_INVALID_ARG:
      return "Invalid argument";
    case MERVO_E_NOT_FOUND:
      return "Not found";
    case MERVO_E_OUT_OF_MEMORY:
      return "Out of memory";
    case MERVO_E_STREAM:
      return "Settings stream error";
    case MERVO_E_REFUSED:
      return "Input refused";
    case MERVO_E_VERSION:
      return "Unsupported protocol version";
    default:
      return "Unknown result";
  }
}

/* ---- Plain data --------------------------------------------------------------------------- */

/* 16-byte class identifier in the standard layout; {5E396A67-D318-4D8E-A50D-834CA5CA7AE0} is
 * data1 0x5E396A67, data2 0xD318, data3 0x4D8E, data4 A5 0D 83 4C A5 CA 7A E0. */
typedef struct MervoGUID {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
} MervoGUID;

/* A rectangle; right and bottom are exclusive. */
typedef struct MervoRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} MervoRect;

/* 32-bit pixels owned by the caller: rows top-down, `stride` bytes apart; each pixel is the
 * bytes blue, green, red, fourth byte (read as a little-endian uint32_t, red lies in bits 16 to
 * 23). Pictures on a stage carry 0 in the fourth byte. */
typedef struct MervoSurface {
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t stride;
} MervoSurface;

/* Colours in fields, forms and the colour chooser are colour values: red in bits 0 to 7, green
 * in 8 to 15, blue in 16 to 23, top byte 0 (the reverse of the pixel order above). */
typedef uint32_t MervoColor;

/* ---- Host services ------------------------------------------------------------------------ */

/* Milliseconds since midnight (UTC), 0 .. 86399999. */
typedef uint32_t(MERVO_CALL* MervoClockFn)(void* context);

/* What the host hands over in DllGetInterface. */
typedef struct MervoHostServices {
  uint32_t struct_size;      /* sizeof(MervoHostServices) */
  uint32_t protocol_version; /* MERVO_PROTOCOL_VERSION the host was built with */
  /* The time-of-day clock every seeding of the random generator reads (at start-up and in the
   * constructors that reseed). NULL keeps the system clock. A clock that always answers N makes
   * runs repeat exactly. */
  MervoClockFn clock;
  void* clock_context;
} MervoHostServices;

/* A settings stream over the host's stored bytes (or one that only counts what it is given).
 * read copies up to `size` bytes and answers how many it copied; write takes up to `size`
 * bytes and answers how many it took. Fewer than asked is a failure: the plug-in then reports
 * MERVO_E_STREAM with "Could not read from stream" or "Could not write to stream". */
typedef struct MervoStream MervoStream;
typedef struct MervoStreamVtbl {
  uint32_t(MERVO_CALL* read)(MervoStream* self, void* data, uint32_t size);
  uint32_t(MERVO_CALL* write)(MervoStream* self, const void* data, uint32_t size);
} MervoStreamVtbl;
struct MervoStream {
  const MervoStreamVtbl* vtbl;
};

/* A cast member of the host's movie. Members are borrowed from their movie and live as long as
 * it does. */
typedef struct MervoMember MervoMember;
typedef struct MervoMemberVtbl {
  /* The member's Name; valid until its name changes. Never NULL ("" for none). */
  const char*(MERVO_CALL* get_name)(MervoMember* self);
  MervoResult(MERVO_CALL* set_name)(MervoMember* self, const char* name);
  /* A bitmap member's picture (its media "Image" as "winDIB") as a packed DIB: a
   * BITMAPCOREHEADER, BITMAPINFOHEADER, V4 or V5 header, the colour table where the format has
   * one, the pixel rows. MERVO_S_OK with the bytes, which stay valid until release_picture;
   * MERVO_S_FALSE when the member has no picture (not a bitmap). A picture with alpha is a
   * 32-bit DIB whose fourth byte is the alpha; without alpha, the fourth byte is 0. */
  MervoResult(MERVO_CALL* get_picture)(MervoMember* self, const uint8_t** dib, uint32_t* size);
  /* Ends the use of the bytes get_picture handed out. */
  void(MERVO_CALL* release_picture)(MervoMember* self, const uint8_t* dib);
} MervoMemberVtbl;
struct MervoMember {
  const MervoMemberVtbl* vtbl;
};

/* The movie that is playing: its cast libraries (numbered from 1, the first being the default
 * library) and their members. */
typedef struct MervoMovie MervoMovie;
typedef struct MervoMovieVtbl {
  /* 1 when there is a cast library of that number, else 0. */
  int32_t(MERVO_CALL* has_cast_lib)(MervoMovie* self, int32_t number);
  /* 1 and its number in *number when a cast library bears that name, else 0. */
  int32_t(MERVO_CALL* cast_lib_by_name)(MervoMovie* self, const char* name, int32_t* number);
  /* The member bearing that name (the host's own lookup, in any cast library), or NULL. */
  MervoMember*(MERVO_CALL* member_by_name)(MervoMovie* self, const char* name);
  /* Member `member` of cast library `cast_lib`, or NULL. */
  MervoMember*(MERVO_CALL* member_by_number)(MervoMovie* self, int32_t cast_lib, int32_t member);
} MervoMovieVtbl;
struct MervoMovie {
  const MervoMovieVtbl* vtbl;
};

/* Receives the registration entries (DllGetClassObject on the library identifier, then
 * publish). Each call names the asset class the entry belongs to. Keys and their values:
 *
 *   "symbolString"                string   the symbol, e.g. "MervoWater"
 *   "displayNameString"           string   the name shown in the host's lists
 *   "displayCategoryString"       string   "MervoTransitions"
 *   "actorType"                   integer  2 (a transition)
 *   "assetCaps"                   integer  the asset's capability bits (50 for the effects)
 *   "transitionCaps"              integer  1, 4 and 2 for the transition's capabilities A, B, C
 *   "transitionDefaultChunkSize"  integer
 *   "transitionDefaultArea"       integer  0 or 1
 *   "transitionDefaultDuration"   integer  milliseconds (2000 for the effects)
 *   "colorIcon"                   bytes    a BMP file, the icon of the host's lists
 *   "safeForShockwave"            boolean  1
 *
 * Answering an error stops the publishing; publish then answers that error. */
typedef struct MervoRegistry MervoRegistry;
typedef struct MervoRegistryVtbl {
  MervoResult(MERVO_CALL* set_string)(MervoRegistry* self, const MervoGUID* class_id,
                                      const char* key, const char* value);
  MervoResult(MERVO_CALL* set_integer)(MervoRegistry* self, const MervoGUID* class_id,
                                       const char* key, int32_t value);
  MervoResult(MERVO_CALL* set_boolean)(MervoRegistry* self, const MervoGUID* class_id,
                                       const char* key, int32_t value);
  MervoResult(MERVO_CALL* set_bytes)(MervoRegistry* self, const MervoGUID* class_id,
                                     const char* key, const uint8_t* data, uint32_t size);
} MervoRegistryVtbl;
struct MervoRegistry {
  const MervoRegistryVtbl* vtbl;
};

/* ---- Forms -------------------------------------------------------------------------------- */

/* An options dialog, owned by the plug-in and shown by the host's form host. The host reads
 * the form and its controls, sends the user's events, and reads again after each event (any
 * event may change any control). A MervoForm is valid only during the form-host call it is
 * passed to; strings read from it stay valid until the next event sent to it. */
typedef struct MervoForm MervoForm;

/* Control kinds. */
#define MERVO_CONTROL_LABEL 0
#define MERVO_CONTROL_RADIO_BUTTON 1
#define MERVO_CONTROL_PANEL 2
#define MERVO_CONTROL_SHAPE 3
#define MERVO_CONTROL_EDIT 4
#define MERVO_CONTROL_COMBO_BOX 5 /* a drop-down list */
#define MERVO_CONTROL_CHECK_BOX 6
#define MERVO_CONTROL_TRACK_BAR 7
#define MERVO_CONTROL_BUTTON 8       /* a bitmap button; see button_kind */
#define MERVO_CONTROL_COLOR_DIALOG 9 /* not shown; the form opens it through choose_color */

#define MERVO_BUTTON_CUSTOM 0
#define MERVO_BUTTON_OK 1
#define MERVO_BUTTON_CANCEL 2

#define MERVO_MODAL_NONE 0
#define MERVO_MODAL_OK 1
#define MERVO_MODAL_CANCEL 2

typedef struct MervoFormInfo {
  const char* name;       /* "FWaterOption" */
  const char* class_name; /* "TFWaterOption" */
  const char* caption;
  int32_t client_width;
  int32_t client_height;
  const char* border_style; /* "bsSingle", "bsSizeable", "bsDialog" */
  const char* position;     /* "poScreenCenter", "poDesigned", ... */
  const char* font_name;
  int32_t font_height;  /* negative: character height in pixels */
  int32_t modal_result; /* MERVO_MODAL_*; the host's modal loop ends when it is not NONE */
} MervoFormInfo;

/* One control. Fields that do not apply to its kind are 0, "" or -1 as noted. */
typedef struct MervoControlInfo {
  const char* name;                 /* "RbCircles" */
  int32_t kind;                     /* MERVO_CONTROL_* */
  int32_t parent;                   /* index of the enclosing panel; -1 for the form itself */
  int32_t left, top, width, height; /* relative to the parent */
  int32_t tab_order;                /* -1 when it takes no focus */
  const char* caption;
  int32_t enabled; /* the control's own state; input also needs every parent enabled ... */
  int32_t visible; /* ... and visible: see can_receive_input */
  int32_t can_receive_input;
  int32_t checked;      /* radio buttons and check boxes */
  const char* text;     /* edit boxes */
  int32_t item_index;   /* drop-down lists: the selection, -1 for none */
  uint32_t item_count;  /* drop-down lists: see get_item */
  int32_t position;     /* track bars: position within min .. max */
  int32_t min, max;     /* track bars */
  int32_t button_kind;  /* buttons: MERVO_BUTTON_* */
  MervoColor color;     /* shapes: the fill; colour dialogs: the current colour */
  MervoColor pen_color; /* shapes: the outline */
} MervoControlInfo;

typedef struct MervoFormVtbl {
  MervoResult(MERVO_CALL* get_info)(MervoForm* self, MervoFormInfo* info);
  uint32_t(MERVO_CALL* control_count)(MervoForm* self);
  /* Controls in definition order, parents before their children. */
  MervoResult(MERVO_CALL* get_control)(MervoForm* self, uint32_t index, MervoControlInfo* info);
  /* The caption of item `item` of drop-down list number `control`. */
  MervoResult(MERVO_CALL* get_item)(MervoForm* self, uint32_t control, uint32_t item,
                                    const char** text);
  /* Events, by control name. Each answers MERVO_E_REFUSED when a person could not give that
   * input (the control or a parent is disabled or hidden, or it is of another kind),
   * MERVO_E_NOT_FOUND for an unknown control, MERVO_E_FAIL when a handler raised an error;
   * error_text then tells why. */
  MervoResult(MERVO_CALL* activate)(MervoForm* self);
  MervoResult(MERVO_CALL* click)(MervoForm* self, const char* control);
  MervoResult(MERVO_CALL* type_text)(MervoForm* self, const char* control, const char* text);
  MervoResult(MERVO_CALL* select_item)(MervoForm* self, const char* control, int32_t index);
  MervoResult(MERVO_CALL* move_track_bar)(MervoForm* self, const char* control, int32_t position);
  MervoResult(MERVO_CALL* press_ok)(MervoForm* self);
  MervoResult(MERVO_CALL* press_cancel)(MervoForm* self);
  MervoResult(MERVO_CALL* close)(MervoForm* self);
  /* One scripted action, as a person would perform it: "Control=value" (a radio button or
   * check box is clicked for true/1, a check box already in that state is left alone; an edit
   * box gets the text typed; a drop-down list selects the item by caption, any case, or by
   * index; a track bar moves to the position; a shape is clicked; a colour dialog answers the
   * value #RRGGBB the next time the form opens it), or "ok", "cancel", "close". */
  MervoResult(MERVO_CALL* apply_action)(MervoForm* self, const char* action);
  const char*(MERVO_CALL* error_text)(MervoForm* self);
} MervoFormVtbl;
struct MervoForm {
  const MervoFormVtbl* vtbl;
};

/* The host's side of a dialog. */
typedef struct MervoFormHost MervoFormHost;
typedef struct MervoFormHostVtbl {
  /* Shows the form modally: calls form->vtbl->activate once it is shown, delivers the user's
   * events until the form's modal_result is not MERVO_MODAL_NONE, and answers that result. */
  int32_t(MERVO_CALL* run_modal)(MervoFormHost* self, MervoForm* form);
  /* A message box with one line of text and an OK button; returns once it is closed. The
   * plug-in activates the form again afterwards. */
  void(MERVO_CALL* show_message)(MervoFormHost* self, MervoForm* form, const char* text);
  /* The colour chooser, starting at *color: 1 with the chosen colour in *color when the user
   * confirms one, else 0. */
  int32_t(MERVO_CALL* choose_color)(MervoFormHost* self, MervoForm* form, MervoColor* color);
} MervoFormHostVtbl;
struct MervoFormHost {
  const MervoFormHostVtbl* vtbl;
};

/* ---- Plug-in objects ---------------------------------------------------------------------- */

/* Asset settings fields, as DllGetClassForm describes them. */
#define MERVO_FIELD_INTEGER 0
#define MERVO_FIELD_STRING 1
#define MERVO_FIELD_BOOLEAN 2 /* read and written as an integer 0 or 1 */
#define MERVO_FIELD_COLOR 3   /* read and written as an integer colour value */

typedef struct MervoFieldInfo {
  const char* name; /* as in the asset: "Mode", "Direction", "CastMemberName", ... */
  int32_t type;     /* MERVO_FIELD_* */
  int32_t min;      /* integers: the range the dialog offers */
  int32_t max;
  uint32_t caption_count;      /* "Mode" and "Direction": the dialog's captions ... */
  const char* const* captions; /* ... in index order; NULL when caption_count is 0 */
} MervoFieldInfo;

/* An asset: the settings of one use of a transition in a movie. */
typedef struct MervoAsset MervoAsset;
typedef struct MervoAssetVtbl {
  /* Frees the asset. Release its transitions first. */
  void(MERVO_CALL* release)(MervoAsset* self);
  const char*(MERVO_CALL* error_text)(MervoAsset* self);
  /* Sets up a new asset: defaults, and names the holding member after the effect. */
  MervoResult(MERVO_CALL* init)(MervoAsset* self);
  /* The stored settings. A stream that runs out gives MERVO_E_STREAM; the asset keeps the
   * values read so far. */
  MervoResult(MERVO_CALL* read_settings)(MervoAsset* self, MervoStream* stream);
  /* Writes the settings; running it twice writes the same bytes. */
  MervoResult(MERVO_CALL* write_settings)(MervoAsset* self, MervoStream* stream);
  /* The number of bytes write_settings would write. */
  MervoResult(MERVO_CALL* settings_size)(MervoAsset* self, uint32_t* size);
  /* Shows the options dialog through `form_host` and keeps the values on OK. MERVO_S_OK when
   * the dialog ended with OK, MERVO_S_FALSE otherwise; an error inside is swallowed (the asset
   * keeps its values, error_text tells what happened) and gives MERVO_S_FALSE. */
  MervoResult(MERVO_CALL* edit_settings)(MervoAsset* self, MervoFormHost* form_host);
  /* Draws the thumbnail to fill `rect` of `surface`. */
  MervoResult(MERVO_CALL* draw_thumbnail)(MervoAsset* self, const MervoSurface* surface,
                                          const MervoRect* rect);
  /* The class identifier of the transitions this asset runs (for DllGetClassObject). */
  MervoResult(MERVO_CALL* get_transition_class)(MervoAsset* self, MervoGUID* class_id);
  /* Fields by name (see DllGetClassForm). MERVO_E_NOT_FOUND for an unknown name or a field of
   * the other type. The string stays valid until the next call on the asset. */
  MervoResult(MERVO_CALL* get_int_field)(MervoAsset* self, const char* name, int32_t* value);
  MervoResult(MERVO_CALL* set_int_field)(MervoAsset* self, const char* name, int32_t value);
  MervoResult(MERVO_CALL* get_string_field)(MervoAsset* self, const char* name, const char** value);
  MervoResult(MERVO_CALL* set_string_field)(MervoAsset* self, const char* name, const char* value);
} MervoAssetVtbl;
struct MervoAsset {
  const MervoAssetVtbl* vtbl;
};

/* A transition: one run from the picture on the stage to a new picture. Surfaces and the
 * rectangle are in stage coordinates; times are milliseconds. */
typedef struct MervoTransition MervoTransition;
typedef struct MervoTransitionVtbl {
  void(MERVO_CALL* release)(MervoTransition* self);
  const char*(MERVO_CALL* error_text)(MervoTransition* self);
  /* Starts the run. `snapshot` holds the stage inside `rect` and has the rectangle's size; it
   * may be freed once begin returns. On an error the host ends the transition (end) and shows
   * the new picture. */
  MervoResult(MERVO_CALL* begin)(MervoTransition* self, const MervoSurface* snapshot,
                                 const MervoRect* rect);
  /* Draws one frame: `source` holds the picture the transition leads to, `stage` receives the
   * frame, both within `rect`. *finished becomes 1 when the run is over. An error ends the run:
   * the answer is the error, *finished is 1 and error_text tells why. */
  MervoResult(MERVO_CALL* step)(MervoTransition* self, const MervoSurface* source,
                                const MervoSurface* stage, const MervoRect* rect, int32_t elapsed,
                                int32_t duration, int32_t* finished);
  /* Ends the run: copies `rect` of `source` onto the same block of `stage` (so the stage shows
   * exactly the new picture), then frees the run's images. */
  MervoResult(MERVO_CALL* end)(MervoTransition* self, const MervoSurface* source,
                               const MervoSurface* stage, const MervoRect* rect);
  /* Version 3: a run between moving pictures. Writes into `stage` the frame that a fresh run
   * between two still pictures shows after its step count - 1, the stills being `old_picture`
   * (what the stage showed at that moment) and `new_picture` (what the transition leads to at
   * that moment), the run's steps having had the elapsed times elapsed[0 .. count - 1]. So under a
   * transition both pictures may move and no frame of either is lost: the host hands the
   * moment's two pictures at every frame.
   *
   * The run starts from the random generator as it stood when this transition object was
   * created (a host that wants a given seed resets the generator just before creating it), and
   * a frame depends only on the arguments of its call: calls may come in any order, skip steps
   * or repeat, and give the same bytes. Step 0 shows the old picture. Steps end at the first
   * whose elapsed time reaches the duration: *finished is then 1, the frame is that step's, and
   * later entries are not looked at. The stage never shows the new picture of its own accord
   * (end does that in a run of begin and step; here the host shows the new picture after the
   * last step).
   *
   * All three surfaces are in stage coordinates, as `source` and `stage` of step are: the
   * `rect` block of each is read or written. begin, step and end are not used on an object that
   * serves frame_at. An error answers its code with *finished 1 and error_text telling why; the
   * host then shows the new picture. */
  MervoResult(MERVO_CALL* frame_at)(MervoTransition* self, const MervoSurface* old_picture,
                                    const MervoSurface* new_picture, const MervoSurface* stage,
                                    const MervoRect* rect, const int32_t* elapsed, uint32_t count,
                                    int32_t duration, int32_t* finished);
} MervoTransitionVtbl;
struct MervoTransition {
  const MervoTransitionVtbl* vtbl;
};

/* The registration object, created from the library identifier. */
typedef struct MervoRegistrar MervoRegistrar;
typedef struct MervoRegistrarVtbl {
  void(MERVO_CALL* release)(MervoRegistrar* self);
  const char*(MERVO_CALL* error_text)(MervoRegistrar* self);
  /* Delivers the entries of every registered asset class, in class-table order. */
  MervoResult(MERVO_CALL* publish)(MervoRegistrar* self, MervoRegistry* registry);
} MervoRegistrarVtbl;
struct MervoRegistrar {
  const MervoRegistrarVtbl* vtbl;
};

/* ---- Entry points ------------------------------------------------------------------------- */

#define MERVO_CLASS_ASSET 1
#define MERVO_CLASS_TRANSITION 2
#define MERVO_CLASS_REGISTER 3

typedef struct MervoClassInfo {
  MervoGUID class_id;
  int32_t kind;     /* MERVO_CLASS_* */
  uint32_t flags;   /* the class table's flag byte */
  const char* name; /* the class name, "TMervoWater"; valid until the library is unloaded */
} MervoClassInfo;

typedef struct MervoLibraryInfo {
  uint32_t protocol_version; /* MERVO_PROTOCOL_VERSION of the plug-in */
  MervoGUID library_id;      /* the registration class's identifier */
  uint32_t class_count;      /* entries of the class table */
  /* Protocol 2: the library's own version, "1.1.0"; valid until the library is unloaded.
   * Filled only for a host whose services say protocol 2 or later (an older host's struct ends
   * before it). */
  const char* version;
} MervoLibraryInfo;

/* What DllGetClassObject needs besides the class. Unused members may be NULL. */
typedef struct MervoCreateParams {
  MervoMember* member; /* assets: the cast member that holds the asset */
  MervoAsset* asset;   /* transitions: the asset whose settings the run uses (required) */
  MervoMovie* movie;   /* transitions: the movie that plays, for cast-member pictures */
} MervoCreateParams;

/* 1. The settings of asset class `class_id`, one field per index from 0: MERVO_E_NOT_FOUND
 *    past the last field, or for a class that is not an asset class. The strings live until
 *    the library is unloaded. */
typedef MervoResult(MERVO_CALL* MervoDllGetClassFormFn)(const MervoGUID* class_id, uint32_t index,
                                                        MervoFieldInfo* field);
/* 2. MERVO_S_OK when no object of the library is alive, else MERVO_S_FALSE. */
typedef MervoResult(MERVO_CALL* MervoDllCanUnloadNowFn)(void);
/* 3. Creates an object of a registered class: a MervoAsset, a MervoTransition (the asset must
 *    be of a class whose transition class this is) or a MervoRegistrar (the library
 *    identifier), according to the class's kind. `params` may be NULL for assets and the
 *    registrar. */
typedef MervoResult(MERVO_CALL* MervoDllGetClassObjectFn)(const MervoGUID* class_id,
                                                          const MervoCreateParams* params,
                                                          void** object);
/* 4. Connects the host: takes its services (first call, see above; `services` may be NULL)
 *    and describes the library. MERVO_E_VERSION for a host of an unknown protocol version. */
typedef MervoResult(MERVO_CALL* MervoDllGetInterfaceFn)(const MervoHostServices* services,
                                                        MervoLibraryInfo* library);
/* 5. Entry `index` of the class table (registration order, from 0); MERVO_E_NOT_FOUND past
 *    the end. */
typedef MervoResult(MERVO_CALL* MervoDllGetClassInfoFn)(uint32_t index, MervoClassInfo* info);
/* 6. (version 2) Puts the random generator back as if the library had just been loaded while
 *    the clock read `time_of_day` (milliseconds after midnight, taken modulo 86400000): the
 *    seeding of start-up runs again with that value. Nothing else changes: the clock the host
 *    handed over stays, and the constructors that reseed still read it. A host that replays a
 *    run calls this before creating the run's transition, so that the replay draws the same
 *    numbers. */
typedef MervoResult(MERVO_CALL* MervoDllResetGeneratorFn)(uint32_t time_of_day);
/* 7. (version 3) How many threads the pixel work of one step may use, the calling thread
 *    included; 0 means one per processor the process may run on. Frames are byte-identical for
 *    any count. The plug-in starts its threads once and keeps them idle between steps; a count
 *    of 1 ends them, which a host does before it unloads the library. The default is 1. */
typedef MervoResult(MERVO_CALL* MervoDllSetThreadCountFn)(uint32_t count);

/* The entry points themselves, for the plug-in and for tests linked with it; a host that loads
 * the library resolves them by name into the pointer types above. */
MERVO_EXPORT MervoResult MERVO_CALL DllGetClassForm(const MervoGUID* class_id, uint32_t index,
                                                    MervoFieldInfo* field);
MERVO_EXPORT MervoResult MERVO_CALL DllCanUnloadNow(void);
MERVO_EXPORT MervoResult MERVO_CALL DllGetClassObject(const MervoGUID* class_id,
                                                      const MervoCreateParams* params,
                                                      void** object);
MERVO_EXPORT MervoResult MERVO_CALL DllGetInterface(const MervoHostServices* services,
                                                    MervoLibraryInfo* library);
MERVO_EXPORT MervoResult MERVO_CALL DllGetClassInfo(uint32_t index, MervoClassInfo* info);
MERVO_EXPORT MervoResult MERVO_CALL DllResetGenerator(uint32_t time_of_day);
MERVO_EXPORT MervoResult MERVO_CALL DllSetThreadCount(uint32_t count);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* MERVO_PLATFORM_PROTOCOL_H */
