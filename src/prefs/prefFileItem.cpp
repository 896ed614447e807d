#include "prefs/prefFileItem.h"

#include "platform/Exceptions.h"
#include "platform/Log.h"
#include "platform/ReplaceFile.h"
#include "platform/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringView>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr QChar CR = u'\r';

// The blanks a header may hold around its name.
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// A byte that is not part of UTF-8 text (older files may hold an 8-bit
// character set) is held as the lone low surrogate 0xDC00 plus the byte,
// which no decoded text holds, so that a save writes it back as it came.
constexpr char16_t KeptByteBase = 0xDC00;

bool IsKeptByte(QStringView text, qsizetype i) {
  const char16_t c = text[i].unicode();
  return c >= KeptByteBase + 0x80 && c <= KeptByteBase + 0xFF &&
         (i == 0 || !text[i - 1].isHighSurrogate());
}

bool HoldsKeptByte(QStringView text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (IsKeptByte(text, i)) return true;
  }
  return false;
}

// Strict UTF-8: overlong forms, encoded surrogates and code points beyond
// U+10FFFF are no text, so their bytes are kept one by one.
QString DecodeKeepingBytes(const QByteArray& bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype size = bytes.size();
  QString text;
  text.reserve(size);
  qsizetype i = 0;
  while (i < size) {
    const unsigned char lead = b[i];
    if (lead < 0x80) {
      text += QChar(char16_t(lead));
      ++i;
      continue;
    }
    int length = 0;
    char32_t code = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    bool valid = length > 0 && i + length <= size;
    for (int k = 1; valid && k < length; ++k) {
      const unsigned char next = b[i + k];
      valid = next >= (k == 1 ? low : 0x80) && next <= (k == 1 ? high : 0xBF);
      code = (code << 6) | (next & 0x3F);
    }
    if (!valid) {
      text += QChar(char16_t(KeptByteBase + lead));
      ++i;
      continue;
    }
    if (QChar::requiresSurrogates(code)) {
      text += QChar(QChar::highSurrogate(code));
      text += QChar(QChar::lowSurrogate(code));
    } else {
      text += QChar(char16_t(code));
    }
    i += length;
  }
  return text;
}

QByteArray EncodeKeepingBytes(QStringView text) {
  QByteArray bytes;
  bytes.reserve(text.size() + text.size() / 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    char32_t code = c;
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
      ++i;
    } else if (IsKeptByte(text, i)) {
      bytes += char(c - KeptByteBase);
      continue;
    } else if (QChar::isSurrogate(c)) {
      code = QChar::ReplacementCharacter;
    }
    if (code < 0x80) {
      bytes += char(code);
    } else if (code < 0x800) {
      bytes += char(0xC0 | (code >> 6));
      bytes += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      bytes += char(0xE0 | (code >> 12));
      bytes += char(0x80 | ((code >> 6) & 0x3F));
      bytes += char(0x80 | (code & 0x3F));
    } else {
      bytes += char(0xF0 | (code >> 18));
      bytes += char(0x80 | ((code >> 12) & 0x3F));
      bytes += char(0x80 | ((code >> 6) & 0x3F));
      bytes += char(0x80 | (code & 0x3F));
    }
  }
  return bytes;
}

// The program sees a kept byte as its Latin-1 character.
QString Readable(QStringView text) {
  QString readable = text.toString();
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (IsKeptByte(text, i)) readable[i] = QChar(char16_t(text[i].unicode() - KeptByteBase));
  }
  return readable;
}

// A lone surrogate from the program would pass for a kept byte; it becomes
// U+FFFD, as any conversion to UTF-8 makes it.
QString WellFormed(const QString& text) {
  QString clean = text;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (!text[i].isSurrogate()) continue;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;
    else
      clean[i] = QChar::ReplacementCharacter;
  }
  return clean;
}

// Names match in any letter case, a kept byte as its Latin-1 character.
bool SameName(QStringView inFile, QStringView name) {
  if (inFile.size() != name.size()) return false;
  if (!HoldsKeptByte(inFile)) return inFile.compare(name, Qt::CaseInsensitive) == 0;
  return QStringView(Readable(inFile)).compare(name, Qt::CaseInsensitive) == 0;
}

// CR LF and lone LF become CR: a file edited by hand on Linux reads like one
// the program wrote.
QString NormalizeLineEnds(QString text) {
  if (!text.contains(u'\n')) return text;
  return txt::ToCR(text);
}

// A key ends at its first "=", a line that begins with "[" is a header, a
// header's name ends at its "]", and every name ends with its line: a name
// that breaks one of these would read back as other items or sections.
QString KeyFault(const QString& key) {
  if (key.isEmpty()) return QStringLiteral("the key is empty");
  if (key.contains(u'=')) return QStringLiteral("the key holds \"=\"");
  if (key.contains(CR) || key.contains(u'\n')) return QStringLiteral("the key holds a line end");
  if (key.startsWith(u'[')) return QStringLiteral("the key begins with \"[\"");
  return {};
}

QString SectionFault(const QString& section) {
  if (section.isEmpty()) return QStringLiteral("the section name is empty");
  if (section.contains(u']')) return QStringLiteral("the section name holds \"]\"");
  if (section.contains(CR) || section.contains(u'\n'))
    return QStringLiteral("the section name holds a line end");
  if (IsBlank(section.front()) || IsBlank(section.back()))
    return QStringLiteral("the section name begins or ends with a blank");
  return {};
}

// Line ends shown as text keep the log one line per entry.
QString Visible(QString name) {
  name.replace(CR, QStringLiteral("\\r"));
  name.replace(u'\n', QStringLiteral("\\n"));
  return name;
}

// Logs why and answers true when the names cannot stand in the file.
bool Refused(const QString& what, const QString& section, const QString* key) {
  QString why = SectionFault(section);
  if (why.isEmpty() && key) why = KeyFault(*key);
  if (why.isEmpty()) return false;
  QString where = QStringLiteral("section \"") + Visible(section) + u'"';
  if (key) where += QStringLiteral(", key \"") + Visible(*key) + u'"';
  Log::Write(QStringLiteral("Preferences ") + what + QStringLiteral(" refused: ") + why + u' ' +
             u'(' + where + u')');
  return true;
}

// The largest file taken for a preferences file: many times what the most
// cities and images the program keeps take.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

QString IsAFolder() { return QStringLiteral("is a folder"); }
QString NotPreferences() { return QStringLiteral("not a preferences file"); }

// The reason for a failed open or look-up of `path` in the words a person
// uses: a link that reaches no file (missing, or leading round in a circle)
// leads nowhere.
QString ReasonFor(int error, const QString& path) {
  if (error == EACCES || error == EPERM) return QStringLiteral("permission denied");
  if (error == EISDIR) return IsAFolder();
  if ((error == ENOENT || error == ELOOP || error == ENOTDIR) && QFileInfo(path).isSymLink())
    return QStringLiteral("link to nowhere");
  return SystemText(error);
}
} // namespace

QString prefFileItem::DefaultFileName() { return QStringLiteral("org.stratovane.StratovaneX"); }

QString prefFileItem::PreferencesFolder() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (folder.isEmpty()) throw RuntimeException(QStringLiteral("No preferences folder"));
  return folder;
}

QString prefFileItem::CommentLine() {
  return QStringLiteral("# Stratovane preferences, rewritten whole on every save");
}

qsizetype prefFileItem::NextLine(qsizetype pos) const {
  const qsizetype end = LineEnd(pos);
  return end < fileText.size() ? end + 1 : end;
}

qsizetype prefFileItem::LineEnd(qsizetype pos) const {
  const qsizetype cr = fileText.indexOf(CR, pos);
  return cr < 0 ? fileText.size() : cr;
}

// The text as names are compared in it: a kept byte as its Latin-1
// character, every character case folded alone (as a case-insensitive
// comparison folds it), so that equal names give equal keys. The length stays
// that of the text, so positions carry over.
static QString Folded(QStringView text) {
  QString out(text.size(), Qt::Uninitialized);
  char16_t* o = reinterpret_cast<char16_t*>(out.data());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      const char32_t code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
      const char32_t folded = QChar::toCaseFolded(code);
      const char32_t keep = QChar::requiresSurrogates(folded) ? folded : code;
      o[i] = QChar::highSurrogate(keep);
      o[i + 1] = QChar::lowSurrogate(keep);
      ++i;
      continue;
    }
    if (c < 0x80) {
      o[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
      continue;
    }
    const char16_t plain = IsKeptByte(text, i) ? char16_t(c - KeptByteBase) : c;
    const char32_t folded = QChar::toCaseFolded(char32_t(plain));
    o[i] = QChar::requiresSurrogates(folded) ? plain : char16_t(folded);
  }
  return out;
}

// A header line is "[", the name and "]", with blanks or tabs allowed
// before and after each bracket. The name's start and end in the line, or
// nothing for any other line.
static std::optional<std::pair<qsizetype, qsizetype>> HeaderName(QStringView line) {
  qsizetype begin = 0;
  qsizetype end = line.size();
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && IsBlank(line[end - 1])) --end;
  if (end - begin < 2 || line[begin] != u'[' || line[end - 1] != u']') return std::nullopt;
  ++begin;
  --end;
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && IsBlank(line[end - 1])) --end;
  return std::make_pair(begin, end);
}

// One walk over the text finds every header line and where its section
// ends; a section's keys are found on its first look-up. A header is a whole
// line: "[A]x" is no header of section "A", and a value holding "[" can
// neither end a section early nor pose as a header. A line that begins with
// "[" ends the section before it, header or not.
void prefFileItem::EnsureIndex() const {
  if (!fileText.isEmpty() && m_indexedText.isSharedWith(fileText)) return;
  m_headerIndex.clear();
  m_sections.clear();
  m_headers.clear();
  m_indexedText = fileText;
  m_folded = Folded(fileText);
  const qsizetype size = fileText.size();
  for (qsizetype pos = 0; pos < size; pos = NextLine(pos)) {
    const qsizetype end = LineEnd(pos);
    const auto name = HeaderName(QStringView(fileText).sliced(pos, end - pos));
    if (fileText.at(pos) != u'[' && !name) continue;
    if (!m_sections.empty()) m_sections.back().where.bodyEnd = pos;
    IndexedSection s;
    s.where.headerStart = pos;
    s.where.bodyStart = NextLine(pos);
    s.where.bodyEnd = size;
    if (name) {
      s.nameStart = pos + name->first;
      s.nameEnd = pos + name->second;
      const QStringView key = QStringView(m_folded).sliced(s.nameStart, s.nameEnd - s.nameStart);
      if (!m_headerIndex.contains(key)) m_headerIndex.insert(key, qsizetype(m_sections.size()));
      m_headers.push_back(m_sections.size());
    }
    m_sections.push_back(std::move(s));
  }
}

std::optional<size_t> prefFileItem::FindSection(const QString& section) const {
  EnsureIndex();
  const auto hit = m_headerIndex.constFind(QStringView(Folded(section)));
  if (hit == m_headerIndex.constEnd()) return std::nullopt;
  const IndexedSection& s = m_sections[size_t(hit.value())];
  // Equal keys are equal names; checked all the same, as it costs one line.
  if (!SameName(QStringView(fileText).sliced(s.nameStart, s.nameEnd - s.nameStart), section))
    return std::nullopt;
  return size_t(hit.value());
}

// Keys count only at the start of a line, so "Top" is never found inside
// "RadarTop=" nor inside a value that holds "top=". A key holds no "=", so a
// line begins with the key and "=" exactly when the text before its first
// "=" is the key.
std::optional<prefFileItem::Item> prefFileItem::FindItem(size_t section, const QString& key) const {
  IndexedSection& s = m_sections[section];
  if (!s.keysIndexed) {
    s.keysIndexed = true;
    for (qsizetype pos = s.where.bodyStart; pos < s.where.bodyEnd; pos = NextLine(pos)) {
      const qsizetype end = LineEnd(pos);
      const qsizetype equals = QStringView(fileText).sliced(pos, end - pos).indexOf(u'=');
      if (equals < 0) continue;
      const QStringView name = QStringView(m_folded).sliced(pos, equals);
      if (!s.keys.contains(name)) s.keys.insert(name, pos);
    }
  }
  const auto hit = s.keys.constFind(QStringView(Folded(key)));
  if (hit == s.keys.constEnd()) return std::nullopt;
  const QString keyText = key + u'=';
  if (!SameName(QStringView(fileText).sliced(hit.value(), keyText.size()), keyText))
    return std::nullopt;
  Item item;
  item.lineStart = hit.value();
  item.valueStart = hit.value() + keyText.size();
  item.valueEnd = LineEnd(item.valueStart);
  return item;
}

QStringList prefFileItem::sectionNames() const {
  EnsureIndex();
  QStringList names;
  names.reserve(qsizetype(m_headers.size()));
  for (const size_t i : m_headers) {
    const IndexedSection& s = m_sections[i];
    names << Readable(QStringView(fileText).sliced(s.nameStart, s.nameEnd - s.nameStart));
  }
  return names;
}

bool prefFileItem::holdsItems(qsizetype header) const {
  EnsureIndex();
  if (header < 0 || header >= qsizetype(m_headers.size())) return false;
  const Section& s = m_sections[m_headers[size_t(header)]].where;
  for (qsizetype pos = s.bodyStart; pos < s.bodyEnd; pos = NextLine(pos))
    if (QStringView(fileText).sliced(pos, LineEnd(pos) - pos).indexOf(u'=') > 0) return true;
  return false;
}

qsizetype prefFileItem::strayItems() const {
  EnsureIndex();
  qsizetype stray = 0;
  const auto count = [&](qsizetype from, qsizetype to) {
    for (qsizetype pos = from; pos < to; pos = NextLine(pos)) {
      const QStringView line = QStringView(fileText).sliced(pos, LineEnd(pos) - pos);
      if (!line.startsWith(u'#') && line.indexOf(u'=') > 0) ++stray;
    }
  };
  count(0, m_sections.empty() ? fileText.size() : m_sections.front().where.headerStart);
  for (const IndexedSection& s : m_sections)
    if (s.nameStart < 0) count(s.where.bodyStart, s.where.bodyEnd);
  return stray;
}

void prefFileItem::renameSections(const QList<std::pair<qsizetype, QString>>& renames) {
  EnsureIndex();
  QList<std::pair<qsizetype, QString>> lines; // header line start, new header line
  for (const auto& [header, nameGiven] : renames) {
    const QString name = WellFormed(nameGiven);
    if (header < 0 || header >= qsizetype(m_headers.size()) ||
        Refused(QStringLiteral("section renaming"), name, nullptr))
      continue;
    lines.append({m_sections[m_headers[size_t(header)]].where.headerStart, u'[' + name + u']'});
  }
  if (lines.isEmpty()) return;
  std::sort(lines.begin(), lines.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  // One pass over the text, however many headers change.
  QString text;
  text.reserve(fileText.size() + 16 * lines.size());
  qsizetype from = 0;
  for (const auto& [start, header] : lines) {
    if (start < from) continue;
    text += QStringView(fileText).sliced(from, start - from);
    text += header;
    from = LineEnd(start);
  }
  text += QStringView(fileText).sliced(from);
  fileText = text;
  saved = false;
}

QString prefFileItem::readItem(const QString& sectionName, const QString& keyName) const {
  const QString section = WellFormed(sectionName);
  const QString key = WellFormed(keyName);
  // A name that cannot be written names no item.
  if (!SectionFault(section).isEmpty() || !KeyFault(key).isEmpty()) return {};
  const auto s = FindSection(section);
  if (!s) return {};
  const auto item = FindItem(*s, key);
  if (!item) return {};
  return Readable(
      QStringView(fileText).sliced(item->valueStart, item->valueEnd - item->valueStart));
}

void prefFileItem::writeItem(const QString& sectionName, const QString& keyName,
                             const QString& value) {
  const QString section = WellFormed(sectionName);
  const QString key = WellFormed(keyName);
  if (Refused(QStringLiteral("item"), section, &key)) return;
  QString clean = WellFormed(value);
  clean.replace(CR, u' ');
  clean.replace(u'\n', u' ');
  saved = false;

  const auto found = FindSection(section);
  if (!found) {
    fileText += CR + u'[' + section + u']' + CR + key + u'=' + clean + CR;
    return;
  }
  if (const auto item = FindItem(*found, key)) {
    fileText.replace(item->valueStart, item->valueEnd - item->valueStart, clean);
    return;
  }
  const Section s = m_sections[*found].where;
  QString line = key + u'=' + clean + CR;
  // Only the last section of a file without its final CR lacks a line end
  // before the place of the new line.
  if (s.bodyEnd > 0 && fileText.at(s.bodyEnd - 1) != CR) line.prepend(CR);
  fileText.insert(s.bodyEnd, line);
}

void prefFileItem::appendItem(const QString& sectionName, const QString& keyName,
                              const QString& value) {
  const QString section = WellFormed(sectionName);
  const QString key = WellFormed(keyName);
  if (Refused(QStringLiteral("item"), section, &key)) return;
  QString clean = WellFormed(value);
  clean.replace(CR, u' ');
  clean.replace(u'\n', u' ');
  saved = false;
  if (m_lastAppended.isNull() || section.compare(m_lastAppended, Qt::CaseInsensitive) != 0) {
    if (!fileText.isEmpty() && !fileText.endsWith(CR)) fileText += CR;
    fileText += CR + u'[' + section + u']' + CR;
    m_lastAppended = section;
  }
  fileText += key + u'=' + clean + CR;
}

void prefFileItem::appendBoolean(const QString& section, const QString& key, bool value) {
  appendItem(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void prefFileItem::deleteItem(const QString& sectionName, const QString& keyName) {
  const QString section = WellFormed(sectionName);
  const QString key = WellFormed(keyName);
  if (Refused(QStringLiteral("item deletion"), section, &key)) return;
  saved = false;
  const auto s = FindSection(section);
  if (!s) return;
  const auto item = FindItem(*s, key);
  if (!item) return;
  const qsizetype end = item->valueEnd < fileText.size() ? item->valueEnd + 1 : item->valueEnd;
  fileText.remove(item->lineStart, end - item->lineStart);
}

void prefFileItem::deleteSection(const QString& sectionName) {
  const QString section = WellFormed(sectionName);
  if (Refused(QStringLiteral("section deletion"), section, nullptr)) return;
  saved = false;
  const auto found = FindSection(section);
  if (!found) return;
  const Section s = m_sections[*found].where;
  qsizetype start = s.headerStart;
  // The last section takes the empty line before it along, so that the text
  // keeps no trailing empty line; a middle one leaves the empty line that ends
  // its own text before the next header.
  if (s.bodyEnd == fileText.size() && start > 0 && fileText.at(start - 1) == CR) --start;
  fileText.remove(start, s.bodyEnd - start);
}

void prefFileItem::clear() {
  fileText = CommentLine() + CR;
  m_lastAppended = QString();
  saved = false;
}

int prefFileItem::getText(const QString& name) {
  m_lastAppended = QString();
  fileInfo = QDir(PreferencesFolder()).filePath(name);
  const QFileInfo info(fileInfo);
  if (!info.exists() && !info.isSymLink()) {
    fileText = CommentLine() + CR;
    if (!WriteFile(fileInfo, EncodeKeepingBytes(QString(fileText + CR))))
      throw Unusable(fileInfo, saveError, false);
    saved = true;
    return 1;
  }
  // Opened without waiting, so that a pipe or a device in the file's place is
  // told of rather than waited on.
  const int fd = ::open(QFile::encodeName(fileInfo).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw Unusable(fileInfo, ReasonFor(errno, fileInfo), true);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int error = errno;
    ::close(fd);
    throw Unusable(fileInfo, SystemText(error), true);
  }
  if (!S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
    ::close(fd);
    throw Unusable(fileInfo, S_ISDIR(st.st_mode) ? IsAFolder() : NotPreferences(), true);
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    throw Unusable(fileInfo, file.errorString(), true);
  }
  // Read in blocks into a buffer the size the file says it has: asking for
  // the whole cap at once would allocate 64 MiB for every read.
  QByteArray bytes;
  bytes.reserve(qsizetype(st.st_size) + 1);
  constexpr qint64 kBlock = 64 * 1024;
  while (bytes.size() <= kMaxFileBytes) {
    const QByteArray block = file.read(std::min(kBlock, kMaxFileBytes + 1 - bytes.size()));
    if (block.isEmpty()) break;
    bytes += block;
  }
  if (file.error() != QFileDevice::NoError) throw Unusable(fileInfo, file.errorString(), true);
  if (bytes.size() > kMaxFileBytes) throw Unusable(fileInfo, NotPreferences(), true);
  fileText = NormalizeLineEnds(DecodeKeepingBytes(bytes));
  // Only the CR that closes the file goes: a file whose last line lacks its
  // line end keeps its last character.
  if (fileText.endsWith(CR)) fileText.chop(1);
  saved = true;
  return 0;
}

bool prefFileItem::putText() {
  if (fileInfo.isEmpty()) throw NilObjectException(QStringLiteral("No preferences file is bound"));
  if (!WriteFile(fileInfo, EncodeKeepingBytes(QString(fileText + CR)))) return false;
  saved = true;
  return true;
}

QString prefFileItem::FileNamed(const QString& path, QString* why) {
  if (!QFileInfo(path).isSymLink()) return path;
  char* real = ::realpath(QFile::encodeName(path).constData(), nullptr);
  if (!real) {
    if (why) *why = ReasonFor(errno, path);
    return QString();
  }
  const QString target = QFile::decodeName(real);
  std::free(real);
  return target;
}

bool prefFileItem::WriteFile(const QString& path, const QByteArray& bytes) {
  saveError.clear();
  const auto fail = [&](const QString& why) {
    saveError = why;
    Log::Write(QStringLiteral("Preferences file not saved: ") + path + u": " + why);
    return false;
  };
  // A save writes what the path names: through symbolic links (a dotfile
  // manager's), their final target is replaced and the links stay.
  QString why;
  const QString target = FileNamed(path, &why);
  if (target.isEmpty()) return fail(why);
  const QFileInfo existing(target);
  if (existing.isDir()) return fail(IsAFolder());
  if (existing.exists() && !existing.isFile()) return fail(NotPreferences());
  // Replacing the file takes only a writable folder, and root may write any
  // file; a file marked read-only is left alone all the same.
  if (existing.exists() &&
      (!existing.isWritable() || !existing.permissions().testFlag(QFileDevice::WriteOwner)))
    return fail(QStringLiteral("the file is read-only"));
  QDir().mkpath(existing.absolutePath());
  // The temporary needs the right to write in the folder (root has it).
  if (::access(QFile::encodeName(existing.absolutePath()).constData(), W_OK | X_OK) != 0)
    return fail(ReasonFor(errno, existing.absolutePath()));
  // Written whole beside the file, forced to disk, then renamed over it: a
  // save cut short leaves the old file and a temporary whose name says what it
  // is (the path's own name, even beside a link's target), so the next start
  // can remove it without mistaking a person's copy.
  QTemporaryFile file(QDir(existing.absolutePath()).filePath(QFileInfo(path).fileName()) +
                      SaveSuffix() + QStringLiteral("XXXXXX"));
  file.setAutoRemove(true);
  if (!file.open()) return fail(file.errorString());
  if (existing.exists()) file.setPermissions(existing.permissions());
  if (file.write(bytes) != bytes.size() || !file.flush()) return fail(file.errorString());
  if (::fsync(file.handle()) != 0) return fail(SystemText(errno));
  if (BeforeCommit && !BeforeCommit(target))
    return fail(QStringLiteral("the write was interrupted"));
  file.close();
  if (const int error = ReplaceFile(file.fileName(), target)) return fail(SystemText(error));
  file.setAutoRemove(false);
  return true;
}

void prefFileItem::setCreatorType(const QString& creator, const QString& type) {
  Q_UNUSED(creator);
  Q_UNUSED(type);
}

void prefFileItem::DeleteFile(const QString& name) {
  const QString path = QDir(PreferencesFolder()).filePath(name);
  const QFileInfo info(path);
  if ((info.exists() || info.isSymLink()) && !QFile::remove(path))
    Log::Write(QStringLiteral("Cannot delete the preferences file ") + path);
  saved = true;
  fileText.clear();
  fileInfo.clear();
}

bool prefFileItem::readBoolean(const QString& section, const QString& key,
                               bool defaultValue) const {
  const QString value = readItem(section, key);
  if (value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return true;
  if (value.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return false;
  return defaultValue;
}

void prefFileItem::writeBoolean(const QString& section, const QString& key, bool value) {
  writeItem(section, key, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}
