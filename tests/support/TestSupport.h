#pragma once
// Shared helpers of the test programs.

#include <QByteArray>
#include <QString>
#include <functional>

namespace testsupport {
// tests/fixtures/<relative>
QString FixturePath(const QString& relative);
// The build folder's test-output/<name>: pictures a person can look at.
QString OutputPath(const QString& name);
// The private temporary home the test main set up.
QString TempHome();
// The whole log file, or the empty text when there is none; ClearLog removes it.
QString LogContents();
void ClearLog();
// Reads a file whole (empty on failure).
QByteArray ReadFile(const QString& path);
// The bytes the process holds allocated on its heap now, whatever the
// allocator keeps cached: the sanitizer's own count in a sanitizer build, the
// test program's count of every allocation otherwise.
size_t LiveHeapBytes();
// Runs `body` while no App exists (the test program's App is destroyed first)
// and makes a fresh App afterwards.
void WithoutApp(const std::function<void()>& body);

// Switches LC_NUMERIC and Qt's default locale to a decimal comma ("29,92")
// for its lifetime. Machines often have no such locale nor its sources, so a
// tiny one is compiled from a character map and a numeric section of our own;
// Active() is false when that could not be done (the caller skips).
class DecimalCommaLocale {
public:
  DecimalCommaLocale();
  ~DecimalCommaLocale();
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
  bool Active() const { return m_active; }

private:
  bool m_active = false;
  QByteArray m_previous;
};
} // namespace testsupport
