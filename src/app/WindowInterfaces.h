#pragma once
// Window kinds that widget-free code names without knowing their classes.

#include <QString>

class RuntimeException;

// The fatal-error window as the error reporter sees it.
class ErrorWindowInterface {
public:
  virtual ~ErrorWindowInterface() = default;
  virtual void ShowError(const QString& typeText, const QString& location,
                         const RuntimeException& exception) = 0;
};

// The windows Arrange City Windows moves: a city's window (given), the City
// Manager, or the open mini window of either kind.
enum class ArrangedWindow { City, CityManager, FloatWindow, NonFloatWindow };
