#pragma once
// The preferences file, held wholly in memory as one text and edited item by
// item by section and key. Format: a comment line, then sections, each an
// empty line, a header line "[name]" (read with blanks or tabs around each
// bracket, as a hand may write it) and item lines "key=value"; every line
// ends with CR alone and the file has one more CR after its text. Section
// names and keys match in any letter case. Nothing reaches the disk until
// putText, which replaces the file atomically.
//
// The text is UTF-8, but older files may hold bytes of an 8-bit character
// set: such bytes read as their Latin-1 characters, and every one the program
// does not rewrite goes back to the file as it came.
//
// A name that would change the file's layout is refused with a log line and
// changes nothing: a key that is empty, holds "=", CR or LF or begins with
// "[", and a section name that is empty, holds "]", CR or LF, or begins or
// ends with a blank or a tab.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"

class prefFileItem {
public:
  // Why getText could not take a file in: its path and the reason in plain
  // words ("is a folder", "permission denied", "link to nowhere", "not a
  // preferences file", or the system's words).
  class Unusable : public RuntimeException {
  public:
    Unusable(const QString& path, const QString& reason, bool standing)
        : RuntimeException(path + QStringLiteral(": ") + reason), Path(path), Reason(reason),
          Standing(standing) {}
    QString Path;
    QString Reason;
    // Something stands at the path (a folder, a link, a file that cannot be
    // read), which a save must not replace; false when a missing file could
    // not be created.
    bool Standing;
  };

  prefFileItem() = default;
  virtual ~prefFileItem() = default;
  prefFileItem(const prefFileItem&) = delete;
  prefFileItem& operator=(const prefFileItem&) = delete;

  // Sets the item: replaces the value of an existing key (keeping the key's
  // letter case from the file), adds a missing key at the end of its section,
  // or adds the section with the item at the end of the text. CR and LF in
  // the value become blanks, since a value ends at its line's end. A header
  // counts only as a whole line "[section]".
  virtual void writeItem(const QString& section, const QString& key, const QString& value);
  // Appends the item at the end of the text, in writeItem's layout, without
  // looking the section or the key up: a section different from the last one
  // appended starts a new section. For rebuilding a whole text after clear(),
  // each section's items in one run and every key once, in linear time.
  virtual void appendItem(const QString& section, const QString& key, const QString& value);
  virtual void appendBoolean(const QString& section, const QString& key, bool value);
  // The item's value; the empty text when the section or the key is missing
  // or when writeItem would refuse the names.
  virtual QString readItem(const QString& section, const QString& key) const;
  // Removes the item's line; a missing item leaves the text as it is.
  virtual void deleteItem(const QString& section, const QString& key);
  // Removes the section's header and all its lines (and, for the last
  // section, the empty line before it).
  virtual void deleteSection(const QString& section);
  // The text becomes the comment line alone. The bound file stays bound.
  virtual void clear();
  // Binds to the file `name` in the preferences folder and loads it: 0 when it
  // existed and was read, 1 when it did not and has just been created holding
  // the comment line. Throws Unusable when the file cannot be read (a folder,
  // a link to nowhere, no right to read, a pipe or device, a file far larger
  // than any preferences file) or cannot be created (after a log line); the
  // path is left as it was and stays bound.
  virtual int getText(const QString& name);
  // Writes the text and one CR over the bound file, atomically: the old file
  // stays whole unless the new one is complete, and the new one keeps the old
  // one's permission bits. When the path is a symbolic link (also a chain of
  // them), the link's final target is replaced, from a temporary in its own
  // folder, and the links stay. Answers false, with a log line and the reason
  // in `saveError`, and changes nothing on disk, when the path cannot take the
  // file: a folder, a link to nowhere, a file that is read-only (its owner may
  // not write it, which also holds for root), or a folder that may not be
  // written; `saved` then keeps its value.
  // Throws NilObjectException when no file is bound.
  virtual bool putText();
  // Names the program that owns the file and its kind. The file systems this
  // program runs on keep no such codes, so nothing is written; the file is
  // known by its name alone.
  virtual void setCreatorType(const QString& creator, const QString& type);
  // Deletes the file `name` in the preferences folder and unbinds the object.
  virtual void DeleteFile(const QString& name);
  // The item read as a boolean ("TRUE"/"FALSE" in any letter case), or
  // `defaultValue` when it is missing, empty or anything else.
  virtual bool readBoolean(const QString& section, const QString& key, bool defaultValue) const;
  // Writes "TRUE" or "FALSE".
  virtual void writeBoolean(const QString& section, const QString& key, bool value);

  // The names of the text's header lines, in file order, a kept byte as its
  // Latin-1 character; a name may stand twice. A header line is "[name]",
  // with blanks or tabs allowed around each bracket, and its name is found in
  // any letter case; of two headers of one name the first is the section.
  QStringList sectionNames() const;
  // Whether the section of header `header` (its place in sectionNames) holds
  // a line "key=value".
  bool holdsItems(qsizetype header) const;
  // How many lines "key=value" stand in no section: before the first header,
  // or after a line that begins with "[" but is no header ("[City2" cut
  // short). A line that begins with "#" is a comment.
  qsizetype strayItems() const;
  // Gives the headers at these places in sectionNames the new names, all in
  // one pass over the text; a name writeItem would refuse is refused.
  void renameSections(const QList<std::pair<qsizetype, QString>>& renames);

  // The bound file's absolute path; empty when none is bound.
  QString fileInfo;
  // The file's whole text without the CR that ends the file. A byte that is
  // not part of UTF-8 text is held as the character 0xDC00 plus the byte (a
  // lone low surrogate), so that a save can write it back.
  QString fileText;
  // True while fileText matches the file on disk.
  bool saved = false;
  // Why the last putText wrote nothing; empty after one that wrote.
  QString saveError;

  // Test seam on the commit step of every write: called once the complete new
  // contents sit in the temporary file next to `finalPath`; answering false
  // abandons the write as a failure there would (the temporary file is
  // removed and the old file is left untouched).
  std::function<bool(const QString& finalPath)> BeforeCommit;
  // What a save's temporary file adds to the file's name, before six drawn
  // characters: "<name>.saving-aB3xQz".
  static QString SaveSuffix() { return QStringLiteral(".saving-"); }

  // The file a save of `path` replaces: `path` itself, or the final target
  // when it is a symbolic link. Empty, with the reason in `why`, for a link
  // that reaches no file.
  static QString FileNamed(const QString& path, QString* why = nullptr);
  // The program's preferences file name, a reverse-DNS identifier.
  static QString DefaultFileName();
  // $XDG_CONFIG_HOME, by default ~/.config.
  static QString PreferencesFolder();
  // The first line of every file; it holds no "[".
  static QString CommentLine();

private:
  struct Section {
    qsizetype headerStart; // the "[" of the header line
    qsizetype bodyStart;   // start of the line after the header
    qsizetype bodyEnd;     // the next line that begins with "[", or the end of the text
  };
  struct Item {
    qsizetype lineStart;  // first character of the key
    qsizetype valueStart; // after the "="
    qsizetype valueEnd;   // the CR that ends the value, or the end of the text
  };
  QString m_lastAppended;
  // Every section and, once a section is first asked for, its keys, so that
  // a look-up (a missing one included) costs no walk of the text. Keys are
  // views into m_folded, the text case folded character by character (the
  // folding the names are compared with). Valid while fileText still shares
  // the data of m_indexedText: any change of the text detaches it.
  struct IndexedSection {
    Section where;
    // The name in a header line; both -1 for a line that only begins with "[".
    qsizetype nameStart = -1;
    qsizetype nameEnd = -1;
    bool keysIndexed = false;
    QHash<QStringView, qsizetype> keys; // folded key -> start of its first line
  };
  mutable QString m_indexedText;
  mutable QString m_folded;
  mutable std::vector<IndexedSection> m_sections;
  mutable QHash<QStringView, qsizetype> m_headerIndex; // folded name -> m_sections
  mutable std::vector<size_t> m_headers;               // the header lines in m_sections
  void EnsureIndex() const;
  // The section's place in m_sections; nothing when the text has none.
  std::optional<size_t> FindSection(const QString& section) const;
  std::optional<Item> FindItem(size_t section, const QString& key) const;
  qsizetype NextLine(qsizetype pos) const;
  qsizetype LineEnd(qsizetype pos) const;
  bool WriteFile(const QString& path, const QByteArray& bytes);
};
