#pragma once
// The version window: filled hidden by App::VerVerify, then shown with the
// notice, or closed unseen. The version check owns it (app/VersionCheck.h).
// Its Close button hands it back (GlobalStuff::ThreadVerWindow empties, the
// window goes once the click has returned); its close box leaves the
// reference set, so no second check runs in this run of the program.

#include "app/VersionCheck.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class LinkLabel;

class wVersionCheck : public QWidget, public VersionWindowInterface {
  Q_OBJECT
public:
  explicit wVersionCheck(QWidget* parent = nullptr);

  void SetDownloadURL(const QString& url) override;
  void ShowNotice(const QString& notice) override;
  void CloseUnseen() override;

  void bClose_Action();
  void stDLURL_MouseDown();

  QString TheURL;
  QPlainTextEdit* efVerText = nullptr;
  QPushButton* bClose = nullptr;
  QLabel* stVerCheck = nullptr;
  LinkLabel* stDLURL = nullptr;
};
