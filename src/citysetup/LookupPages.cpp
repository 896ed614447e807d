/*
 * Pulls station codes, place lists and positions out of weather web pages by searching the text
 * for fixed markers, and builds the addresses of further look-ups. NextLookupStep decides whether
 * an answer to the place search is a redirect to follow or the final page. FindUSCodes sorts a
 * place-search page into one place, several or an error, and reads it accordingly;
 * ReturnFromNonUSSocket does the same for the country list and a country's cities. Nothing is
 * fetched here and no state outlives a call: the helpers pass views into the caller's page, and
 * the results hold copied strings.
 */
#include "citysetup/LookupPages.h"

#include "net/HttpRequest.h"
#include "platform/Text.h"

#include <QLatin1StringView>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace LookupPages {

namespace {

// First occurrence of `marker` at or after `from` (0-based), ignoring case;
// -1 when there is none.
qsizetype Find(QStringView text, QLatin1StringView marker, qsizetype from = 0) {
  // A start of -1 is answered with -1, so a failed search can be handed straight on as the start
  // of the next one; ParseMultipleCodes does so with its form position.
  if (from < 0 || from > text.size()) return -1;
  return txt::FindAscii(text, marker, from);
}

qsizetype FindChar(QStringView text, QChar c, qsizetype from) {
  if (from < 0 || from > text.size()) return -1;
  return text.indexOf(c, from);
}

// Up to `count` characters from `from`; fewer near the end, none past it.
QStringView Slice(QStringView text, qsizetype from, qsizetype count = -1) {
  // The count is cut to what is left because sliced() must not run past the end: with 10
  // characters, from 8 and count 4 gives the last 2. A negative count takes all the rest.
  if (from < 0 || from >= text.size()) return {};
  const qsizetype left = text.size() - from;
  return text.sliced(from, count < 0 ? left : std::min(count, left));
}

bool IsBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Strips spaces and tabs only. A line break stays in the text, and IsCode then refuses it.
QStringView TrimBlanks(QStringView s) {
  while (!s.isEmpty() && IsBlank(s.front())) s = s.sliced(1);
  while (!s.isEmpty() && IsBlank(s.back())) s.chop(1);
  return s;
}

// A code as the readers store it: blanks stripped, upper case.
QString Normal(QStringView raw) { return TrimBlanks(raw).toString().toUpper(); }

// Turns a candidate into a result: one of the wrong length or with other characters leaves Found
// unset and is not stored, so callers can pass on whatever they cut out of the page.
CodeRead Taken(const QString& code, int length) {
  CodeRead r;
  if (IsCode(code, length)) {
    r.Found = true;
    r.Code = code;
  }
  return r;
}

bool IsHostChar(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
         c == QLatin1Char('-');
}

bool IsControlOrBlank(QChar c) { return c.unicode() <= 0x20 || c.unicode() == 0x7F; }

// "http://", a host name with an optional port, then a path and query free of
// blanks and control characters: something the transport can fetch.
bool IsHttpUrl(QStringView url) {
  static constexpr QLatin1StringView kScheme("http://");
  if (!url.startsWith(kScheme, Qt::CaseInsensitive)) return false;
  const QStringView rest = url.sliced(kScheme.size());
  // Counts the host characters; the same index then moves over the port and marks where the path
  // begins.
  qsizetype i = 0;
  while (i < rest.size() && IsHostChar(rest[i])) ++i;
  if (i == 0) return false;
  if (i < rest.size() && rest[i] == QLatin1Char(':')) {
    int port = 0;
    qsizetype digits = 0;
    for (++i; i < rest.size() && rest[i] >= QLatin1Char('0') && rest[i] <= QLatin1Char('9');
         ++i, ++digits) {
      // The limit is tested after each digit, so the number cannot overflow however many digits
      // follow: 65536 is refused at its fifth digit, when 6553 * 10 + 6 passes 65535.
      port = port * 10 + (rest[i].unicode() - '0');
      if (port > 65535) return false;
    }
    // A colon with no digits after it, or port 0, makes the whole address unusable.
    if (digits == 0 || port == 0) return false;
  }
  if (i < rest.size() && rest[i] != QLatin1Char('/') && rest[i] != QLatin1Char('?') &&
      rest[i] != QLatin1Char('#'))
    return false;
  return std::none_of(rest.begin() + i, rest.end(), IsControlOrBlank);
}

// The row tag of a several-matches link: quotes removed, a site-relative link
// put on the forecast host, then every "http://" removed. Empty when the link
// does not lead to an http URL with a host.
QString TagOfLink(QStringView raw, const QString& forecastHost) {
  QString link = raw.toString();
  link.remove(QLatin1Char('"'));
  if (link.startsWith(QLatin1Char('/'))) link = QStringLiteral("http://") + forecastHost + link;
  if (!IsHttpUrl(link)) return {};
  return txt::ReplaceAll(link, QStringLiteral("http://"), QString());
}

// The links of a several-matches list, in page order.
void WalkLinks(QStringView list, const QString& forecastHost, MultipleCodesResult& r) {
  static constexpr QLatin1StringView kLink("<a href=");
  static constexpr QLatin1StringView kClose("</a>");
  int dropped = 0;
  qsizetype at = Find(list, kLink);
  while (at >= 0) {
    const qsizetype linkAt = at + kLink.size();
    const qsizetype gt = FindChar(list, QLatin1Char('>'), linkAt);
    // Without a ">" from here on, no later link can be complete either, so the walk ends; the same
    // holds for a missing "</a>" below.
    if (gt < 0) break;
    const qsizetype close = Find(list, kClose, gt + 1);
    if (close < 0) break;
    const QString tag = TagOfLink(list.sliced(linkAt, gt - linkAt), forecastHost);
    if (tag.isEmpty()) {
      // Unusable links are tested before the row limit, so they use up no rows, and the "more
      // than" note appears only when a further usable link really exists.
      ++dropped;
    } else if (r.Rows.size() >= kMaxRows) {
      r.Notes << QStringLiteral("more than %1 places listed; the rest are left out").arg(kMaxRows);
      break;
    } else {
      r.Rows.append({list.sliced(gt + 1, close - gt - 1).toString(), tag});
    }
    // Goes on from the closing tag, so link text is never searched for another link.
    at = Find(list, kLink, close);
  }
  if (dropped > 0)
    r.Notes << QStringLiteral("%1 listed places without an http link left out").arg(dropped);
}

// The station's position field "dd-mm-ssH" as signed degrees (the letter
// `negative` makes it negative). False when it holds no digit or no number.
bool ReadDms(QStringView field, QChar negative, double& out) {
  // A field needs the hemisphere letter and at least one character before it.
  if (field.size() < 2) return false;
  const QChar hemisphere = field.back();
  const QStringView dms = field.chopped(1);
  // Refuses fields such as "--N", whose parts are all empty, so that they do not pass for a
  // position at zero degrees.
  if (std::none_of(dms.begin(), dms.end(), [](QChar c) { return c.isDigit(); })) return false;
  // Parts the field leaves out stay 0, so "41-30N" reads as 41.5. With all three, "41-58-30N"
  // gives 30/3600 + 58/60 + 41 = 41.975.
  double part[3] = {0.0, 0.0, 0.0};
  qsizetype from = 0;
  for (int i = 0; i < 3 && from <= dms.size(); ++i) {
    qsizetype dash = FindChar(dms, QLatin1Char('-'), from);
    if (dash < 0) dash = dms.size();
    part[i] = txt::Val(dms.sliced(from, dash - from).toString());
    // After the last part this is one past the end, which stops the loop before sliced() could be
    // given a start outside the text.
    from = dash + 1;
  }
  double value = part[2] / 3600.0;
  value += part[1] / 60.0;
  value += part[0];
  // The sign goes on after the sum, so that minutes and seconds add to the size of a southern or
  // western position instead of reducing it. Any other letter leaves the value positive.
  if (hemisphere.toUpper() == negative) value = -value;
  if (!std::isfinite(value)) return false;
  // Written only on success; the caller's value is untouched when the field is refused.
  out = value;
  return true;
}

// Field n (1-based) of `text` split at every single blank.
QStringView BlankField(QStringView text, int n) {
  // Two blanks in a row enclose an empty field that still counts: in "a  b", field 2 is empty and
  // field 3 is "b".
  qsizetype from = 0;
  for (int i = 1; i < n; ++i) {
    const qsizetype blank = FindChar(text, QLatin1Char(' '), from);
    if (blank < 0) return {};
    from = blank + 1;
  }
  qsizetype end = FindChar(text, QLatin1Char(' '), from);
  if (end < 0) end = text.size();
  return text.sliced(from, end - from);
}

// The first occurrence of `c` at or after `from`, remembering the last
// answer: callers ask with starts that only grow, so the page is scanned once.
class CharFinder {
public:
  CharFinder(QStringView text, QChar c) : Text(text), C(c) {}
  qsizetype From(qsizetype from) {
    if (None) return -1;
    // The remembered hit is still the first one only because starts never go back; a smaller start
    // than the last one could skip an earlier hit.
    if (Last >= from) return Last;
    Last = FindChar(Text, C, from);
    // A miss is remembered too. Otherwise a list with no such character would be scanned to its
    // end again for every entry.
    if (Last < 0) None = true;
    return Last;
  }

private:
  QStringView Text;
  QChar C;
  qsizetype Last = -1;
  bool None = false;
};

// The same for a marker.
class MarkerFinder {
public:
  // Keeps a view, not a copy, so the text must outlive the finder.
  MarkerFinder(QStringView text, QLatin1StringView marker) : Text(text), Marker(marker) {}
  qsizetype From(qsizetype from) {
    if (None) return -1;
    if (Last >= from) return Last;
    Last = Find(Text, Marker, from);
    if (Last < 0) None = true;
    return Last;
  }

private:
  QStringView Text;
  QLatin1StringView Marker;
  qsizetype Last = -1;
  bool None = false;
};

constexpr QLatin1StringView kOption("<OPTION VALUE=");
// The option marker and the opening quote of its value.
constexpr qsizetype kOptionSkip = 15;
// The blank is part of the marker: a ">" followed directly by text does not start a label.
constexpr QLatin1StringView kLabelStart("> ");

} // namespace

// Takes ASCII letters and digits only, in exactly the given length. Accented letters and other
// scripts' digits fail, which is why StationPositionUrl can append a code without escaping it.
bool IsCode(QStringView code, int length) {
  if (code.size() != length) return false;
  return std::all_of(code.begin(), code.end(), [](QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
  });
}

// ---- the place search -----------------------------------------------------------

USPageKind ClassifyUSPage(QStringView page) {
  // The several-matches markers are tried first and win over the error text. A page with none of
  // the markers, even an empty one, counts as a single place; FindUSCodes then reports the codes
  // it lacks.
  for (const char* marker : {"<title>Choose Location", "Please select one of the following choices",
                             "More than one match was found"})
    if (Find(page, QLatin1StringView(marker)) >= 0) return USPageKind::SeveralMatches;
  if (Find(page, QLatin1StringView("An error has occurred in your search")) >= 0)
    return USPageKind::Error;
  return USPageKind::SinglePlace;
}

CodeRead FindUSAirportCode(QStringView page) {
  static constexpr QLatin1StringView kObHistory("obhistory/");
  static constexpr QLatin1StringView kObsHistory("obshistory.php?obvar=");
  static constexpr QLatin1StringView kGetObExt("getobext.php");
  static constexpr QLatin1StringView kSid("sid=");
  // The markers are tried in order of preference, not page order. The first one present decides:
  // if the text after it is no code, the others are not tried.
  qsizetype p = Find(page, kObHistory);
  if (p >= 0) return Taken(Normal(Slice(page, p + kObHistory.size(), 4)), 4);
  p = Find(page, kObsHistory);
  if (p >= 0) return Taken(Normal(Slice(page, p + kObsHistory.size(), 4)), 4);
  p = Find(page, kGetObExt);
  if (p < 0) return {};
  // Searched from the script name on, so an earlier "sid=" elsewhere on the page is not picked up.
  const qsizetype sid = Find(page, kSid, p);
  if (sid < 0) return {};
  const qsizetype valueAt = sid + kSid.size();
  const qsizetype amp = FindChar(page, QLatin1Char('&'), valueAt);
  if (amp < 0) return {};
  const QStringView value = page.sliced(valueAt, amp - valueAt);
  // Only blanks around four letters could still make a code; a longer value
  // is not worth copying.
  if (TrimBlanks(value).size() > 4) return {};
  QString code = value.toString();
  // Three letters get the leading K: "sid=abc&" gives "kabc", then "KABC". The length is taken
  // before trimming, so "ab " becomes "kab ", trims to three characters and is refused.
  if (value.size() == 3) code.prepend(QLatin1Char('k'));
  return Taken(Normal(code), 4);
}

CodeRead FindUSForecastCode(QStringView page) {
  static constexpr QLatin1StringView kWarnZone("warnzone=");
  static constexpr QLatin1StringView kZone("zone=");
  // Must come before the plain search, because "warnzone=" itself ends in "zone=" and would match
  // there as well.
  qsizetype p = Find(page, kWarnZone);
  if (p >= 0) return Taken(Normal(Slice(page, p + kWarnZone.size(), 6)), 6);
  for (p = Find(page, kZone); p >= 0; p = Find(page, kZone, p + 1)) {
    const QStringView six = Slice(page, p + kZone.size(), 6);
    // Only a value whose third character is Z is taken, so "zone=ABC012" is passed over and
    // "zone=abz012" gives "ABZ012". The size test keeps the index valid for a value cut off by the
    // page end.
    if (six.size() >= 3 && six[2].toUpper() == QLatin1Char('Z')) return Taken(Normal(six), 6);
  }
  return {};
}

CodeRead FindUSFIPSCode(QStringView page) {
  static constexpr QLatin1StringView kWarnCounty("warncounty=");
  static constexpr QLatin1StringView kCounty("county=");
  // As with the zones, the longer marker ends in this one, so this search matters only when the
  // longer one is absent.
  qsizetype p = Find(page, kWarnCounty);
  if (p >= 0) return Taken(Normal(Slice(page, p + kWarnCounty.size(), 6)), 6);
  p = Find(page, kCounty);
  if (p >= 0) return Taken(Normal(Slice(page, p + kCounty.size(), 6)), 6);
  return {};
}

CodeRead FindUSRadarCode(QStringView page) {
  for (const char* marker : {"DS.p19r0/", "DS.p37cr/"}) {
    const QLatin1StringView m(marker);
    const qsizetype p = Find(page, m);
    // Three characters after the marker are skipped and the next four are the code:
    // "DS.p19r0/xx.kabc" gives "KABC".
    if (p >= 0) return Taken(Normal(Slice(page, p + m.size() + 3, 4)), 4);
  }
  static constexpr QLatin1StringView kRid("radar.php?rid=");
  const qsizetype p = Find(page, kRid);
  // This link carries three characters, so the K is put in front: "rid=abc" gives "KABC". If a
  // blank is trimmed off, the result is too short and is refused.
  if (p >= 0) return Taken(QStringLiteral("K") + Normal(Slice(page, p + kRid.size(), 3)), 4);
  return {};
}

MultipleCodesResult ParseMultipleCodes(QStringView page, const QString& forecastHost) {
  MultipleCodesResult r;
  static constexpr QLatin1StringView kMoreThanOne("More than one match was found");
  static constexpr QLatin1StringView kEndContent("<!-- End Web Content -->");
  const qsizetype more = Find(page, kMoreThanOne);
  if (more >= 0) {
    // The end mark is required here, as nothing else bounds the list. The table form below is more
    // lenient: without "</table>" it runs to the end of the page.
    const qsizetype end = Find(page, kEndContent, more);
    if (end < 0) {
      r.Reason = QStringLiteral("the list of places has no end mark");
      return r;
    }
    // "href = " is written with or without blanks around the equals sign.
    const QString list = txt::ReplaceAll(page.sliced(more, end - more).toString(),
                                         QStringLiteral(" = "), QStringLiteral("="));
    // The list is a local copy, which is fine because WalkLinks copies names and tags into the
    // rows.
    WalkLinks(list, forecastHost, r);
  } else {
    const qsizetype form = Find(page, QLatin1StringView("</form>"));
    const qsizetype table = Find(page, QLatin1StringView("<table"), form);
    // If the form is missing, its -1 has already made the table search fail as well.
    if (form < 0 || table < 0) {
      r.Reason = QStringLiteral("the page of places has no list");
      return r;
    }
    const qsizetype tableEnd = Find(page, QLatin1StringView("</table>"), table);
    WalkLinks(page.sliced(table, (tableEnd < 0 ? page.size() : tableEnd) - table), forecastHost, r);
  }
  r.Found = !r.Rows.isEmpty();
  if (!r.Found) r.Reason = QStringLiteral("the list names no place with a usable link");
  return r;
}

USCodesResult FindUSCodes(QStringView page, const QString& forecastHost) {
  USCodesResult r;
  r.Kind = ClassifyUSPage(page);
  switch (r.Kind) {
  case USPageKind::SeveralMatches:
    r.Matches = ParseMultipleCodes(page, forecastHost);
    // A list with no usable row is as much a failed look-up as an error page.
    r.BadLookup = !r.Matches.Found;
    r.Reason = r.Matches.Reason;
    return r;
  case USPageKind::Error:
    r.BadLookup = true;
    r.Reason = QStringLiteral("the place search found no such place");
    return r;
  case USPageKind::SinglePlace:
    break;
  }
  r.CondCode = FindUSAirportCode(page);
  r.FCSTCode = FindUSForecastCode(page);
  r.CountyCode = FindUSFIPSCode(page);
  r.RadarCode = FindUSRadarCode(page);
  // The county code is deliberately absent from this test: a page without one still counts as a
  // good look-up. Without station and radar codes the reason reads "no station, no radar site code
  // on the page".
  QStringList missing;
  if (!r.CondCode.Found) missing << QStringLiteral("station");
  if (!r.FCSTCode.Found) missing << QStringLiteral("forecast zone");
  if (!r.RadarCode.Found) missing << QStringLiteral("radar site");
  r.BadLookup = !missing.isEmpty();
  r.StartStationLookup = !r.BadLookup;
  if (r.BadLookup)
    r.Reason = QStringLiteral("no ") + missing.join(QStringLiteral(", no ")) +
               QStringLiteral(" code on the page");
  return r;
}

// ---- the station's position -----------------------------------------------------

LatLongResult FindLatLong(QStringView page) {
  LatLongResult r;
  static constexpr QLatin1StringView kPosition("Station Position:");
  static constexpr QLatin1StringView kBold("<B>");
  static constexpr QLatin1StringView kBoldEnd("</B>");
  // Each search starts after the previous hit and a miss carries through as -1, so testing the
  // last position covers all three.
  const qsizetype at = Find(page, kPosition);
  const qsizetype bold = at < 0 ? -1 : Find(page, kBold, at + kPosition.size());
  const qsizetype end = bold < 0 ? -1 : Find(page, kBoldEnd, bold + kBold.size());
  if (end < 0) {
    r.Reason = QStringLiteral("the page gives no station position");
    return r;
  }
  const QStringView position = page.sliced(bold + kBold.size(), end - bold - kBold.size());
  double lat = 0.0;
  double lon = 0.0;
  // The latitude is field 1 and the longitude field 3, so exactly two blanks must separate them,
  // with or without text in between.
  if (!ReadDms(BlankField(position, 1), QLatin1Char('S'), lat) ||
      !ReadDms(BlankField(position, 3), QLatin1Char('W'), lon)) {
    r.Reason = QStringLiteral("the station position cannot be read");
    return r;
  }
  if (std::fabs(lat) > 90.0 || std::fabs(lon) > 180.0) {
    r.Reason = QStringLiteral("the station position lies outside the globe");
    return r;
  }
  r.Found = true;
  r.Lat = lat;
  r.Long = lon;
  r.LatText = txt::Format(lat, QStringLiteral("-##0.0000"));
  r.LongText = txt::Format(lon, QStringLiteral("-##0.0000"));
  return r;
}

// ---- the country list and a country's page --------------------------------------

CountryListResult FindCountries(QStringView text) {
  CountryListResult r;
  static constexpr QLatin1StringView kSelect("Select a country");
  static constexpr QLatin1StringView kOptionEnd("</OPTION>");
  const qsizetype select = Find(text, kSelect);
  // The marker and the one character after it are skipped; without it the
  // list is looked for from the 17th character on.
  const qsizetype from = select < 0 ? 16 : select + kSelect.size() + 1;
  qsizetype at = Find(text, kOption, from);
  MarkerFinder optionEnd(text, kOptionEnd);
  // The heading row has no code. It is always present from here on, so fewer than two rows means
  // no country was found.
  r.Rows.append({QString::fromLatin1(kPickACountryRow), QString()});
  while (at >= 0) {
    if (r.Rows.size() >= kMaxRows) {
      r.Notes
          << QStringLiteral("more than %1 countries listed; the rest are left out").arg(kMaxRows);
      break;
    }
    const qsizetype codeAt = at + kOptionSkip;
    // The code is stored unchecked; CountryPageUrl escapes it when it builds the address.
    const QString code = Slice(text, codeAt, 2).toString();
    const qsizetype gt = Find(text, kLabelStart, codeAt);
    if (gt < 0) break;
    const qsizetype nameAt = gt + kLabelStart.size();
    const qsizetype close = optionEnd.From(nameAt);
    if (close < 0) break;
    // The length is capped before the text is copied, so a distant closing tag cannot produce a
    // huge name.
    QString name = text.sliced(nameAt, std::min<qsizetype>(close - nameAt, kMaxLabel)).toString();
    name.remove(QLatin1Char('\n'));
    name.remove(QLatin1Char('\t'));
    r.Rows.append({name, code});
    // Goes on from the name, not from the closing tag, so an option whose own closing tag is
    // missing does not hide the next one.
    at = Find(text, kOption, nameAt);
  }
  if (r.Rows.size() < 2) {
    // Removes the heading too, so a failed read returns no rows at all.
    r.Rows.clear();
    r.Reason = QStringLiteral("the country list names no country");
    return r;
  }
  r.Found = true;
  r.StatusText = QString::fromLatin1(kCountryListReady);
  return r;
}

CityListResult FindNonUSCities(QStringView page) {
  CityListResult r;
  static constexpr QLatin1StringView kListName("NAME=\"cccc\"");
  static constexpr QLatin1StringView kSelectEnd("</select>");
  const qsizetype name = Find(page, kListName);
  const qsizetype listAt = name < 0 ? -1 : name + kListName.size();
  const qsizetype selectEnd = listAt < 0 ? -1 : Find(page, kSelectEnd, listAt);
  // The list runs up to and including the "<" of "</select>".
  const QStringView list =
      selectEnd < 0 ? QStringView() : page.sliced(listAt, selectEnd + 1 - listAt);
  // Without a complete list the view is empty, the search finds nothing and the placeholder row
  // below is used.
  qsizetype at = Find(list, kOption);
  CharFinder cr(list, QLatin1Char('\r'));
  CharFinder lf(list, QLatin1Char('\n'));
  int dropped = 0;
  while (at >= 0) {
    if (r.Rows.size() >= kMaxRows) {
      r.Notes << QStringLiteral("more than %1 cities listed; the rest are left out").arg(kMaxRows);
      break;
    }
    const qsizetype codeAt = at + kOptionSkip;
    const QStringView code = Slice(list, codeAt, 4);
    const qsizetype gt = Find(list, kLabelStart, codeAt);
    if (gt < 0) break;
    const qsizetype labelAt = gt + kLabelStart.size();
    // To the line end; 9 characters when no line end follows.
    qsizetype lineEnd = cr.From(labelAt);
    // The carriage return is tried first so that "\r\n" leaves none at the end of the label. The
    // line feed serves only when no carriage return follows.
    if (lineEnd < 0) lineEnd = lf.From(labelAt);
    const qsizetype length = lineEnd < 0 ? 9 : lineEnd - labelAt;
    // Unlike a country code, the station code must be valid or its row is left out, and it keeps
    // the case it has on the page.
    if (IsCode(code, 4))
      r.Rows.append({Slice(list, labelAt, std::min<qsizetype>(length, kMaxLabel)).toString(),
                     code.toString()});
    else
      ++dropped;
    at = Find(list, kOption, labelAt);
  }
  if (dropped > 0)
    r.Notes << QStringLiteral("%1 cities without a station code left out").arg(dropped);
  if (r.Rows.isEmpty()) {
    // A failed read still returns one row to show, while Found stays false. Its code is the one
    // StationPositionUrl answers with an empty address.
    r.Rows.append({QString::fromLatin1(kNoCitiesRow), QString::fromLatin1(kNoStation)});
    r.Reason = selectEnd < 0 ? QStringLiteral("the country page has no list of cities")
                             : QStringLiteral("the country page lists no city with a station");
    return r;
  }
  r.Found = true;
  r.SelectFirst = true;
  return r;
}

NonUSPageResult ReturnFromNonUSSocket(QStringView page) {
  NonUSPageResult r;
  // This phrase alone tells the two kinds of page apart. The country search starts at it, so
  // matches further up the page are ignored, and only one of the two results is filled.
  const qsizetype worldWide = Find(page, QLatin1StringView("world-wide"));
  r.IsCountryList = worldWide >= 0;
  if (r.IsCountryList)
    r.Countries = FindCountries(page.sliced(worldWide));
  else
    r.Cities = FindNonUSCities(page);
  return r;
}

// ---- look-up addresses ----------------------------------------------------------

QString StationPositionUrl(const QString& stationHost, const QString& code) {
  const QString station = txt::Trim(code).toUpper();
  // An empty address means there is no station to look up, so callers must test for it.
  if (!IsCode(station, 4) || station == QLatin1String(kNoStation)) return {};
  return QStringLiteral("http://") + stationHost +
         QStringLiteral("/cgi-bin/nsd_lookup.pl?station=") + station;
}

QString CountryPageUrl(const QString& stationHost, const QString& countryCode) {
  // Escaping keeps the code within one path segment: a "/" in it becomes "%2F".
  return QStringLiteral("http://") + stationHost + QStringLiteral("/weather/") +
         QString::fromLatin1(QUrl::toPercentEncoding(countryCode)) + QStringLiteral("_cc.html");
}

QString CountryListUrl(const QString& stationHost) {
  return QStringLiteral("http://") + stationHost + QStringLiteral("/international.html");
}

// ---- following the place search -------------------------------------------------

LookupStep NextLookupStep(const QString& requestUrl, int status, const QString& location,
                          QStringView page, int hops) {
  LookupStep step;
  static constexpr QLatin1StringView kScheme("http://");
  static constexpr QLatin1StringView kScript("document.location.replace");
  static constexpr QLatin1StringView kScriptOpen("document.location.replace('");
  static constexpr QLatin1StringView kScriptClose("')</script>");
  const auto failed = [&step](const QString& reason) {
    step.What = LookupStep::Kind::Failed;
    step.Reason = reason;
    return step;
  };
  // The first request names no scheme (the request adds it); the address
  // kept as the city's forecast page must be whole.
  const bool hasScheme = requestUrl.startsWith(kScheme, Qt::CaseInsensitive);
  const QString whole = hasScheme ? requestUrl : kScheme + requestUrl;
  // Tested before the hop limit, so a final page reached after the last permitted redirect is
  // still accepted. A 302 takes precedence over a script on the same page.
  const bool redirect = status == 302 || Find(page, kScript) >= 0;
  if (!redirect) {
    step.Url = whole;
    return step;
  }
  if (hops >= kMaxRedirects)
    return failed(QStringLiteral("more than %1 redirects").arg(kMaxRedirects));

  if (status == 302) {
    // Resolved against the whole address, because a relative location needs a base with a scheme
    // and host.
    const QString next = net::ResolveRedirect(whole, location);
    if (next.isEmpty())
      return failed(location.trimmed().isEmpty()
                        ? QStringLiteral("302 answer without a location")
                        : QStringLiteral("302 answer to a non-http location"));
    step.What = LookupStep::Kind::Follow;
    step.Url = next;
    return step;
  }

  // The looser marker above has already shown that this is a redirect, so a target in another form
  // is reported as a failure instead of the page being taken as the answer.
  const qsizetype open = Find(page, kScriptOpen);
  const qsizetype close = open < 0 ? -1 : Find(page, kScriptClose, open + kScriptOpen.size());
  if (close < 0) return failed(QStringLiteral("script redirect without a readable target"));
  const QStringView target =
      page.sliced(open + kScriptOpen.size(), close - open - kScriptOpen.size());
  // An empty target fails here too, as does a full address.
  if (!target.startsWith(QLatin1Char('/')) ||
      std::any_of(target.begin(), target.end(), IsControlOrBlank))
    return failed(QStringLiteral("script redirect to a target that is not a path on the host"));
  // The request URL's scheme and host.
  const qsizetype hostAt = kScheme.size();
  qsizetype hostEnd = hostAt;
  while (hostEnd < whole.size() && whole[hostEnd] != QLatin1Char('/') &&
         whole[hostEnd] != QLatin1Char('?') && whole[hostEnd] != QLatin1Char('#'))
    ++hostEnd;
  if (hostEnd == hostAt) return failed(QStringLiteral("request URL without a host"));
  step.What = LookupStep::Kind::Follow;
  step.Url = whole.left(hostEnd) + target;
  return step;
}

} // namespace LookupPages
