#include "app/gui/wRTError.h"

#include "app/App.h"
#include "platform/Exceptions.h"
#include "platform/gui/WindowBuilder.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

const QString wRTError::SupportAddress = QStringLiteral("support@stratovane.org");

namespace {

// Paints the caution icon at its top left corner.
class CautionCanvas : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    p.drawPixmap(0, 0, icon.pixmap(32, 32));
  }
};

} // namespace

wRTError::wRTError(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  using namespace WindowBuilder;
  setWindowTitle(QStringLiteral("Fatal Error"));
  setWindowModality(Qt::ApplicationModal);
  SetFixedContentSize(this, 642, 323);

  pbQuit = Place<QPushButton>(this, 542, 283, 80, 20, QStringLiteral("Quit"));
  pbCopy = Place<QPushButton>(this, 76, 283, 155, 20, QStringLiteral("Copy to Clipboard"));
  for (QPushButton* b : {pbQuit, pbCopy}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(pbQuit, &QPushButton::clicked, this, &wRTError::pbQuit_Action);
  connect(pbCopy, &QPushButton::clicked, this, &wRTError::pbCopy_Action);

  efErrorField = Place<QPlainTextEdit>(this, 76, 17, 546, 90);
  efErrorField->setReadOnly(true);
  efErrorField->setFrameShape(QFrame::NoFrame);
  efErrorField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  efErrorField->setFont(SystemFont(12));
  QPalette pal = efErrorField->palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  efErrorField->setPalette(pal);

  const QString lines[] = {
      QStringLiteral("Please help us improve this program by sending this report to ") +
          SupportAddress,
      QString(),
      QStringLiteral("1. Push the \"Copy to Clipboard\" button to copy the text above to the "
                     "clipboard."),
      QString(),
      QStringLiteral("2. Start a new email to ") + SupportAddress,
      QString(),
      QStringLiteral("3. In that email choose \"Paste\" to put the text into the email"),
      QString(),
      QStringLiteral("Thanks for helping to improve the software."),
  };
  QStringList text;
  for (const QString& l : lines) text << l;
  stErrorMessage = Place<QLabel>(this, 76, 119, 546, 140, text.join(QLatin1Char('\n')));
  stErrorMessage->setTextFormat(Qt::PlainText);
  stErrorMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  stErrorMessage->setWordWrap(true);
  stErrorMessage->setFont(SystemFont(12));

  ErrorPict = Place<CautionCanvas>(this, 14, 17, 52, 51);
  ErrorPict->setFocusPolicy(Qt::NoFocus);

  CentreOnScreen(this);
  show();
}

void wRTError::ShowError(const QString& typeText, const QString& location,
                         const RuntimeException& exception) {
  QString r;
  r += QStringLiteral("An unexpected error occured.\n");
  r += QStringLiteral("Type:  [") + typeText + QStringLiteral("]\n");
  r += QStringLiteral("Code:  [") + location + QStringLiteral("]\n");
  r += QLatin1Char('\n');
  if (exception.Stack.isEmpty()) {
    r += QStringLiteral("No Stack Dump Available\n");
  } else {
    // Part of the failure report: nothing here may throw.
    const App* app = App::InstanceOrNull();
    const QString version = app ? app->Version : QString();
    r += QStringLiteral("Start Stack Dump---\n");
    r += QStringLiteral("StratovaneX v ") + version + QLatin1Char('\n');
    r += QStringLiteral("Error Number: ") + QString::number(exception.ErrorNumber) +
         QLatin1Char('\n');
    r += QStringLiteral("Error Message: [") + exception.Message + QStringLiteral("]\n");
    for (qsizetype i = 0; i < exception.Stack.size(); ++i)
      r += QLatin1Char('[') + QString::number(i) + QStringLiteral("] ") + exception.Stack.at(i) +
           QLatin1Char('\n');
    r += QStringLiteral("End Stack Dump---\n");
  }
  s = r;
  efErrorField->setPlainText(r);
}

void wRTError::pbQuit_Action() { close(); }

void wRTError::pbCopy_Action() {
  if (QClipboard* cb = QApplication::clipboard()) cb->setText(s);
}

void wRTError::closeEvent(QCloseEvent* event) {
  event->accept();
  QMetaObject::invokeMethod(
      qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
