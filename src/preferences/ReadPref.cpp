// The load at start-up: every setting and city from the preferences file, or
// the first-run state when the file has just been created. The file is outside
// input (hand-edited, older, cut short or binary), so every value is checked:
// a bad one takes the key's value for an absent key and is logged.

#include "preferences/PrefKeys.h"
#include "preferences/Preferences.h"

#include "app/App.h"
#include "app/FloatCity.h"
#include "app/GlobalStuff.h"
#include "app/ListLimits.h"
#include "app/ServiceHosts.h"
#include "app/Shell.h"
#include "app/UpdateSchedule.h"
#include "city/RadarProducts.h"
#include "city/cCity.h"
#include "images/ImageStuff.h"
#include "net/ProxySettings.h"
#include "platform/CredentialStore.h"
#include "platform/Exceptions.h"
#include "platform/Log.h"
#include "platform/PlainName.h"
#include "platform/Text.h"
#include "prefs/Base64.h"
#include "prefs/PrefsRemovals.h"
#include "prefs/prefFileItem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using namespace PrefKeys;

constexpr int kPosMin = -32768;
constexpr int kPosMax = 32767;
constexpr int kSizeMax = 32767;
constexpr int kMinWidth = 507;

QString Cut(const QString& value) {
  return value.size() > 40 ? value.left(40) + QStringLiteral("...") : value;
}

void LogBad(const QString& section, const QString& key, const QString& value) {
  Log::Write(QStringLiteral("ReadPref: [%1] %2 has the bad value \"%3\"; the default is used")
                 .arg(section, key, Cut(value)));
}

class Reader {
public:
  explicit Reader(const prefFileItem& pf) : m_pf(pf) {}
  // The section whose keys are read as those of "System": itself, or the
  // section that stands in its place in a file whose header was damaged.
  QString SystemName = System;

  QString Text(const QString& s, const QString& k) const { return m_pf.readItem(s, k); }
  bool TrueTest(const QString& s, const QString& k) const {
    return txt::Equals(Text(s, k), QStringLiteral("TRUE"));
  }
  bool FalseTest(const QString& s, const QString& k) const {
    return !txt::Equals(Text(s, k), QStringLiteral("FALSE"));
  }
  bool Boolean(const QString& s, const QString& k, bool absent) const {
    return m_pf.readBoolean(s, k, absent);
  }
  // The number the value begins with, cut toward zero. `absent` for an empty
  // value and for a value outside 32 bits or outside [lo, hi].
  int Int(const QString& s, const QString& k, int absent, qint64 lo = INT_MIN,
          qint64 hi = INT_MAX) const {
    const QString value = Text(s, k);
    if (value.isEmpty()) return absent;
    const std::optional<qint64> n = Whole(value);
    if (!n || *n < lo || *n > hi) {
      LogBad(s, k, value);
      return absent;
    }
    return int(*n);
  }
  // The leading number as a double; 0 for an empty, non-finite or out-of-range value.
  double Number(const QString& s, const QString& k, double lo, double hi) const {
    const QString value = Text(s, k);
    const double n = txt::Val(value);
    if (!std::isfinite(n) || n < lo || n > hi) {
      LogBad(s, k, value);
      return 0;
    }
    return n;
  }
  static std::optional<qint64> Whole(const QString& value) {
    const double n = std::trunc(txt::Val(value));
    if (!std::isfinite(n) || n < double(INT_MIN) || n > double(INT_MAX)) return std::nullopt;
    return qint64(n);
  }

private:
  const prefFileItem& m_pf;
};

// The sections the load takes, found from the sections the file holds: the
// counts only tell whether the file is as the program wrote it.
struct Survey {
  bool systemFound = false;
  QString system = System;
  QList<int> cities; // section indices, rising, at most kMaxCities
  QList<int> images; // likewise, at most kMaxImages
  bool imageCountMissing = false;
  bool damaged = false;
  // The file holds no section the program reads: it is no preferences file.
  bool foreign = false;
  // A second "City" or "Image" section of one index is read under a new
  // index, past the file's highest: its header place and new name.
  QList<std::pair<qsizetype, QString>> renames;
};

// "City12" -> 12 for the prefix "City" (any letter case): decimal digits
// without a leading zero, at most nine of them. `odd` is set for a name that
// begins with the prefix and a digit but is no such index ("City01").
std::optional<int> IndexIn(const QString& name, const QString& prefix, bool& odd) {
  if (name.size() <= prefix.size() || !name.startsWith(prefix, Qt::CaseInsensitive))
    return std::nullopt;
  const QStringView digits = QStringView(name).sliced(prefix.size());
  bool allDigits = true;
  for (const QChar c : digits) allDigits = allDigits && c >= u'0' && c <= u'9';
  if (!digits.front().isDigit()) return std::nullopt;
  if (!allDigits || digits.size() > 9 || (digits.size() > 1 && digits.front() == u'0')) {
    odd = true;
    return std::nullopt;
  }
  return digits.toInt();
}

QString Range(const QString& prefix, const QList<int>& indices) {
  if (indices.isEmpty()) return QStringLiteral("none");
  if (indices.size() == 1) return prefix + QString::number(indices.front());
  return prefix + QString::number(indices.front()) + QStringLiteral(" to ") + prefix +
         QString::number(indices.back());
}

// Keeps the first `cap` indices; the rest are logged once.
void Cap(QList<int>& indices, int cap, const QString& prefix, const char* what, Survey& survey) {
  if (indices.size() <= cap) return;
  const QList<int> dropped = indices.mid(cap);
  Log::Write(QStringLiteral("ReadPref: the file holds %1 %2 sections, more than the %3 the program "
                            "keeps; %4 are not read")
                 .arg(indices.size())
                 .arg(QLatin1String(what))
                 .arg(cap)
                 .arg(Range(prefix, dropped)));
  indices.resize(cap);
  survey.damaged = true;
}

// A count ("CityCount", "ImageCount") holds the highest section index the
// writer wrote. One that is missing, no number or another index than the
// file's highest is logged once, with what it said and what the file holds.
void CheckCount(const Reader& r, const QString& key, const QString& prefix, const char* what,
                const QList<int>& found, Survey& survey) {
  static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?[0-9])"));
  const QString text = r.Text(survey.system, key);
  const QString foundText = QStringLiteral("the file holds %1 %2 sections (%3)")
                                .arg(found.size())
                                .arg(QLatin1String(what))
                                .arg(Range(prefix, found));
  const int highest = found.isEmpty() ? -1 : found.back();
  QString fault;
  if (text.isEmpty()) {
    fault = QStringLiteral("has no %1").arg(key);
  } else {
    const std::optional<qint64> n = Reader::Whole(text);
    if (!n || !number.match(text).hasMatch())
      fault = QStringLiteral("%1 has the bad value \"%2\"").arg(key, Cut(text));
    else if (*n != highest)
      fault = key + QLatin1Char('=') + QString::number(*n) +
              (*n < 0 ? QStringLiteral(" names no %1 section").arg(QLatin1String(what))
                      : QStringLiteral(" names %1 as the last %2 section")
                            .arg(prefix + QString::number(*n), QLatin1String(what)));
  }
  if (fault.isEmpty()) return;
  Log::Write(QStringLiteral("ReadPref: [%1] %2, but %3; these are read")
                 .arg(survey.system, fault, foundText));
  survey.damaged = true;
}

bool HoldsNothing(const QString& text) {
  for (const QStringView line : QStringView(text).split(u'\r'))
    if (!line.isEmpty() && !line.startsWith(u'#')) return false;
  return true;
}

// Names for a log line: the first ten, and how many more there are.
struct Names {
  QStringList first;
  qsizetype count = 0;
  void Add(const QString& name) { AddPlain(QLatin1Char('[') + Cut(name) + QLatin1Char(']')); }
  void AddPlain(const QString& text) {
    if (first.size() < 10) first << text;
    ++count;
  }
  bool IsEmpty() const { return count == 0; }
  QString Text() const {
    QString text = first.join(QStringLiteral(", "));
    if (count > first.size()) text += QStringLiteral(" and %1 more").arg(count - first.size());
    return text;
  }
};

// A second "City" or "Image" section of one index: its header place and its
// name in the file.
struct Again {
  qsizetype header;
  bool city;
  QString name;
};

Survey SurveySections(Reader& r, const prefFileItem& pf) {
  Survey survey;
  const QStringList names = pf.sectionNames();
  QSet<int> cities;
  QSet<int> images;
  Names odd;
  QList<Again> again;
  Names notReadAgain;
  QSet<QString> seen;      // the folded names of the other sections the program reads
  QList<qsizetype> others; // header places of sections of no kind the program reads
  bool known = false;
  for (qsizetype h = 0; h < names.size(); ++h) {
    const QString& name = names[h];
    bool isOdd = false;
    if (const auto i = IndexIn(name, CityPrefix, isOdd)) {
      known = true;
      if (cities.contains(*i))
        again.append({h, true, name});
      else
        cities.insert(*i);
    } else if (const auto k = IndexIn(name, ImagePrefix, isOdd)) {
      known = true;
      if (images.contains(*k))
        again.append({h, false, name});
      else
        images.insert(*k);
    } else if (isOdd) {
      known = true;
      odd.Add(name);
    } else if (name.compare(System, Qt::CaseInsensitive) == 0 ||
               name.compare(Floater, Qt::CaseInsensitive) == 0 ||
               name.compare(CityManager, Qt::CaseInsensitive) == 0) {
      known = true;
      if (name.compare(System, Qt::CaseInsensitive) == 0) survey.systemFound = true;
      const QString folded = name.toCaseFolded();
      if (seen.contains(folded))
        notReadAgain.Add(name);
      else
        seen.insert(folded);
    } else {
      others << h;
    }
  }
  survey.cities = cities.values();
  survey.images = images.values();
  std::sort(survey.cities.begin(), survey.cities.end());
  std::sort(survey.images.begin(), survey.images.end());

  if (!survey.systemFound) {
    // A damaged header ("[Sy$tem]"): the first other section that holds
    // settings of "System" stands in for it, so that they are not lost.
    static const QString systemKeys[] = {CityCount,    ImageCount,      ComputerUTC,
                                         UTCOffset,    UpdInterval,     NextImageNumber,
                                         ProxyAddress, OKToCheckVersion};
    for (const qsizetype h : others) {
      if (std::any_of(std::begin(systemKeys), std::end(systemKeys),
                      [&](const QString& key) { return !r.Text(names[h], key).isEmpty(); })) {
        survey.system = names[h];
        break;
      }
    }
  }
  const bool standIn = survey.system != System;
  // Nothing the program reads: no preferences file, whatever else it holds.
  if (!known && !standIn) {
    survey.foreign = true;
    return survey;
  }
  if (!odd.IsEmpty()) {
    Log::Write(QStringLiteral("ReadPref: the sections %1 are numbered as no city or image section "
                              "is; they are not read")
                   .arg(odd.Text()));
    survey.damaged = true;
  }
  // No section that holds items is dropped without the copy of the file.
  Names unread;
  for (const qsizetype h : others)
    if (pf.holdsItems(h) && !(standIn && names[h].compare(survey.system, Qt::CaseInsensitive) == 0))
      unread.Add(names[h]);
  if (!unread.IsEmpty()) {
    Log::Write(QStringLiteral("ReadPref: the sections %1 are of no kind the program keeps; they "
                              "are not read")
                   .arg(unread.Text()));
    survey.damaged = true;
  }
  if (const qsizetype stray = pf.strayItems()) {
    Log::Write(QStringLiteral("ReadPref: the file holds %1 item lines outside any section (before "
                              "its first header, or after a line that is no header); they are not "
                              "read")
                   .arg(stray));
    survey.damaged = true;
  }
  if (!notReadAgain.IsEmpty()) {
    Log::Write(QStringLiteral("ReadPref: the sections %1 stand a second time; only the first of "
                              "each is read")
                   .arg(notReadAgain.Text()));
    survey.damaged = true;
  }

  if (!survey.systemFound) {
    Log::Write(!standIn ? QStringLiteral("ReadPref: the file has no [System] section; its settings "
                                         "take their defaults")
                        : QStringLiteral("ReadPref: the file has no [System] section; the settings "
                                         "of [%1] are read in its place")
                              .arg(Cut(survey.system)));
    survey.damaged = true;
  }
  r.SystemName = survey.system;

  const bool settingsFound = survey.systemFound || survey.system != System;
  if (settingsFound) {
    CheckCount(r, CityCount, CityPrefix, "city", survey.cities, survey);
    // A file from before the image list holds neither the count nor an image
    // section: it gets the standard images.
    if (r.Text(survey.system, ImageCount).isEmpty() && survey.images.isEmpty())
      survey.imageCountMissing = true;
    else
      CheckCount(r, ImageCount, ImagePrefix, "image", survey.images, survey);
  } else {
    survey.imageCountMissing = survey.images.isEmpty();
  }
  // A second section of one index is read too, under the next index past the
  // file's highest, so that it comes after every other; within the caps.
  if (!again.isEmpty()) {
    int nextCity = survey.cities.isEmpty() ? 0 : survey.cities.back() + 1;
    int nextImage = survey.images.isEmpty() ? 0 : survey.images.back() + 1;
    Names from;
    Names to;
    for (const Again& a : again) {
      QList<int>& list = a.city ? survey.cities : survey.images;
      from.Add(a.name);
      if (list.size() >= (a.city ? GlobalStuff::kMaxCities : GlobalStuff::kMaxImages)) {
        to.AddPlain(QStringLiteral("none, past the cap"));
        continue;
      }
      const int index = a.city ? nextCity++ : nextImage++;
      const QString name = (a.city ? CityPrefix : ImagePrefix) + QString::number(index);
      list << index;
      to.Add(name);
      survey.renames.append({a.header, name});
    }
    Log::Write(QStringLiteral("ReadPref: the sections %1 stand a second time; they are read as %2")
                   .arg(from.Text(), to.Text()));
    survey.damaged = true;
  }
  Cap(survey.cities, GlobalStuff::kMaxCities, CityPrefix, "city", survey);
  Cap(survey.images, GlobalStuff::kMaxImages, ImagePrefix, "image", survey);
  return survey;
}

// Copies the file as it is on disk beside itself: "<name>.bak" and the date.
// A damaged file that stays damaged (read-only, or never saved) would get a
// copy at every start; an identical copy already there serves instead.
void CopyDamagedFile(const prefFileItem& pf) {
  Preferences::LoadRecord& load = Preferences::LastLoad();
  const QString path = pf.fileInfo;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Log::Write(QStringLiteral("ReadPref: the damaged preferences file %1 could not be read for a "
                              "copy: %2; it will not be saved over")
                   .arg(path, file.errorString()));
    return;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  const QFileInfo info(path);
  const QDir folder = info.absoluteDir();
  for (const QFileInfo& earlier :
       folder.entryInfoList({info.fileName() + QStringLiteral(".bak*")}, QDir::Files)) {
    if (earlier.size() != bytes.size()) continue;
    QFile copy(earlier.filePath());
    if (copy.open(QIODevice::ReadOnly) && copy.readAll() == bytes) {
      load.backedUp = true;
      load.backupPath = earlier.filePath();
      return;
    }
  }
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString backup = path + QStringLiteral(".bak") + stamp;
  for (int n = 2; QFileInfo::exists(backup); ++n)
    backup = path + QStringLiteral(".bak") + stamp + QLatin1Char('-') + QString::number(n);
  if (!QFile::copy(path, backup)) {
    Log::Write(QStringLiteral("ReadPref: the damaged preferences file %1 could not be copied to "
                              "%2; it will not be saved over")
                   .arg(path, backup));
    return;
  }
  load.backedUp = true;
  load.backupPath = backup;
}

bool IsCode(const QString& code) {
  static const QRegularExpression shape(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
  return code.isEmpty() || code == QStringLiteral("No Code") || shape.match(code).hasMatch();
}

// The five codes of the city string reach URLs and file names: a code of any
// other shape reads as empty.
QString CheckedCityList(const QString& section, const QString& value) {
  QStringList fields = value.split(QLatin1Char('|'));
  bool changed = false;
  for (int i : {0, 1, 3, 4, 5}) {
    if (i < fields.size() && !IsCode(fields[i])) {
      LogBad(section, CityList, fields[i]);
      fields[i].clear();
      changed = true;
    }
  }
  return changed ? fields.join(QLatin1Char('|')) : value;
}

QString PlainOr(const QString& section, const QString& key, const QString& value,
                const QString& fallback, bool allowBlanks) {
  if (value.isEmpty()) return fallback;
  if (PlainName::IsPlain(value, allowBlanks)) return value;
  LogBad(section, key, value);
  return fallback;
}

int Interval(int minutes) {
  return minutes <= 0 ? UpdateSchedule::kDefaultIntervalMinutes
                      : std::min(minutes, UpdateSchedule::kMaxIntervalMinutes);
}
int TimeoutSeconds(int seconds) { return seconds < 10 ? 20 : std::min(seconds, 3600); }

// The bounds that hold for the values in force at the end of every load.
void ApplyBounds(App& app) {
  GlobalStuff::UpdInterval = Interval(GlobalStuff::UpdInterval);
  app.TimeoutInSeconds = TimeoutSeconds(app.TimeoutInSeconds);
  for (const auto& city : app.arrCity)
    if (city) city->DLUpdateInterval = Interval(city->DLUpdateInterval);
}

void FirstRun(App& app) {
  GlobalStuff::UpdAppStart = false;
  GlobalStuff::UpdMinute = 10;
  GlobalStuff::UpdInterval = 60;
  GlobalStuff::GlobalUseProxy = false;
  GlobalStuff::ProxyAddress = QStringLiteral("127.0.0.1");
  GlobalStuff::ProxyPort = 1080;
  GlobalStuff::ProxyType = 4;
  GlobalStuff::ProxyLoginName.clear();
  GlobalStuff::ProxyLoginPassword.clear();
  GlobalStuff::ComputerUTC = true;
  GlobalStuff::UTCOffset = -300;
  // The computer's zone, as every later start takes it, before the first
  // city and its window are made from it.
  if (GlobalStuff::ComputerUTC) GlobalStuff::CalcUTCOffset();
  GlobalStuff::UTCConvertOK = true;
  app.OKToCheckVersion = true;
  app.DialUp = false;
  app.PPPShouldDisconnect = false;
  app.PPPAutoConnect = false;
  GlobalStuff::ShouldFloat = true;
  app.DisconnectAlways = true;
  app.HomeCityName = QStringLiteral("Muskegon, MI");
  app.TimeoutInSeconds = 20;
  // No position yet: the City Manager cascades from the city window rather
  // than open over it.
  GlobalStuff::CMLeft = 0;
  GlobalStuff::CMTop = 0;
  GlobalStuff::CMWidth = 507;
  GlobalStuff::CMHeight = 320;
  GlobalStuff::CMVisible = false;
  GlobalStuff::AutoImageDL = false;
  GlobalStuff::NextImageNumber = 0;
  ImageStuff::StandardImages();
  app.CalcAppUpdateDate();

  auto city = std::make_shared<cCity>();
  app.arrCity.append(city);
  city->CityList = QStringLiteral("miz050|KMKG|Muskegon, MI|KGRR|GRR|MIC121");
  city->CurrentTempUnit = app.DefaultUnit;
  city->WindChillUnit = app.DefaultUnit;
  city->WindUnit = QStringLiteral("DM");
  city->BarometerUnit = QStringLiteral("IM");
  city->DewPointUnit = app.DefaultUnit;
  city->VisibilityUnit = QStringLiteral("VM");
  city->SunTypeUnit = QStringLiteral("ST");
  city->SunTimeDescUnit = QStringLiteral("LO");
  city->Longitude = QStringLiteral("-86.237");
  city->Latitude = QStringLiteral("43.171");
  city->CityUTCOffset = -300;
  city->FCSTURL = QStringLiteral("http://") + GlobalStuff::ZoneForecastHost +
                  QStringLiteral("/forecasts/MIZ050.php?warncounty=MIC121&city=Muskegon");
  city->CRURL = QStringLiteral("http://") + GlobalStuff::CustomRadarHost +
                QStringLiteral("/data/nids/GRR19_0.gif");
  city->DoesDLS = true;
  city->HomeCity = true;
  city->PrefOverride = false;
  city->DLExclude = false;
  city->DLOnAppStart = false;
  city->DLUpdateInterval = 60;
  city->DLUpdMinutes = 10;
  city->DLAllRadar = false;
  city->ExcludeHazAlert = false;
  city->CCOk = true;
  city->ForecastOK = true;
  city->SpecialStatementsOK = true;
  city->CRName = QStringLiteral("WeatherUnderground Radar");
  city->RadarTop = 0;
  city->RadarLeft = 0;
  city->RadarWidth = 0;
  city->RadarHeight = 0;
  city->RadarMag = 1.0;
  city->DockStuff = DockSettings();
  city->DockStuff.DockTitle = QStringLiteral("Musk");
  city->DoCity();
  city->CreateWindow();
}

void ReadSystem(const Reader& r, App& app) {
  const QString& S = r.SystemName;
  GlobalStuff::ComputerUTC = r.TrueTest(S, ComputerUTC);
  GlobalStuff::ShouldFloat = r.FalseTest(S, ShouldFloat);
  app.OKToCheckVersion = r.TrueTest(S, OKToCheckVersion);
  app.DialUp = r.TrueTest(S, DialUp);
  app.PPPShouldDisconnect = r.TrueTest(S, PPPDisconnect);
  app.PPPAutoConnect = r.TrueTest(S, PPPAutoConnect);
  GlobalStuff::UTCOffset = r.Int(S, UTCOffset, 0, -720, 840);
  GlobalStuff::UTCConvertOK = r.TrueTest(S, UTCConvertOK);
  if (GlobalStuff::ComputerUTC) GlobalStuff::CalcUTCOffset();
  GlobalStuff::UpdAppStart = r.TrueTest(S, UpdAppStart);
  app.DisconnectAlways = r.FalseTest(S, DisconnectAlways);
  GlobalStuff::NextImageNumber = r.Int(S, NextImageNumber, 0, 0, GlobalStuff::kMaxImageNumber);
  // Any whole number, as the application preferences take it: a minute past
  // 59 carries into the hours (the schedule counts in 64 bits).
  GlobalStuff::UpdMinute = r.Int(S, UpdMinute, 0);
  GlobalStuff::UpdInterval = Interval(r.Int(S, UpdInterval, 0));
  app.TimeoutInSeconds = TimeoutSeconds(r.Int(S, Timeout, 0));
  GlobalStuff::GlobalUseProxy = r.TrueTest(S, UseProxy);
  GlobalStuff::AutoImageDL = r.TrueTest(S, AutoImageDL);
  const QString address = r.Text(S, ProxyAddress);
  GlobalStuff::ProxyAddress = address.isEmpty() ? QStringLiteral("127.0.0.1") : address;
  GlobalStuff::ProxyPort = r.Int(S, ProxyPort, 1080, 1, 65535);
  const int type = r.Int(S, ProxyType, 4);
  if (type < 4 || type > 6) LogBad(S, ProxyType, r.Text(S, ProxyType));
  GlobalStuff::ProxyType = (type >= 4 && type <= 6) ? type : 4;
  GlobalStuff::ProxyLoginName = r.Text(S, ProxyLoginName);
}

// An older file may still hold the password, in Base64. It is this run's
// password, and it moves into the credential store and out of the file at
// once; its value is never logged.
void ReadProxyPassword(const Reader& r, prefFileItem& pf) {
  const QString legacy = r.Text(r.SystemName, ProxyLoginPassword);
  if (legacy.isEmpty()) {
    net::LoadProxyPassword();
    return;
  }
  const QString password = B64methods::base64_decode(legacy + QStringLiteral("\r\n"));
  if (password.isEmpty()) {
    // Nothing a password is made of: handing it on would delete the stored one.
    net::LoadProxyPassword();
  } else {
    net::UseProxyPassword(password);
    if (!CredentialStore::Instance().Store(CredentialStore::ProxyPasswordKey(), password))
      Log::Write(QStringLiteral("ReadPref: the credential store did not take the proxy password; "
                                "it is kept for this session only and must be entered again"));
  }
  pf.deleteItem(r.SystemName, ProxyLoginPassword);
  pf.putText();
}

void ReadHosts(const Reader& r) {
  for (const auto& host : Preferences::HostSettings()) {
    const QString value = r.Text(r.SystemName, host.key);
    if (value.isEmpty()) {
      *host.value = host.publicDefault;
    } else if (Preferences::IsHostSetting(value)) {
      *host.value = value;
    } else {
      LogBad(r.SystemName, host.key, value);
      *host.value = host.publicDefault;
    }
  }
}

void ReadCityManager(const Reader& r) {
  const QString& S = CityManager;
  GlobalStuff::CMTop = r.Int(S, Top, 50, kPosMin, kPosMax);
  GlobalStuff::CMLeft = r.Int(S, Left, 50, kPosMin, kPosMax);
  GlobalStuff::CMWidth = std::max(r.Int(S, Width, kMinWidth, 0, kSizeMax), kMinWidth);
  GlobalStuff::CMHeight = r.Int(S, Height, 320, 0, kSizeMax);
  GlobalStuff::CMVisible = r.TrueTest(S, Visible);
}

QColor ColourValue(const QString& text) {
  int parts[3] = {0, 0, 0};
  const QStringList fields = text.split(QLatin1Char(':'));
  for (int i = 0; i < 3 && i < fields.size(); ++i) {
    const double n = txt::Val(fields[i]);
    parts[i] = std::isfinite(n) ? int(std::clamp(n, 0.0, 255.0)) : 0;
  }
  return QColor(parts[0], parts[1], parts[2]);
}

// The city of section "City" + `section`; its place in the list may be lower
// when the file's numbering has gaps.
void ReadCity(const Reader& r, App& app, int section, bool windowLater) {
  const QString S = CityPrefix + QString::number(section);
  const int i = int(app.arrCity.size());
  auto city = std::make_shared<cCity>();
  app.arrCity.append(city);
  cCity& c = *city;
  // Files without the key named the radar files by the section's index.
  c.CityNumber = r.Int(S, CityNumber, section, 0, RadarProducts::kMaxCityNumber);
  c.CityList = CheckedCityList(S, r.Text(S, CityList));
  const QString temp = r.Text(S, TempUnit);
  c.CurrentTempUnit = txt::Equals(temp, QStringLiteral("FC")) ? QStringLiteral("F") : temp;
  c.WindChillUnit = r.Text(S, WCUnit);
  c.WindUnit = r.Text(S, WindUnit);
  c.BarometerUnit = r.Text(S, BarometerUnit);
  c.DewPointUnit = r.Text(S, DPUnit);
  c.VisibilityUnit = r.Text(S, VisibilityUnit);
  c.SunTypeUnit = r.Text(S, SunTypeUnit);
  c.SunTimeDescUnit = r.Text(S, SunTimeDescUnit);
  const QString trend = r.Text(S, TrendUnit);
  c.TrendUnit = trend.isEmpty() ? QStringLiteral("E") : trend;
  c.Longitude = r.Text(S, Longitude);
  c.Latitude = r.Text(S, Latitude);
  c.FCSTURL = r.Text(S, FCSTURL);
  c.CityUTCOffset = r.Int(S, UTCOffset, 0, -720, 840);
  c.RadarTop = r.Int(S, RadarTop, 0, kPosMin, kPosMax);
  c.RadarLeft = r.Int(S, RadarLeft, 0, kPosMin, kPosMax);
  c.RadarWidth = r.Int(S, RadarWidth, 0, 0, kSizeMax);
  c.RadarHeight = r.Int(S, RadarHeight, 0, 0, kSizeMax);
  c.RadarMag = r.Number(S, RadarMag, 0, 100);
  c.DLAllRadar = r.Boolean(S, DLAllRadar, false);
  c.ExcludeHazAlert = r.Boolean(S, ExcludeHazAlert, false);
  c.DoesDLS = r.Boolean(S, DoesDLS, false);
  c.HomeCity = r.Boolean(S, HomeCity, false);
  if (c.HomeCity) {
    app.HomeCityName = txt::NthField(c.CityList, QStringLiteral("|"), 3);
    GlobalStuff::FloatIndexTowCity = i;
  }
  c.PrefOverride = r.Boolean(S, PrefOverride, false);
  c.DLExclude = r.Boolean(S, DLExclude, false);
  c.DLOnAppStart = r.Boolean(S, DLOnAppStart, false);
  c.CCOk = r.Boolean(S, CCOk, true);
  c.ForecastOK = r.Boolean(S, ForecastOK, true);
  c.SpecialStatementsOK = r.Boolean(S, SpecialStatementsOK, true);
  for (int k = 0; k < cCity::kEventSlots; ++k) {
    const QString key = Slot(ScriptName, k);
    c.ScriptName[size_t(k)] = PlainOr(S, key, r.Text(S, key), QString(), true);
    c.ScriptMode[size_t(k)] = r.Boolean(S, Slot(ScriptMode, k), false);
  }
  for (int k = 0; k < cCity::kEventSlots; ++k) {
    const QString key = Slot(SoundName, k);
    // Any name the sound list offers; it is only compared with file names.
    const QString sound = r.Text(S, key);
    if (sound.isEmpty() || PlainName::IsFileName(sound)) {
      c.SoundName[size_t(k)] = sound.isEmpty() ? QStringLiteral("None") : sound;
    } else {
      LogBad(S, key, sound);
      c.SoundName[size_t(k)] = QStringLiteral("None");
    }
  }
  c.CRURL = r.Text(S, RadarCustomURL);
  c.CRName = r.Text(S, RadarCustomName);
  c.RadarType = r.Int(S, ShowRadar, 0);
  // As written, like the application's minute: the schedule brings any
  // minute within one interval, and a save writes back what was read.
  c.DLUpdMinutes = r.Int(S, DLUpdMinutes, 0);
  c.DLUpdateInterval = Interval(r.Int(S, DLUpdateInterval, 0));
  c.CurrentTab = r.Int(S, SelectedTab, 0, 0, 5);
  c.Top = r.Int(S, Top, 50, kPosMin, kPosMax);
  c.Left = r.Int(S, Left, 50, kPosMin, kPosMax);

  c.DoCity();

  // After the set-up: the title defaults to the station code it derives.
  c.DockStuff = DockSettings();
  DockSettings& d = c.DockStuff;
  const QString title = r.Text(S, DockTitle);
  d.DockTitle = title.isEmpty() ? c.ICAOCode : title;
  const QString face = r.Text(S, DockFontFace);
  d.FontFace = face.isEmpty() ? QStringLiteral("Geneva") : face;
  d.FontSize = r.Int(S, DockFontSize, 24);
  d.FontColor = ColourValue(r.Text(S, DockFontColor));
  d.BoxThickness = r.Int(S, BoxThickness, 3);
  d.ShowIcon = r.FalseTest(S, ShowDockIcon);
  d.Line1 = r.Int(S, DockLine1, 1);
  d.Line2 = r.Int(S, DockLine2, 2);
  d.Line1Offset = r.Int(S, DockOffset1, 24);
  d.Line2Offset = r.Int(S, DockOffset2, 48);

  c.StartUpState = r.Text(S, WindowState);
  if (c.StartUpState.isEmpty() || txt::Equals(c.StartUpState, QStringLiteral("docked")) ||
      txt::Equals(c.StartUpState, QStringLiteral("visible"))) {
    if (windowLater)
      c.WindowPending = true;
    else
      c.CreateWindow();
  }
}

// One image section. Values are checked as the other sections' are; a bad
// one reads as the key's absent value.
std::shared_ptr<cImage> ReadImage(const Reader& r, int i) {
  const QString S = ImagePrefix + QString::number(i);
  auto image = std::make_shared<cImage>();
  image->Description = r.Text(S, ImageKeys[0]);
  image->ImageID = PlainOr(S, ImageKeys[1], r.Text(S, ImageKeys[1]), QString(), false);
  image->Type = r.Text(S, ImageKeys[2]);
  image->URL = r.Text(S, ImageKeys[3]);
  image->ImageHeight = r.Int(S, ImageKeys[4], 0, 0, kSizeMax);
  image->ImageWidth = r.Int(S, ImageKeys[5], 0, 0, kSizeMax);
  image->ImageTop = r.Int(S, ImageKeys[6], 0, kPosMin, kPosMax);
  image->ImageLeft = r.Int(S, ImageKeys[7], 0, kPosMin, kPosMax);
  image->Rotation = r.Int(S, ImageKeys[8], 0, 0, 3);
  image->ImageScale = r.Number(S, ImageKeys[9], 0, 100);
  image->ShouldDownload = false;
  image->ImageUpdateMinutes = r.Int(S, ImageKeys[10], 0);
  if (image->IsRadar()) {
    const QString code = r.Text(S, RadarCodeKey);
    if (!IsCode(code)) LogBad(S, RadarCodeKey, code);
    image->RadarCode = IsCode(code) ? code : QString();
    image->MakeRadarFileCode();
  } else if (image->IsSatellite()) {
    auto info = std::make_shared<SatInfo>();
    QString* fields[] = {&info->SatColor, &info->SatHeight,  &info->SatLat,     &info->SatLong,
                         &info->SatMap,   &info->SatPalette, &info->SatQuality, &info->SatSat,
                         &info->SatType,  &info->SatURL,     &info->SatWidth,   &info->SatZoom};
    for (size_t k = 0; k < std::size(SatKeys); ++k) *fields[k] = r.Text(S, SatKeys[k]);
    image->ImageSatInfo = info;
  }
  return image;
}

void ReadImages(const Reader& r, const Survey& survey) {
  Preferences::LoadRecord& load = Preferences::LastLoad();
  if (survey.imageCountMissing) {
    // A file from before the image list: the standard list.
    ImageStuff::StandardImages();
    return;
  }
  for (int i : survey.images) {
    ImageStuff::arrImage.append(ReadImage(r, i));
    load.imagesTaken = int(ImageStuff::arrImage.size());
  }
}

void MiniWindow(const Reader& r, bool firstRun) {
  if (firstRun) {
    GlobalStuff::FloatTop = 50;
    GlobalStuff::FloatLeft = 50;
    GlobalStuff::FloatPTR = nullptr;
    GlobalStuff::NonFloatPTR = nullptr;
    return;
  }
  GlobalStuff::FloatTop = r.Int(Floater, Top, 0, kPosMin, kPosMax);
  GlobalStuff::FloatLeft = r.Int(Floater, Left, 0, kPosMin, kPosMax);
  if (txt::Equals(r.Text(Floater, Visible), QStringLiteral("False"))) {
    GlobalStuff::FloatPTR = nullptr;
    GlobalStuff::NonFloatPTR = nullptr;
    return;
  }
  TheShell().OpenMiniWindow(GlobalStuff::ShouldFloat, GlobalStuff::FloatCity().get());
}

} // namespace

namespace GlobalStuff {
void ReadPref(bool windowsLater) {
  Preferences::Reset();
  Preferences::LoadRecord& load = Preferences::LastLoad();
  load.completed = false;
  App* app = App::InstanceOrNull();
  if (app) app->DefaultUnit = QStringLiteral("F");
  try {
    if (!app) throw NilObjectException(QStringLiteral("no application object"));
    if (!PrefFile) throw NilObjectException(QStringLiteral("no preferences file"));
    Preferences::RemoveStaleSaveFiles();
    prefFileItem& pf = *PrefFile;
    Reader r(pf);
    // Why the file cannot be taken in; empty when it was read.
    QString unusable;
    bool created = false;
    try {
      created = pf.getText(prefFileItem::DefaultFileName()) == 1;
    } catch (const prefFileItem::Unusable& e) {
      unusable = e.Reason;
      load.unusable = e.Standing;
    }
    // A file that holds nothing but comments is the new file of a first run
    // that ended before its first save.
    bool firstRun = !unusable.isEmpty() || created ||
                    (pf.sectionNames().isEmpty() && HoldsNothing(pf.fileText));
    Survey survey;
    if (!firstRun) {
      survey = SurveySections(r, pf);
      if (survey.foreign) {
        unusable = QStringLiteral("not a preferences file");
        load.unusable = true;
        firstRun = true;
      }
    }
    if (!unusable.isEmpty()) {
      // Told as a damaged file is, and the program starts as on a first run;
      // what stands at the path is never written over in this run.
      load.notice =
          load.unusable
              ? QStringLiteral("%1: %2. The preferences could not be read from there; the "
                               "program starts with its first settings and saves nothing over "
                               "that path.")
                    .arg(pf.fileInfo, unusable)
              : QStringLiteral("%1: %2. The preferences file could not be made there; the "
                               "program starts with its first settings.")
                    .arg(pf.fileInfo, unusable);
      Log::Write(QStringLiteral("ReadPref: ") + load.notice);
    }
    if (firstRun) {
      FirstRun(*app);
    } else {
      // The one write of a load: a password an older file held leaves it.
      ReadProxyPassword(r, pf);
      if (survey.damaged) {
        load.damaged = true;
        CopyDamagedFile(pf);
        load.notice =
            load.backedUp
                ? QStringLiteral("The preferences file could not be read in whole. A copy of it "
                                 "was kept at %1.")
                      .arg(load.backupPath)
                : QStringLiteral("The preferences file %1 could not be read in whole, and no "
                                 "copy of it could be made; it will not be saved over.")
                      .arg(pf.fileInfo);
        Log::Write(QStringLiteral("ReadPref: ") + load.notice);
      }
      // Sections that repeat a name are read under their new names; the
      // copy above holds them as they were.
      pf.renameSections(survey.renames);
      ReadSystem(r, *app);
      ReadHosts(r);
      ReadCityManager(r);
      app->CalcAppUpdateDate();
      // What the counts said, for the record; the sections decide what is read.
      auto named = [&](const QString& key) {
        const std::optional<qint64> n = Reader::Whole(r.Text(r.SystemName, key));
        return n ? int(std::clamp<qint64>(*n + 1, 0, INT_MAX)) : 0;
      };
      load.citiesNamed = named(CityCount);
      load.imagesNamed = named(ImageCount);
      for (int i : survey.cities) {
        ReadCity(r, *app, i, windowsLater);
        load.citiesTaken = int(app->arrCity.size());
      }
      cCity::SettleCityNumbers(app->arrCity);
      ReadImages(r, survey);
    }
    MiniWindow(r, firstRun);
    load.completed = true;
  } catch (const std::exception& e) {
    App::HandleError(e, QStringLiteral("ReadPref"));
  }
  if (app) {
    app->DefaultUnit = QStringLiteral("F");
    load.citiesTaken = int(app->arrCity.size());
    ApplyBounds(*app);
  }
}
} // namespace GlobalStuff
