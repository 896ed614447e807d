/*
 * Converts typed window settings to property blobs and back, reading both ways against one table
 * of properties per class. Info holds each class's own properties, MakeFull joins them along the
 * parent chain, and Full keeps the joined lists with lookups by index and by name. Encode goes
 * from name to index and Decode from index to name, both through FindProperty, so a change to the
 * table affects both directions. The tables are built on first use and then stay unchanged, which
 * lets FindProperty and PropertyList hand out pointers and references. Find and Merge work on
 * settings alone and consult no class.
 */
#include "platform/WindowDescription.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>

namespace WindowDescription {

namespace {

using T = PropertyType;

// Supplies the type word in Encode's mismatch message. The switch has no default, so a compiler
// can warn when a PropertyType is added without a word here.
QString TypeName(PropertyType t) {
  switch (t) {
  case T::Text:
    return QStringLiteral("text");
  case T::Int32:
    return QStringLiteral("int32");
  case T::Bool:
    return QStringLiteral("bool");
  case T::Colour:
    return QStringLiteral("colour");
  }
  return QString();
}

// Each class's own properties; the full list is the parent's followed by
// these. Canvas `Backdrop` and bevel-button `Icon` are pictures set by code,
// so they have no blob type and are not listed.
struct ClassInfo {
  const char* Name;
  // Read only when HasParent is true; a class without a parent still carries a filler value here.
  ControlClass Parent;
  bool HasParent;
  QList<Property> Own;
};

// The reference stays valid because the hash is static and const. MakeFull relies on this when it
// collects pointers to several rows.
const ClassInfo& Info(ControlClass cls) {
  static const QHash<int, ClassInfo> table = [] {
    QHash<int, ClassInfo> t;
    auto add = [&t](ControlClass c, const char* name, bool hasParent, ControlClass parent,
                    QList<Property> own) {
      t.insert(int(c), ClassInfo{name, parent, hasParent, std::move(own)});
    };
    // A filler for rows without a parent. It equals Control, so HasParent, not this value, must
    // decide whether the chain goes on.
    const auto none = ControlClass::Control;
    const auto rect = ControlClass::RectControl;
    add(ControlClass::Control, "Control", false, none,
        {{0, "Name", T::Text}, {1, "Index", T::Int32}, {2, "TabPanelIndex", T::Int32}});
    add(rect, "RectControl", true, ControlClass::Control,
        {{14, "HelpTag", T::Text},
         {15, "BalloonHelp", T::Text},
         {16, "DisabledBalloonHelp", T::Text},
         {18, "Visible", T::Bool},
         {19, "Left", T::Int32},
         {20, "Top", T::Int32},
         {21, "Width", T::Int32},
         {22, "Height", T::Int32},
         {23, "Enabled", T::Bool},
         {25, "AutoDeactivate", T::Bool},
         {26, "LockLeft", T::Bool},
         {27, "LockTop", T::Bool},
         {28, "LockRight", T::Bool},
         {29, "LockBottom", T::Bool},
         {31, "InitialParent", T::Text}});
    // An index has a meaning only together with its class: 34 is AcceptFocus here but TextAlign in
    // StaticText. A blob read against the wrong class may therefore fail or give wrong settings.
    add(ControlClass::Canvas, "Canvas", true, rect,
        {{34, "AcceptFocus", T::Bool},
         {35, "AcceptTabs", T::Bool},
         {36, "UseFocusRing", T::Bool},
         {37, "EraseBackground", T::Bool}});
    add(ControlClass::StaticText, "StaticText", true, rect,
        {{32, "Text", T::Text},
         {34, "TextAlign", T::Int32},
         {35, "TextColor", T::Colour},
         {36, "TextFont", T::Text},
         {37, "TextSize", T::Int32},
         {38, "Bold", T::Bool},
         {39, "Italic", T::Bool},
         {40, "Underline", T::Bool},
         {41, "MultiLine", T::Bool},
         {42, "DataSource", T::Text},
         {43, "DataField", T::Text}});
    add(ControlClass::PushButton, "PushButton", true, rect,
        {{32, "Caption", T::Text},
         {33, "Default", T::Bool},
         {34, "Cancel", T::Bool},
         {35, "TextFont", T::Text},
         {36, "TextSize", T::Int32},
         {37, "Bold", T::Bool},
         {38, "Italic", T::Bool},
         {39, "Underline", T::Bool}});
    add(ControlClass::BevelButton, "BevelButton", true, rect,
        {{32, "Caption", T::Text},
         {33, "CaptionAlign", T::Int32},
         {34, "CaptionPlacement", T::Int32},
         {35, "CaptionDelta", T::Int32},
         {37, "IconAlign", T::Int32},
         {38, "IconDX", T::Int32},
         {39, "IconDY", T::Int32},
         {40, "Bevel", T::Int32},
         {41, "HasMenu", T::Int32},
         {42, "Value", T::Bool},
         {43, "MenuValue", T::Int32},
         {44, "ButtonType", T::Int32},
         {45, "AcceptFocus", T::Bool},
         {46, "TextFont", T::Text},
         {47, "TextSize", T::Int32},
         {48, "Bold", T::Bool},
         {49, "Italic", T::Bool},
         {50, "Underline", T::Bool}});
    add(ControlClass::CheckBox, "CheckBox", true, rect,
        {{32, "Caption", T::Text},
         {33, "Value", T::Bool},
         {35, "TextFont", T::Text},
         {36, "TextSize", T::Int32},
         {37, "Bold", T::Bool},
         {38, "Italic", T::Bool},
         {39, "Underline", T::Bool},
         {40, "DataSource", T::Text},
         {41, "DataField", T::Text}});
    add(ControlClass::RadioButton, "RadioButton", true, rect,
        {{32, "Caption", T::Text},
         {33, "Value", T::Bool},
         {34, "TextFont", T::Text},
         {35, "TextSize", T::Int32},
         {36, "Bold", T::Bool},
         {37, "Italic", T::Bool},
         {38, "Underline", T::Bool}});
    // Indexes may have gaps, as between 49 and 53 here. Decode throws on an index in a gap,
    // because the size of its value is unknown and the next setting could not be located.
    add(ControlClass::EditField, "EditField", true, rect,
        {{32, "Text", T::Text},
         {34, "Border", T::Bool},
         {35, "MultiLine", T::Bool},
         {36, "ReadOnly", T::Bool},
         {37, "Password", T::Bool},
         {38, "Styled", T::Bool},
         {39, "AcceptTabs", T::Bool},
         {40, "TextColor", T::Colour},
         {41, "BackColor", T::Colour},
         {42, "ScrollBarHorizontal", T::Bool},
         {43, "ScrollBarVertical", T::Bool},
         {44, "ScrollBar", T::Bool},
         {45, "TextFont", T::Text},
         {46, "TextSize", T::Int32},
         {47, "Bold", T::Bool},
         {48, "Italic", T::Bool},
         {49, "Underline", T::Bool},
         {53, "LimitText", T::Int32},
         {66, "UseFocusRing", T::Bool},
         {67, "DataSource", T::Text},
         {68, "DataField", T::Text},
         {69, "Alignment", T::Int32},
         {71, "Format", T::Text},
         {73, "Mask", T::Text}});
    add(ControlClass::PopupMenu, "PopupMenu", true, rect,
        {{32, "TextFont", T::Text},
         {33, "TextSize", T::Int32},
         {34, "Bold", T::Bool},
         {35, "Italic", T::Bool},
         {36, "Underline", T::Bool},
         {38, "ListIndex", T::Int32},
         {40, "InitialValue", T::Text},
         {41, "DataSource", T::Text},
         {42, "DataField", T::Text}});
    add(ControlClass::Listbox, "Listbox", true, rect,
        {{32, "TextFont", T::Text},
         {33, "TextSize", T::Int32},
         {34, "Bold", T::Bool},
         {35, "Italic", T::Bool},
         {36, "Underline", T::Bool},
         {40, "ColumnCount", T::Int32},
         {41, "ColumnWidths", T::Text},
         {42, "Hierarchical", T::Bool},
         {44, "EnableDrag", T::Bool},
         {45, "EnableDragReorder", T::Bool},
         {46, "SelectionType", T::Int32},
         {48, "InitialValue", T::Text},
         {49, "HasHeading", T::Bool},
         {50, "UseFocusRing", T::Bool},
         {51, "HeadingIndex", T::Int32},
         {52, "ScrollPosition", T::Int32},
         {53, "ScrollPositionX", T::Int32},
         {54, "ScrollBarHorizontal", T::Bool},
         {55, "ScrollBarVertical", T::Bool},
         {56, "DataSource", T::Text},
         {57, "DataField", T::Text},
         {58, "GridLinesHorizontal", T::Int32},
         {59, "GridLinesVertical", T::Int32},
         {60, "DefaultRowHeight", T::Int32},
         {63, "ColumnsResizable", T::Bool},
         {64, "RequiresSelection", T::Bool},
         {65, "AutoHideScrollbars", T::Bool},
         {66, "_ScrollWidth", T::Int32},
         {67, "_ScrollOffset", T::Int32}});
    add(ControlClass::ScrollBar, "ScrollBar", true, rect,
        {{32, "Minimum", T::Int32},
         {33, "Value", T::Int32},
         {34, "Maximum", T::Int32},
         {35, "LineStep", T::Int32},
         {36, "PageStep", T::Int32},
         {37, "LiveScroll", T::Bool},
         {38, "AcceptFocus", T::Bool}});
    add(ControlClass::PagePanel, "PagePanel", true, rect,
        {{32, "Enabled", T::Bool}, {33, "Value", T::Int32}, {34, "PanelCount", T::Int32}});
    // The only class here whose parent is PagePanel. Its own indexes start at 35, after the
    // parent's 32 to 34, so the inherited entries stay reachable by index even where a name
    // repeats.
    add(ControlClass::TabPanel, "TabPanel", true, ControlClass::PagePanel,
        {{35, "Enabled", T::Bool},
         {36, "TabDefinition", T::Text},
         {37, "Value", T::Int32},
         {38, "Facing", T::Int32},
         {39, "SmallTabs", T::Bool},
         {40, "TextFont", T::Text},
         {41, "TextSize", T::Int32},
         {42, "Bold", T::Bool},
         {43, "Italic", T::Bool},
         {44, "Underline", T::Bool}});
    add(ControlClass::GroupBox, "GroupBox", true, rect,
        {{32, "Caption", T::Text},
         {33, "TextFont", T::Text},
         {34, "TextSize", T::Int32},
         {35, "Bold", T::Bool},
         {36, "Italic", T::Bool},
         {37, "Underline", T::Bool}});
    add(ControlClass::Rectangle, "Rectangle", true, rect,
        {{32, "FillColor", T::Colour},
         {33, "BorderWidth", T::Int32},
         {34, "TopLeftColor", T::Colour},
         {35, "BottomRightColor", T::Colour}});
    // An empty list still leaves the 18 inherited properties: 3 from Control and 15 from
    // RectControl.
    add(ControlClass::Separator, "Separator", true, rect, {});
    add(ControlClass::ChasingArrows, "ChasingArrows", true, rect, {});
    add(ControlClass::LittleArrows, "LittleArrows", true, rect, {});
    add(ControlClass::Timer, "Timer", false, none,
        {{0, "Mode", T::Int32}, {1, "Period", T::Int32}});
    // A root like Timer: it inherits nothing from Control, so index 0 is Visible here and not
    // Name.
    add(ControlClass::Window, "Window", false, none,
        {{0, "Visible", T::Bool},         {3, "Width", T::Int32},
         {4, "Height", T::Int32},         {5, "Placement", T::Int32},
         {6, "Title", T::Text},           {7, "FullScreen", T::Bool},
         {8, "MenuBarVisible", T::Bool},  {10, "CloseButton", T::Bool},
         {12, "Resizeable", T::Bool},     {14, "MaximizeButton", T::Bool},
         {15, "MinimizeButton", T::Bool}, {16, "Frame", T::Int32},
         {17, "Composite", T::Bool},      {18, "LiveResize", T::Bool},
         {21, "HasBackColor", T::Bool},   {22, "BackColor", T::Colour},
         {23, "BalloonHelp", T::Text},    {24, "MinWidth", T::Int32},
         {25, "MinHeight", T::Int32},     {26, "MaxWidth", T::Int32},
         {27, "MaxHeight", T::Int32},     {28, "MacProcId", T::Int32}});
    return t;
  }();
  // The result is dereferenced without an end test, which holds because each enumerator of
  // ControlClass has a row above. A new class needs its own add call.
  return *table.find(int(cls));
}

// The full list with, per index, the property; built once per class.
struct FullList {
  QList<Property> List;
  // Both hashes hold positions in List rather than pointers, because List may move its elements
  // while MakeFull is still appending.
  QHash<quint16, qsizetype> ByIndex;
  QHash<QString, qsizetype> ByName; // the most derived declaration wins
};

// Walks from the class up to its root, then copies the properties from the root down. For TabPanel
// the chain is Control, RectControl, PagePanel, TabPanel.
FullList MakeFull(ControlClass cls) {
  QList<const ClassInfo*> chain;
  for (const ClassInfo* c = &Info(cls);; c = &Info(c->Parent)) {
    chain.prepend(c);
    if (!c->HasParent) break;
  }
  FullList full;
  for (const ClassInfo* c : chain)
    for (const Property& p : c->Own) {
      // The size before the append is the position this property is about to take, so both inserts
      // must come before the append.
      full.ByIndex.insert(p.Index, full.List.size());
      // QHash::insert replaces an earlier entry, and the root comes first, so a later class wins.
      // "Value" of a TabPanel ends at index 37, not at PagePanel's 33, while List keeps both.
      full.ByName.insert(QString::fromLatin1(p.Name), full.List.size());
      full.List.append(p);
    }
  return full;
}

const FullList& Full(ControlClass cls) {
  // Built once for every class, so references into it stay valid.
  static const QList<FullList> all = [] {
    QList<FullList> lists;
    // The place in the list must equal the enum's number, since Full uses it as the subscript.
    // This needs enumerators that run from 0 without gaps, with Window as the last.
    for (int c = 0; c <= int(ControlClass::Window); ++c) lists.append(MakeFull(ControlClass(c)));
    return lists;
  }();
  return all.at(int(cls));
}

} // namespace

// Like the three getters below, succeeds only when the variant holds exactly this type. Nothing is
// converted: a Value made from the int32 1 throws when read as a Bool.
QString Value::Text() const {
  if (const auto* v = std::get_if<QString>(&m_v)) return *v;
  throw TypeMismatchException(QStringLiteral("not a text"));
}

qint32 Value::Int() const {
  if (const auto* v = std::get_if<qint32>(&m_v)) return *v;
  throw TypeMismatchException(QStringLiteral("not an int32"));
}

bool Value::Bool() const {
  if (const auto* v = std::get_if<bool>(&m_v)) return *v;
  throw TypeMismatchException(QStringLiteral("not a bool"));
}

Colour Value::ColourValue() const {
  if (const auto* v = std::get_if<Colour>(&m_v)) return *v;
  throw TypeMismatchException(QStringLiteral("not a colour"));
}

QString ClassName(ControlClass cls) { return QString::fromLatin1(Info(cls).Name); }

// Names can repeat in this list: a TabPanel has Enabled at 23, 32 and 35. Use FindProperty to get
// the one that counts for a name.
const QList<Property>& PropertyList(ControlClass cls) { return Full(cls).List; }

// The pointer leads into the static list, so the caller must not delete it and may keep it.
const Property* FindProperty(ControlClass cls, quint16 index) {
  const FullList& f = Full(cls);
  auto it = f.ByIndex.constFind(index);
  return it == f.ByIndex.constEnd() ? nullptr : &f.List.at(*it);
}

const Property* FindProperty(ControlClass cls, const QString& name) {
  const FullList& f = Full(cls);
  auto it = f.ByName.constFind(name);
  return it == f.ByName.constEnd() ? nullptr : &f.List.at(*it);
}

// The offset goes both into the message text and into the field, so callers need not parse the
// message.
BlobError::BlobError(const QString& message, qsizetype offset)
    : RuntimeException(message + QStringLiteral(" at offset ") + QString::number(offset)),
      Offset(offset) {}

// Works in one pass and returns only when every setting has been written; a throw leaves the
// caller with no partial blob. Repeated properties are written as often as they occur.
QByteArray Encode(ControlClass cls, const Settings& settings) {
  QByteArray out;
  // Only a guess to save reallocations; longer texts still make the array grow.
  out.reserve(settings.size() * 8);
  auto put16 = [&out](quint16 v) {
    out.append(char(v >> 8));
    out.append(char(v & 0xFF));
  };
  // Sends the highest byte first: 258 becomes 00 00 01 02.
  auto put32 = [&out](quint32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.append(char((v >> shift) & 0xFF));
  };
  for (const Setting& s : settings) {
    const Property* p = FindProperty(cls, s.Property);
    if (!p)
      throw RuntimeException(ClassName(cls) + QStringLiteral(" has no property ") + s.Property);
    // Checked before the index is written. After this test the typed getters in the switch below
    // cannot throw.
    if (p->Type != s.V.Type())
      throw TypeMismatchException(ClassName(cls) + QLatin1Char('.') + s.Property +
                                  QStringLiteral(" takes a ") + TypeName(p->Type));
    put16(p->Index);
    switch (p->Type) {
    case T::Text: {
      const QByteArray bytes = s.V.Text().toUtf8();
      // The count is in UTF-8 bytes, not characters: "é" is one character but gives a length of 2.
      // An empty text is a length of 0 with no bytes after it.
      put32(quint32(bytes.size()));
      out.append(bytes);
      break;
    }
    case T::Int32:
      // The cast keeps the bit pattern, so -1 is written as FF FF FF FF and Decode gets the sign
      // back.
      put32(quint32(s.V.Int()));
      break;
    case T::Bool:
      out.append(char(s.V.Bool() ? 1 : 0));
      break;
    case T::Colour: {
      const Colour c = s.V.ColourValue();
      out.append(char(c.Red));
      out.append(char(c.Green));
      out.append(char(c.Blue));
      break;
    }
    }
  }
  return out;
}

// For a Control, the bytes 00 01 00 00 00 05 give one setting, Index = 5. An empty blob gives
// empty settings. Repeated properties are kept in order, not merged.
Settings Decode(ControlClass cls, const QByteArray& blob) {
  Settings out;
  const auto* data = reinterpret_cast<const uchar*>(blob.constData());
  const qsizetype size = blob.size();
  qsizetype at = 0;
  while (at < size) {
    // Kept apart from `at`, which moves on while a setting is read, so that errors name the start
    // of the setting and not the byte where reading stopped.
    const qsizetype start = at;
    if (size - at < 2) throw BlobError(QStringLiteral("Property index runs past the end"), start);
    const quint16 index = qFromBigEndian<quint16>(data + at);
    at += 2;
    const Property* p = FindProperty(cls, index);
    if (!p)
      throw BlobError(ClassName(cls) + QStringLiteral(" has no property index ") +
                          QString::number(index),
                      start);
    const QString name = QString::fromLatin1(p->Name);
    // Must be called before each fixed-size read, because the reads below go straight to memory
    // without a bounds check of their own.
    auto need = [&](qsizetype n, const char* what) {
      if (size - at < n)
        throw BlobError(QStringLiteral("%1 of %2 runs past the end").arg(QLatin1String(what), name),
                        start);
    };
    Value value;
    switch (p->Type) {
    case T::Text: {
      need(4, "Length");
      const quint32 length = qFromBigEndian<quint32>(data + at);
      at += 4;
      // Compared as 64-bit unsigned, so a length such as FFFFFFFF stays a large number and is
      // refused instead of turning negative. The need call above ensures that size - at is not
      // below 0.
      if (quint64(length) > quint64(size - at))
        throw BlobError(
            QStringLiteral("Text of %1 (%2 bytes) runs past the end").arg(name).arg(length), start);
      value = QString::fromUtf8(blob.constData() + at, qsizetype(length));
      at += qsizetype(length);
      break;
    }
    case T::Int32:
      need(4, "Value");
      // The cast restores the sign and selects the qint32 constructor of Value.
      value = qint32(qFromBigEndian<quint32>(data + at));
      at += 4;
      break;
    case T::Bool:
      need(1, "Value");
      // A byte other than 0 counts as true, so 2 is read as true and Encode would write it back as
      // 1.
      value = data[at] != 0;
      at += 1;
      break;
    case T::Colour:
      need(3, "Value");
      value = Colour{data[at], data[at + 1], data[at + 2]};
      at += 3;
      break;
    }
    out.append({name, std::move(value)});
  }
  return out;
}

// The first match wins when a property occurs twice. The pointer leads into `settings`, so it is
// valid only while that list lives and is not changed.
const Value* Find(const Settings& settings, const QString& property) {
  for (const Setting& s : settings)
    if (s.Property == property) return &s.V;
  return nullptr;
}

// Takes `base` by value, so the caller's list is untouched. When `changes` names a property twice
// the later value wins, because the second finds the entry the first one set or appended.
Settings Merge(Settings base, const Settings& changes) {
  for (const Setting& c : changes) {
    auto it = std::find_if(base.begin(), base.end(),
                           [&c](const Setting& s) { return s.Property == c.Property; });
    if (it != base.end())
      it->V = c.V;
    else
      base.append(c);
  }
  return base;
}

} // namespace WindowDescription
