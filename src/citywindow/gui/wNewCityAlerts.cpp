// The Alerts page: four statement menus with their counts and kind icons,
// the window's alert badge, and the chosen statement with its expiry.

#include "citywindow/gui/wNewCity.h"

#include "app/GlobalStuff.h"
#include "city/cCity.h"
#include "citywindow/CityWindowTable.h"
#include "citywindow/StatementTexts.h"
#include "platform/ErrorReport.h"
#include "platform/Exceptions.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <utility>

using StatementTexts::Kind;

namespace {

QString S(const char* text) { return QString::fromLatin1(text); }

struct KindControls {
  Kind K;
  const char* Button;
  const char* Count;
  const char* Icon;
};
// In the order the page fills them.
constexpr KindControls kKinds[] = {
    {Kind::Special, "bbSpecialStmts", "stSpecialCount", "cAlertSpecial"},
    {Kind::Tornado, "bbTornado", "stTornadoCount", "cAlertTornado"},
    {Kind::TStorm, "bbThunderstorm", "stTStormCount", "cAlertTStorm"},
    {Kind::Flood, "bbFlood", "stFloodCount", "cAlertFlood"},
};

// A heading as a menu entry: shown as written, no mnemonic.
QString MenuText(const QString& heading) {
  QString text = heading;
  return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

QToolButton* wNewCity::StatementButton(const QString& name) const {
  auto* button = Get<QToolButton>(name);
  // A statement button opens its menu at once, and stays pressed once used.
  button->setCheckable(true);
  button->setPopupMode(QToolButton::InstantPopup);
  return button;
}

wNewCity::AlertEntries wNewCity::ReadAlertEntries() const {
  const cCity& city = Require(MyCity);
  AlertEntries entries;
  for (size_t i = 0; i < std::size(kKinds); ++i)
    entries[i] = StatementTexts::EntriesOf(city, kKinds[i].K);
  return entries;
}

void wNewCity::UpdateAlerts() {
  ErrorReport::Guarded(S("wNewCity:UpdateAlerts"), [&] {
    QWidget* badge = Get<QWidget>(S("cAlertPicture"));
    const bool converted = GlobalStuff::UTCConvertOK;
    badge->hide();
    std::optional<AlertEntries> entries;
    if (converted) {
      entries = ReadAlertEntries();
      // The non-alert statements are listed with the special ones, but
      // never raise the badge.
      const cCity& city = Require(MyCity);
      for (const KindControls& k : kKinds) {
        const QList<StatementTexts::Source> sources = StatementTexts::SourcesOf(city, k.K);
        for (qsizetype s = 0; s < sources.size(); ++s)
          if (!(k.K == Kind::Special && s == 1) && !Require(sources[s].Statements).isEmpty())
            badge->show();
      }
    }
    if (!UpdateWaits(CityWindowTable::Alerts)) {
      FillAlerts(entries ? &*entries : nullptr);
      return;
    }
    // The frame's badge follows at once; the menus wait for the page. What
    // this update gives them is kept as it reads now: the lists may be
    // emptied by a later update that leaves the counts as they are.
    m_alertsConvertedDue = converted;
    if (entries) m_alertEntriesDue = std::move(entries);
  });
}

void wNewCity::FillAlerts(const AlertEntries* entries) {
  const char* order[] = {"bbSpecialStmts", "bbTornado", "bbThunderstorm", "bbFlood"};
  for (const char* name : order) Require(StatementButton(S(name))->menu()).clear();
  for (const char* name : order) StatementButton(S(name))->setEnabled(true);
  if (!entries) return;

  for (size_t i = 0; i < std::size(kKinds); ++i) {
    const KindControls& k = kKinds[i];
    QMenu& menu = Require(StatementButton(S(k.Button))->menu());
    const QStringList& listed = (*entries)[i];
    for (const QString& entry : listed) {
      QAction* a = menu.addAction(MenuText(StatementTexts::Heading(entry)));
      a->setData(StatementTexts::Heading(entry));
    }
    QWidget* countLabel = Get<QWidget>(S(k.Count));
    QWidget* icon = Get<QWidget>(S(k.Icon));
    if (listed.isEmpty()) {
      const QString none = StatementTexts::EmptyMenuEntry(k.K);
      menu.addAction(MenuText(none))->setData(none);
      countLabel->hide();
      icon->hide();
    } else {
      WindowBuilder::SetText(countLabel, QString::number(listed.size()));
      countLabel->show();
      icon->show();
    }
  }
}

void wNewCity::SetOpeningMenus() {
  const std::pair<const char*, const char*> menus[] = {
      {"bbSpecialStmts", "No Special Weather Statements"},
      {"bbTornado", "No Tornado Warnings"},
      {"bbThunderstorm", "No Thunderstorm Warnings"},
      {"bbFlood", "No Flood Statements."}};
  for (const auto& [name, row] : menus) {
    auto* button = Get<QToolButton>(S(name));
    QMenu* menu = button->menu();
    if (!menu) throw NilObjectException(S(name) + S(" has no menu"));
    menu->clear();
    menu->addAction(S(row));
    button->setProperty("MenuValue", 0);
  }
}

void wNewCity::AlertsPageMade(bool due) {
  ErrorReport::Guarded(S("wNewCity:UpdateAlerts"), [&] {
    SetOpeningMenus();
    if (!due) return;
    // What the updates it missed would have left, the frame's badge aside
    // (it followed them): the counts of the last converted one, as it read
    // the lists, then the menus of the last one.
    const bool converted = std::exchange(m_alertsConvertedDue, false);
    const std::optional<AlertEntries> counted = std::exchange(m_alertEntriesDue, std::nullopt);
    if (counted) FillAlerts(&*counted);
    if (!converted) FillAlerts(nullptr);
  });
}

bool wNewCity::cAlertPicture_MouseDown(int, int) {
  Tabs()->SetValue(4);
  return false;
}

QString wNewCity::ChosenStatement(QToolButton* button) const {
  QMenu* menu = button->menu();
  const int index = button->property("MenuValue").toInt();
  if (!menu || index < 0 || index >= menu->actions().size()) return QString();
  const QAction* a = menu->actions().at(index);
  if (a->data().isValid()) return a->data().toString();
  QString text = a->text();
  return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void wNewCity::ShowStatement(int kind, const QString& location) {
  ErrorReport::Guarded(location, [&] {
    const Kind k = Kind(kind);
    const char* own = nullptr;
    for (const KindControls& c : kKinds)
      if (c.K == k) own = c.Button;
    if (!own) throw OutOfBoundsException();
    QToolButton* button = StatementButton(S(own));
    // Only the kind on show stays pressed.
    const char* others[4][3] = {{"bbThunderstorm", "bbTornado", "bbFlood"},
                                {"bbSpecialStmts", "bbTornado", "bbFlood"},
                                {"bbSpecialStmts", "bbThunderstorm", "bbFlood"},
                                {"bbSpecialStmts", "bbTornado", "bbThunderstorm"}};
    for (const char* other : others[kind]) StatementButton(S(other))->setChecked(false);

    QObject* date = Control(S("stWWDate"));
    auto* text = Get<QPlainTextEdit>(S("eWW"));
    if (!GlobalStuff::UTCConvertOK) {
      WindowBuilder::SetText(date, StatementTexts::NoticeDateLine());
      WindowBuilder::SetText(text, StatementTexts::NoticeText(k));
      text->viewport()->update();
      return;
    }
    const QString chosen = ChosenStatement(button);
    WindowBuilder::SetText(text, QString());
    WindowBuilder::SetText(date, QString());
    const StatementTexts::Display shown =
        StatementTexts::Find(k, chosen, StatementTexts::SourcesOf(*MyCity, k));
    WindowBuilder::SetText(text, shown.Text);
    WindowBuilder::SetText(date, shown.DateLine);
    text->viewport()->update();
  });
}

// The Kind values index the release table above: Special 0, TStorm 1,
// Tornado 2, Flood 3.
static_assert(int(Kind::Special) == 0 && int(Kind::TStorm) == 1 && int(Kind::Tornado) == 2 &&
              int(Kind::Flood) == 3);

void wNewCity::UpdateStatements() {
  ShowStatement(int(Kind::Special), S("wNewCity:UpdateStatements"));
}
void wNewCity::UpdateTStorm() { ShowStatement(int(Kind::TStorm), S("wNewCity:UpdateTStorm")); }
void wNewCity::UpdateTornado() { ShowStatement(int(Kind::Tornado), S("wNewCity:UpdateTornado")); }
void wNewCity::UpdateFlood() { ShowStatement(int(Kind::Flood), S("wNewCity:UpdateFlood")); }

// A menu choice presses its button (it stays pressed) and shows the entry.
void wNewCity::bbSpecialStmts_Action() {
  ErrorReport::Guarded(S("wNewCity:bbSpecialStmts"), [&] {
    StatementButton(S("bbSpecialStmts"))->setChecked(true);
    UpdateStatements();
  });
}

void wNewCity::bbThunderstorm_Action() {
  ErrorReport::Guarded(S("wNewCity:bbThunderstorm"), [&] {
    StatementButton(S("bbThunderstorm"))->setChecked(true);
    UpdateTStorm();
  });
}

void wNewCity::bbTornado_Action() {
  ErrorReport::Guarded(S("wNewCity:bbTornado"), [&] {
    StatementButton(S("bbTornado"))->setChecked(true);
    UpdateTornado();
  });
}

void wNewCity::bbFlood_Action() {
  ErrorReport::Guarded(S("wNewCity:bbFlood"), [&] {
    StatementButton(S("bbFlood"))->setChecked(true);
    UpdateFlood();
  });
}

bool wNewCity::eWW_KeyDown(const QString& key) {
  const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
  const bool letterA = key.compare(S("a"), Qt::CaseInsensitive) == 0 || key == QChar(1);
  if (!letterA || !(mods & Qt::ControlModifier) || (mods & Qt::AltModifier)) return false;
  Get<QPlainTextEdit>(S("eWW"))->selectAll();
  return true;
}

QString wNewCity::EnglishDate(const Date& date) {
  return ErrorReport::Guarded(S("wNewCity:EnglishDate"), QString(),
                              [&] { return StatementTexts::EnglishDate(date); });
}
