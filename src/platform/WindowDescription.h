#pragma once
// Window descriptions: every window is one layout (the window's own settings)
// and an ordered list of control descriptions. Each description's settings are
// typed values named by property; the property blob is their byte form, read
// against the property list of the object's class. Tables are written as typed
// settings and encoded; the blob is never written by hand.
//
// Blob: a run of settings, each a 2-byte big-endian property index followed by
// the value: text = 4-byte big-endian byte count and the bytes, int32 = 4
// bytes big-endian, bool = 1 byte, colour = 3 bytes red, green, blue.

#include "platform/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <variant>

namespace WindowDescription {

// The Index of a control that is no array member.
constexpr qint32 kNotInArray = INT32_MIN;

enum class PropertyType { Text, Int32, Bool, Colour };

struct Colour {
  quint8 Red = 0, Green = 0, Blue = 0;
  friend bool operator==(const Colour&, const Colour&) = default;
};

// 0xRRGGBB as a colour.
constexpr Colour Rgb(quint32 rgb) {
  return Colour{quint8((rgb >> 16) & 0xFF), quint8((rgb >> 8) & 0xFF), quint8(rgb & 0xFF)};
}

// One typed value. The constructors are explicit about their type so that a
// string literal never becomes a bool.
class Value {
public:
  Value() : m_v(QString()) {}
  Value(const char* text) : m_v(QString::fromUtf8(text)) {}
  Value(const QString& text) : m_v(text) {}
  Value(qint32 number) : m_v(number) {}
  Value(bool flag) : m_v(flag) {}
  Value(Colour colour) : m_v(colour) {}

  PropertyType Type() const { return PropertyType(m_v.index()); }
  // The value; a value of another type throws TypeMismatchException.
  QString Text() const;
  qint32 Int() const;
  bool Bool() const;
  Colour ColourValue() const;

  friend bool operator==(const Value&, const Value&) = default;

private:
  std::variant<QString, qint32, bool, Colour> m_v;
};

struct Setting {
  QString Property;
  Value V;
  friend bool operator==(const Setting&, const Setting&) = default;
};
using Settings = QList<Setting>;

// The classes whose property lists the descriptions read. `Window` is the list
// of the layout description.
enum class ControlClass {
  Control,
  RectControl,
  Canvas,
  StaticText,
  PushButton,
  BevelButton,
  CheckBox,
  RadioButton,
  EditField,
  PopupMenu,
  Listbox,
  ScrollBar,
  PagePanel,
  TabPanel,
  GroupBox,
  Rectangle,
  Separator,
  ChasingArrows,
  LittleArrows,
  Timer,
  Window,
};

struct Property {
  quint16 Index;
  const char* Name;
  PropertyType Type;
};

// The class's name as the descriptions write it ("Canvas").
QString ClassName(ControlClass cls);
// The class's full property list: its parent's list, then its own, by index.
const QList<Property>& PropertyList(ControlClass cls);
// The property at that index, or nullptr when the class has none there.
const Property* FindProperty(ControlClass cls, quint16 index);
// The property of that name (exact case); where a class declares a name its
// parent also has (a tab panel's `Enabled` and `Value`), the class's own one.
// nullptr when the class has no such property.
const Property* FindProperty(ControlClass cls, const QString& name);

// A blob that does not parse: the offset is where the bad setting starts.
class BlobError : public RuntimeException {
public:
  BlobError(const QString& message, qsizetype offset);
  qsizetype Offset = 0;
};

// The settings as a blob, in their order. A property the class lacks or a
// value of the wrong type throws RuntimeException naming the property.
QByteArray Encode(ControlClass cls, const Settings& settings);
// The settings of a blob, in its order, named by the class's list. An index
// the class lacks, or a value or text length that runs past the end, throws
// BlobError naming the offset; nothing past the end is ever read.
Settings Decode(ControlClass cls, const QByteArray& blob);

// The value of a property among settings, or nullptr.
const Value* Find(const Settings& settings, const QString& property);
// `base` with each of `changes` put in the place of the same property, or
// appended in the order given when `base` does not set it.
Settings Merge(Settings base, const Settings& changes);

struct PictureAssignment {
  QString Property; // "Backdrop" of a canvas, "Icon" of a bevel button
  QString Picture;  // the named picture resource
};

struct EventBinding {
  QString Event;  // "Action", "MouseDown", ...
  QString Method; // the window method that handles it ("stTemp_MouseDown")
};

struct ControlDescription {
  // The class whose property list reads the blob.
  ControlClass Class = ControlClass::Canvas;
  // The class as the window declares it ("FIcon"); empty for the plain class.
  QString DeclaredClass;
  QString Name;
  qint32 Index = kNotInArray;
  QList<PictureAssignment> Pictures;
  Settings Values;
  QList<EventBinding> Events;

  QByteArray Blob() const { return Encode(Class, Values); }
};

struct Description {
  Settings Layout;                    // read against ControlClass::Window
  QList<ControlDescription> Controls; // in the order of creation

  QByteArray LayoutBlob() const { return Encode(ControlClass::Window, Layout); }
};

} // namespace WindowDescription
