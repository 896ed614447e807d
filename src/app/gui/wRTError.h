#pragma once
// The fatal-error window: shows a failure's kind, place and stack, lets the
// user copy the report, and its only way out ends the program.

#include "app/WindowInterfaces.h"
#include "platform/WindowDescription.h"
#include "platform/gui/WindowBuilder.h"

#include <QWidget>

class QPainter;
class QPlainTextEdit;
class QLabel;
class QPushButton;

class wRTError : public QWidget, public ErrorWindowInterface {
  Q_OBJECT
public:
  explicit wRTError(QWidget* parent = nullptr);

  // Builds the report anew, keeps it in `s` and shows it.
  void ShowError(const QString& typeText, const QString& location,
                 const RuntimeException& exception) override;

  // The report last built; what "Copy to Clipboard" copies.
  QString s;

  QPushButton* pbQuit = nullptr;
  QPushButton* pbCopy = nullptr;
  QPlainTextEdit* efErrorField = nullptr;
  QLabel* stErrorMessage = nullptr;
  QWidget* ErrorPict = nullptr;

  static const QString SupportAddress;

  void pbQuit_Action();
  void pbCopy_Action();
  void ErrorPict_Paint(QPainter& g);

  // The window's description: its layout and controls.
  static const WindowDescription::Description& Table();

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  WindowBuilder::Controls m_controls;
};
