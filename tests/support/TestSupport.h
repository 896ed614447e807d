#pragma once
// Shared helpers of the test programs.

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
// Runs `body` while no App exists (the test program's App is destroyed first)
// and makes a fresh App afterwards.
void WithoutApp(const std::function<void()>& body);
} // namespace testsupport
