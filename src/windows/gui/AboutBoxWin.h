#pragma once
// The About window (one at a time, kept in App.AboutBoxPTR) and the Thanks
// window it opens (one instance).

#include <QWidget>

class QLabel;
class QPushButton;
class LinkLabel;

class AboutBoxWin : public QWidget {
  Q_OBJECT
public:
  static const QString kWebAddress;
  static const QString kMailAddress;

  explicit AboutBoxWin(QWidget* parent = nullptr);

  // Opens the About window unless one is open (then nothing happens).
  static void ShowAbout();
  // Whether an address may be opened from the About window: http, https and
  // mailto only.
  static bool IsOpenableLink(const QString& url);

  void bClose_Action();
  void pbThanks_Action();
  void stWebSite_MouseDown();
  void stMailTo_MouseDown();

  QWidget* Canvas1 = nullptr;
  QLabel* stABTitle = nullptr;
  QLabel* StaticText4 = nullptr;
  QLabel* stVersion = nullptr;
  LinkLabel* stWebSite = nullptr;
  LinkLabel* stMailTo = nullptr;
  QPushButton* bClose = nullptr;
  QPushButton* pbThanks = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  void Event_Open();
  static void openLink(const QString& url);
};

class wThanks : public QWidget {
  Q_OBJECT
public:
  // The open Thanks window, or a new one (shown at once).
  static wThanks* Instance();
  QLabel* StaticText1 = nullptr;

private:
  explicit wThanks(QWidget* parent = nullptr);
};
