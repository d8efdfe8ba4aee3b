// Builds a form's controls from its definition: one table of classes, one table of properties
// per kind of control.
#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/forms/definition_parser.h"
#include "platform/forms/form.h"
#include "platform/kit/resources.h"

namespace forms {

using definition::Object;
using definition::Property;
using definition::Value;

namespace {

// Because this never returns, value-returning converters such as Boolean and Color can end in a
// call to it without a dummy result. The "line N: " start is what LoadFromResource later puts the
// resource name in front of.
[[noreturn]] void Fail(int line, const std::string& message) {
  throw EFormDefinitionError("line " + std::to_string(line) + ": " + message);
}

// Compares without regard to letter case. The sizes are compared first because std::equal reads b
// for as many characters as a has. The casts keep characters above 127 from reaching tolower as
// negative numbers, which is undefined.
bool SameWord(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

struct NamedColor {
  const char* name;
  TColor color;
};

// The standard colours, and the system colours as a default desktop shows them.
constexpr NamedColor kNamedColors[] = {
    {"clBlack", RGB(0, 0, 0)},         {"clMaroon", RGB(128, 0, 0)},
    {"clGreen", RGB(0, 128, 0)},       {"clOlive", RGB(128, 128, 0)},
    {"clNavy", RGB(0, 0, 128)},        {"clPurple", RGB(128, 0, 128)},
    {"clTeal", RGB(0, 128, 128)},      {"clGray", RGB(128, 128, 128)},
    {"clSilver", RGB(192, 192, 192)},  {"clRed", RGB(255, 0, 0)},
    {"clLime", RGB(0, 255, 0)},        {"clYellow", RGB(255, 255, 0)},
    {"clBlue", RGB(0, 0, 255)},        {"clFuchsia", RGB(255, 0, 255)},
    {"clAqua", RGB(0, 255, 255)},      {"clWhite", RGB(255, 255, 255)},
    {"clBtnFace", RGB(240, 240, 240)}, {"clWindow", RGB(255, 255, 255)},
    {"clWindowText", RGB(0, 0, 0)},    {"clBtnText", RGB(0, 0, 0)},
    {"clHighlight", RGB(0, 120, 215)}, {"clHighlightText", RGB(255, 255, 255)},
};

// Design-time properties that change only the look of a control; the headless model keeps none.
constexpr const char* kIgnoredProperties[] = {
    "PixelsPerInch",  "TextHeight",  "OldCreateOrder", "Scaled",      "Font.Charset", "Font.Style",
    "Font.Color",     "Font.Name",   "Font.Height",    "ParentFont",  "ParentColor",  "AutoSize",
    "Transparent",    "WordWrap",    "ItemHeight",     "Pen.Width",   "Brush.Style",  "ShowHint",
    "ParentShowHint", "Hint",        "TabStop",        "BorderIcons", "Default",      "Alignment",
    "Layout",         "ThumbLength", "NumGlyphs",      "Spacing",     "Margin",       "Ctl3D",
    "ParentCtl3D",    "DesignSize",  "Glyph.Data",     "Options",     "Cursor",
};

// Callers ask this after their own setters have failed to match, so a listed name that also has a
// setter still takes effect: Font.Name is stored for the form but dropped for a control. The value
// of an ignored property is not checked.
bool IsIgnored(const std::string& name) {
  for (const char* ignored : kIgnoredProperties) {
    if (SameWord(name, ignored)) return true;
  }
  return false;
}

// ---- converting values ----

const char* TypeName(Value::Type type) {
  switch (type) {
    case Value::Type::Integer:
      return "a number";
    case Value::Type::String:
      return "a string";
    case Value::Type::Identifier:
      return "a name";
    case Value::Type::List:
      return "a list";
    case Value::Type::Set:
      return "a set";
  }
  return "a value";
}

// Reports the line held by the value itself, so an error in a list item is reported with the
// item's line and not the list's.
void ExpectType(const Value& v, Value::Type type) {
  if (v.type != type) {
    Fail(v.line, std::string("expected ") + TypeName(type) + ", found " + TypeName(v.type));
  }
}

int32_t Int32(const Value& v) {
  ExpectType(v, Value::Type::Integer);
  // The range is tested before the cast, so 2147483648 is an error instead of turning into a
  // negative number.
  if (v.integer < INT32_MIN || v.integer > INT32_MAX) Fail(v.line, "number out of range");
  return static_cast<int32_t>(v.integer);
}

// Accepts the bare words in any letter case; a quoted 'True' or a number such as 1 fails.
bool Boolean(const Value& v) {
  if (v.type == Value::Type::Identifier && SameWord(v.text, "True")) return true;
  if (v.type == Value::Type::Identifier && SameWord(v.text, "False")) return false;
  Fail(v.line, "expected True or False");
}

// The result refers into the parsed definition, so it must be copied if it is to outlive the load;
// the setters do so by assigning it to a string member.
const std::string& Text(const Value& v) {
  ExpectType(v, Value::Type::String);
  return v.text;
}

TColor Color(const Value& v) {
  // A number is taken as it stands with red in the low byte, so $FF0000 is blue, not red.
  if (v.type == Value::Type::Integer) {
    if (v.integer < 0) Fail(v.line, "a colour cannot be negative");
    return static_cast<TColor>(v.integer);
  }
  if (v.type == Value::Type::Identifier) {
    for (const NamedColor& named : kNamedColors) {
      if (SameWord(v.text, named.name)) return named.color;
    }
    Fail(v.line, "unknown colour " + v.text);
  }
  Fail(v.line, "expected a colour (a number, $BBGGRR or a name such as clBlack)");
}

std::vector<std::string> Strings(const Value& v) {
  ExpectType(v, Value::Type::List);
  std::vector<std::string> items;
  // A single item that is not a string fails the whole load; an empty list gives an empty vector.
  for (const Value& item : v.items) items.push_back(Text(item));
  return items;
}

// One of a fixed set of names, in the spelling of the set.
std::string OneOf(const Value& v, std::initializer_list<const char*> names) {
  ExpectType(v, Value::Type::Identifier);
  for (const char* name : names) {
    // Returning the table's spelling lets later code compare exactly: bkok in a definition comes
    // back as bkOK, which the Kind setter tests with ==.
    if (SameWord(v.text, name)) return name;
  }
  std::string all;
  for (const char* name : names) all += std::string(all.empty() ? "" : ", ") + name;
  Fail(v.line, v.text + " is not one of " + all);
}

}  // namespace

// ---- building ----

class TFormLoader {
 public:
  explicit TFormLoader(TForm& form) : form_(form) {}

  // Works in three passes: the form's own properties, then the controls depth first, then the
  // handlers. Property setters only queue events; the last loop fills the slots.
  void Load(const Object& root) {
    // Tested before anything is changed, so a refused second load leaves the existing controls and
    // properties as they were.
    if (!form_.Controls().empty()) Fail(root.line, "the form " + form_.Name + " is already loaded");
    form_.Name = root.name;
    form_.ClassName = root.class_name;
    for (const Property& property : root.properties) ApplyFormProperty(property);
    for (const Object& child : root.children) BuildControl(child, nullptr);
    // Events are bound last, so that nothing fires while the controls are being set up.
    for (const auto& [slot, handler] : events_) *slot = form_.handlers_.at(handler);
  }

 private:
  using Setter = void (*)(TControl&, const Value&, TFormLoader&);
  // The setter is a plain function pointer, so the lambdas in the tables cannot capture anything;
  // whatever they need from the load arrives through the TFormLoader argument.
  struct PropertySetter {
    const char* name;
    Setter apply;
  };
  using PropertyTable = std::vector<PropertySetter>;
  // Ties a class name to its factory and its property table. The two must belong to the same
  // class, because the setters cast the control without a check.
  struct ControlClass {
    const char* name;
    std::unique_ptr<TControl> (*make)(const std::string& name);
    const PropertyTable* properties;  // besides the common ones of visual controls
    bool visual;                      // the colour dialog is not
  };
  // Values that take effect once all of an object's properties are known, whatever their order.
  struct Deferred {
    // Applied at once, Position = 30 written before Max = 50 would be cut to the default maximum
    // of 10. An absent value stays distinct from an explicit 0.
    std::optional<int32_t> position;
    // Applied at once, an ItemIndex written before Items.Strings would meet an empty list and
    // select nothing.
    std::optional<int32_t> item_index;
  };

  template <class T>
  static T& As(TControl& c) {
    // Unchecked: the cast is right only because Classes pairs each table with the factory of the
    // type its setters expect. A table attached to another class would write through a wrong type.
    return static_cast<T&>(c);
  }

  template <class T>
  static std::unique_ptr<TControl> Make(const std::string& name) {
    // Gives all control types one factory signature, so that their constructors can be stored in
    // the class table.
    return std::make_unique<T>(name);
  }

  void Event(const Value& v, std::function<void()>& slot) {
    ExpectType(v, Value::Type::Identifier);
    // Handler names are matched exactly, unlike property names: rbrain2click does not find a
    // handler bound as RbRain2Click. The handlers must therefore be bound, in that spelling,
    // before loading.
    if (!form_.handlers_.count(v.text)) {
      Fail(v.line, "unknown handler " + v.text + " (not bound by " + form_.ClassName + ")");
    }
    // The slot's address stays valid until Load uses it: it lies in the form or in a control on
    // the heap, which does not move when the form's list of controls grows. If a property is
    // repeated, the later entry overwrites the earlier one.
    events_.emplace_back(&slot, v.text);
  }

  static const PropertyTable& CommonProperties() {
    // Built on first use and shared by all loads, which works because the setters keep no state of
    // their own.
    static const PropertyTable table = {
        {"Left", [](TControl& c, const Value& v, TFormLoader&) { c.Left = Int32(v); }},
        {"Top", [](TControl& c, const Value& v, TFormLoader&) { c.Top = Int32(v); }},
        {"Width", [](TControl& c, const Value& v, TFormLoader&) { c.Width = Int32(v); }},
        {"Height", [](TControl& c, const Value& v, TFormLoader&) { c.Height = Int32(v); }},
        {"TabOrder", [](TControl& c, const Value& v, TFormLoader&) { c.TabOrder = Int32(v); }},
        {"Caption", [](TControl& c, const Value& v, TFormLoader&) { c.Caption = Text(v); }},
        {"Enabled", [](TControl& c, const Value& v, TFormLoader&) { c.Enabled = Boolean(v); }},
        {"Visible", [](TControl& c, const Value& v, TFormLoader&) { c.Visible = Boolean(v); }},
        {"OnClick", [](TControl& c, const Value& v, TFormLoader& l) { l.Event(v, c.OnClick); }},
        {"OnMouseDown",
         [](TControl& c, const Value& v, TFormLoader& l) { l.Event(v, c.OnMouseDown); }},
    };
    return table;
  }

  static const std::vector<ControlClass>& Classes() {
    // An empty table instead of a null pointer lets BuildControl search the class table without a
    // special case for labels.
    static const PropertyTable none;
    // SetChecked acts on the whole group, so if two buttons with the same parent both say Checked
    // = True, the later one in the definition ends up checked.
    static const PropertyTable radio = {
        {"Checked", [](TControl& c, const Value& v,
                       TFormLoader&) { As<TRadioButton>(c).SetChecked(Boolean(v)); }},
    };
    static const PropertyTable check = {
        {"Checked",
         [](TControl& c, const Value& v, TFormLoader&) { As<TCheckBox>(c).Checked = Boolean(v); }},
    };
    static const PropertyTable panel = {
        {"BevelOuter",
         [](TControl& c, const Value& v, TFormLoader&) {
           As<TPanel>(c).BevelOuter = OneOf(v, {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
         }},
        {"Color",
         [](TControl& c, const Value& v, TFormLoader&) { As<TPanel>(c).Color = Color(v); }},
    };
    static const PropertyTable shape = {
        {"Brush.Color",
         [](TControl& c, const Value& v, TFormLoader&) { As<TShape>(c).BrushColor = Color(v); }},
        {"Pen.Color",
         [](TControl& c, const Value& v, TFormLoader&) { As<TShape>(c).PenColor = Color(v); }},
        {"Shape",
         [](TControl& c, const Value& v, TFormLoader&) {
           As<TShape>(c).Shape = OneOf(v, {"stRectangle", "stSquare", "stRoundRect",
                                           "stRoundSquare", "stEllipse", "stCircle"});
         }},
    };
    static const PropertyTable edit = {
        {"Text", [](TControl& c, const Value& v, TFormLoader&) { As<TEdit>(c).Text = Text(v); }},
        {"OnChange", [](TControl& c, const Value& v, TFormLoader& l) { l.Event(v, c.OnChange); }},
    };
    // ItemIndex goes to the loader's deferred values, not to the control. Text must be a string
    // but is then dropped, because the selection is what the model keeps.
    static const PropertyTable combo = {
        {"Style",
         [](TControl& c, const Value& v, TFormLoader&) {
           As<TComboBox>(c).Style = OneOf(v, {"csDropDown", "csDropDownList", "csSimple"});
         }},
        {"Items.Strings",
         [](TControl& c, const Value& v, TFormLoader&) { As<TComboBox>(c).Items = Strings(v); }},
        {"ItemIndex",
         [](TControl&, const Value& v, TFormLoader& l) { l.deferred_.item_index = Int32(v); }},
        {"Text", [](TControl&, const Value& v, TFormLoader&) { Text(v); }},  // shown item
        {"OnChange", [](TControl& c, const Value& v, TFormLoader& l) { l.Event(v, c.OnChange); }},
    };
    // Min and Max are stored as they are read, while Position waits in the loader until both are
    // final.
    static const PropertyTable track = {
        {"Min", [](TControl& c, const Value& v, TFormLoader&) { As<TTrackBar>(c).Min = Int32(v); }},
        {"Max", [](TControl& c, const Value& v, TFormLoader&) { As<TTrackBar>(c).Max = Int32(v); }},
        {"Position",
         [](TControl&, const Value& v, TFormLoader& l) { l.deferred_.position = Int32(v); }},
        {"Frequency",
         [](TControl& c, const Value& v, TFormLoader&) { As<TTrackBar>(c).Frequency = Int32(v); }},
        {"TickMarks",
         [](TControl& c, const Value& v, TFormLoader&) {
           As<TTrackBar>(c).TickMarks = OneOf(v, {"tmBottomRight", "tmTopLeft", "tmBoth"});
         }},
        {"Orientation",
         [](TControl& c, const Value& v, TFormLoader&) {
           As<TTrackBar>(c).Orientation = OneOf(v, {"trHorizontal", "trVertical"});
         }},
        {"OnChange", [](TControl& c, const Value& v, TFormLoader& l) { l.Event(v, c.OnChange); }},
    };
    static const PropertyTable button = {
        {"Kind",
         [](TControl& c, const Value& v, TFormLoader&) {
           const std::string kind = OneOf(v, {"bkCustom", "bkOK", "bkCancel"});
           // Exact comparison is enough because OneOf has already normalised the spelling and
           // refused other names.
           As<TBitBtn>(c).ButtonKind = kind == "bkOK"       ? TBitBtnKind::bkOK
                                       : kind == "bkCancel" ? TBitBtnKind::bkCancel
                                                            : TBitBtnKind::bkCustom;
         }},
    };
    // A colour dialog is no control on the form: only its place in the designer and its colour.
    static const PropertyTable dialog = {
        {"Left", [](TControl& c, const Value& v, TFormLoader&) { c.Left = Int32(v); }},
        {"Top", [](TControl& c, const Value& v, TFormLoader&) { c.Top = Int32(v); }},
        {"Color",
         [](TControl& c, const Value& v, TFormLoader&) { As<TColorDialog>(c).Color = Color(v); }},
    };
    // The last column decides whether the common properties are open to the class. With false,
    // Width or OnClick on a TColorDialog is an unknown property and fails the load.
    static const std::vector<ControlClass> classes = {
        {"TLabel", Make<TLabel>, &none, true},
        {"TRadioButton", Make<TRadioButton>, &radio, true},
        {"TPanel", Make<TPanel>, &panel, true},
        {"TShape", Make<TShape>, &shape, true},
        {"TEdit", Make<TEdit>, &edit, true},
        {"TComboBox", Make<TComboBox>, &combo, true},
        {"TCheckBox", Make<TCheckBox>, &check, true},
        {"TTrackBar", Make<TTrackBar>, &track, true},
        {"TBitBtn", Make<TBitBtn>, &button, true},
        {"TColorDialog", Make<TColorDialog>, &dialog, false},
    };
    return classes;
  }

  static const PropertySetter* FindSetter(const PropertyTable& table, const std::string& name) {
    for (const PropertySetter& setter : table) {
      if (SameWord(name, setter.name)) return &setter;
    }
    return nullptr;
  }

  static const ControlClass& ClassOf(const Object& object) {
    // The tables are static, so the returned reference stays valid through the recursion in
    // BuildControl.
    for (const ControlClass& cls : Classes()) {
      if (SameWord(object.class_name, cls.name)) return cls;
    }
    Fail(object.line, "unknown control class " + object.class_name + " of " + object.name);
  }

  // Creates one control, hands it to the form, applies its properties in the order written and
  // then recurses into its children. A null parent means the control lies directly on the form.
  void BuildControl(const Object& object, TPanel* parent) {
    const ControlClass& cls = ClassOf(object);
    // The search covers the whole form, so two controls in different panels cannot share a name
    // either. It comes before the control is created, leaving the first one registered.
    if (form_.FindControl(object.name)) {
      Fail(object.line, "a second control named " + object.name);
    }
    std::unique_ptr<TControl> owned = cls.make(object.name);
    // Taken before ownership moves to the form; the object itself stays where it is, so the
    // reference remains good for the setters below.
    TControl& control = *owned;
    // Must precede the Checked setter, since the parent decides which radio buttons form a group.
    control.Parent = parent;
    form_.RegisterControl(std::move(owned));  // first, so that a checked radio button has a group

    // One loader builds all controls, so without this reset a track bar that gives no Position
    // would take over the one read for an earlier track bar.
    deferred_ = {};
    for (const Property& property : object.properties) {
      // The class's own table is searched first, so an entry there would take precedence over a
      // common property of the same name.
      const PropertySetter* setter = FindSetter(*cls.properties, property.name);
      if (!setter && cls.visual) setter = FindSetter(CommonProperties(), property.name);
      if (setter) {
        setter->apply(control, property.value, *this);
      } else if (!IsIgnored(property.name)) {
        Fail(property.line, "unknown property " + property.name + " of " + object.class_name);
      }
    }
    // Has to run before the children are built, because each recursive call resets and refills the
    // same deferred values.
    ApplyDeferred(control);

    // This test is what makes the panel cast below valid: the loop body runs only when there are
    // children, and by then the control is known to be a panel.
    if (!object.children.empty() && control.Kind != TControlKind::Panel) {
      Fail(object.children.front().line,
           "only a panel holds controls, not " + object.class_name + " " + object.name);
    }
    for (const Object& child : object.children) BuildControl(child, &As<TPanel>(control));
  }

  void ApplyDeferred(TControl& control) {
    if (control.Kind == TControlKind::TrackBar) {
      // Also brings the design's default position into the range (a range of 2..50 starts at 2).
      auto& track = As<TTrackBar>(control);
      // With a range of 2..50, Position = 60 becomes 50. A change made here reaches no OnChange
      // handler, since Load binds those after all controls are built.
      track.SetPosition(deferred_.position.value_or(track.Position()));
    } else if (control.Kind == TControlKind::ComboBox && deferred_.item_index) {
      // An index beyond the items, such as 5 with four items, leaves nothing selected; without an
      // ItemIndex the control keeps its initial -1.
      As<TComboBox>(control).SetItemIndex(*deferred_.item_index);
    }
  }

  // The form is not a TControl, so it cannot use the setter tables. Its names are tested before
  // the ignored list, which is how Font.Name, Font.Height and Font.Color take effect here.
  void ApplyFormProperty(const Property& property) {
    const Value& v = property.value;
    const std::string& name = property.name;
    auto is = [&](const char* word) { return SameWord(name, word); };
    if (is("Caption")) {
      form_.Caption = Text(v);
    } else if (is("Left")) {
      form_.Left = Int32(v);
    } else if (is("Top")) {
      form_.Top = Int32(v);
    } else if (is("Width")) {
      form_.Width = Int32(v);
    } else if (is("Height")) {
      form_.Height = Int32(v);
    } else if (is("ClientWidth")) {
      form_.ClientWidth = Int32(v);
    } else if (is("ClientHeight")) {
      form_.ClientHeight = Int32(v);
    } else if (is("BorderStyle")) {
      form_.BorderStyle = OneOf(
          v, {"bsSingle", "bsSizeable", "bsDialog", "bsNone", "bsToolWindow", "bsSizeToolWin"});
    } else if (is("Position")) {
      form_.Position = OneOf(
          v, {"poDesigned", "poScreenCenter", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
              "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
    } else if (is("Color")) {
      form_.Color = Color(v);
    } else if (is("Font.Name")) {
      form_.FontName = Text(v);
    } else if (is("Font.Height")) {
      form_.FontHeight = Int32(v);
    } else if (is("Font.Color")) {
      form_.FontColor = Color(v);
    } else if (is("OnActivate")) {
      // Queued like the controls' events, so OnActivate is still unset while the controls are
      // being built.
      Event(v, form_.OnActivate);
    } else if (!is("Visible") && !IsIgnored(name)) {
      // Visible is accepted on the form but has no effect, unlike on a control, where it sets the
      // field.
      Fail(property.line, "unknown property " + name + " of the form");
    }
  }

  TForm& form_;
  Deferred deferred_;
  // Slot and handler name, in the order read. The pointers refer to members of the form and its
  // controls, which must stay alive until Load has run its last loop.
  std::vector<std::pair<std::function<void()>*, std::string>> events_;
};

void TForm::LoadDefinition(const std::string& text) {
  // The parsed definition and the loader are temporaries that last until this statement ends,
  // which covers the references into the definition used during Load.
  TFormLoader(*this).Load(definition::Parse(text));
}

void TForm::LoadFromResource(const std::string& resource_name) {
  // Kept outside the try block, so a missing resource reaches the caller as EResNotFound without
  // being rewritten.
  const std::string text = LoadTextResource(resource_name);
  try {
    LoadDefinition(text);
  } catch (const EFormDefinitionError& e) {
    throw EFormDefinitionError("Form resource " + resource_name + ", " + e.what());
  }
}

}  // namespace forms
