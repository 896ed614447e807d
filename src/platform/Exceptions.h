#pragma once
// Run-time failures of the program's own logic. Each carries a message, an
// error number and the call stack taken where it was made. The error reporter
// tells the kinds apart: type mismatch, nil object, out of bounds, and every
// other run-time exception.

#include <QString>
#include <QStringList>
#include <exception>
#include <string>

class RuntimeException : public std::exception {
public:
  explicit RuntimeException(QString message = {}, qint32 errorNumber = 0);
  const char* what() const noexcept override { return m_what.c_str(); }

  QString Message;
  qint32 ErrorNumber = 0;
  // One text per call-stack frame, innermost first; may be empty.
  QStringList Stack;

  // The stack of the calling thread, one text per frame, innermost first.
  static QStringList CaptureStack(int skipFrames = 1);

private:
  std::string m_what;
};

class TypeMismatchException : public RuntimeException {
public:
  using RuntimeException::RuntimeException;
};

class NilObjectException : public RuntimeException {
public:
  using RuntimeException::RuntimeException;
};

class OutOfBoundsException : public RuntimeException {
public:
  using RuntimeException::RuntimeException;
};

// A missing object or an index outside its container is a fault the caller
// reports and survives, never undefined behaviour: these check and throw the
// matching kind, which the handler of the caller's location catches.
template <typename P> inline P& Require(P* pointer) {
  if (!pointer) throw NilObjectException();
  return *pointer;
}

template <typename Container> inline auto& At(Container& c, qsizetype index) {
  if (index < 0 || index >= qsizetype(c.size())) throw OutOfBoundsException();
  return c[index];
}
