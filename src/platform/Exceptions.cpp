/*
 * Gives each exception its own call stack: the constructor has CaptureStack walk the frames, and
 * demangledFrame turns each into a readable name or leaves its text as it was.
 */
#include "platform/Exceptions.h"

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>

// Members initialise in declaration order, so m_what is built from the already filled Message.
// Skipping 2 frames drops CaptureStack and this constructor.
RuntimeException::RuntimeException(QString message, qint32 errorNumber)
    : Message(std::move(message)), ErrorNumber(errorNumber), Stack(CaptureStack(2)),
      m_what(Message.toStdString()) {}

static QString demangledFrame(const char* symbol) {
  // backtrace_symbols gives "binary(mangled+0x1f) [0x...]"; show the
  // function's readable name where one can be recovered.
  const QString text = QString::fromLocal8Bit(symbol);
  const qsizetype open = text.indexOf(QLatin1Char('('));
  const qsizetype plus = text.indexOf(QLatin1Char('+'), open);
  if (open < 0 || plus < 0 || plus == open + 1) return text;
  const QByteArray mangled = text.mid(open + 1, plus - open - 1).toLatin1();
  int status = 0;
  char* name = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
  if (status != 0 || !name) return text;
  const QString out = QString::fromLocal8Bit(name);
  std::free(name);
  return out;
}

QStringList RuntimeException::CaptureStack(int skipFrames) {
  void* frames[64];
  const int count = backtrace(frames, 64);
  QStringList out;
  char** symbols = backtrace_symbols(frames, count);
  if (!symbols) return out;
  for (int i = skipFrames; i < count; ++i) out << demangledFrame(symbols[i]);
  // The texts live in the same block as the array, so one free releases all.
  std::free(symbols);
  return out;
}
