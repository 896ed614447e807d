// The two picture viewers as windows: controls by kind, the stored rotation,
// scale and geometry, the scale field and popup, Fit Window, closing, and
// pictures of each viewer saved for a person to look at.

#include "FakeShell.h"
#include "RefusalPicture.h"
#include "TestSupport.h"
#include "app/App.h"
#include "city/cCity.h"
#include "images/PictureRotation.h"
#include "images/cImage.h"
#include "images/gui/CScroller.h"
#include "images/gui/wBigImage.h"
#include "images/gui/wBigRadar.h"
#include "platform/gui/WindowBuilder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A picture whose every corner differs, so a turn shows in its pixels.
QImage Asymmetric(int width, int height) {
  // The two marker pixels are what the tests compare exactly; the coloured blocks, diagonal and
  // letter are there for the eye. A picture saved as PNG keeps its pixels unchanged, so the
  // markers survive being written to disk and read back.
  QImage picture(width, height, QImage::Format_ARGB32);
  QPainter p(&picture);
  p.fillRect(picture.rect(), QColor(40, 110, 190));
  p.fillRect(QRect(0, 0, width / 3, height / 4), QColor(230, 40, 40));
  p.fillRect(QRect(width - width / 5, height - height / 3, width / 5, height / 3),
             QColor(250, 220, 30));
  p.setPen(QPen(Qt::white, 3));
  p.drawLine(0, height - 1, width - 1, 0);
  p.setPen(Qt::black);
  p.setFont(WindowBuilder::SystemFont(qMax(10, height / 8)));
  p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("F"));
  // The painter has to finish before setPixel touches the same image. The markers also have to
  // come last, because the white diagonal starts at the bottom-left corner and would otherwise
  // paint over the second one.
  p.end();
  picture.setPixel(0, 0, qRgb(1, 2, 3));
  picture.setPixel(0, height - 1, qRgb(4, 5, 6));
  return picture;
}

// Deferred deletions are sent by name because processEvents leaves them queued when called from a
// plain test body. A viewer that was closed is really destroyed only after this, so call it before
// checking for cleared pointers or opening the next viewer.
void Settle() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// The result of saving is not checked, so a picture that cannot be written does not fail a test.
void Save(QWidget* window, const QString& name) {
  window->grab().save(testsupport::OutputPath(name));
}

// Counts requests and answers none of them. A viewer that has started loading therefore stays in
// that state until the test itself hands it frames through GotPICT or ends the load with BadPICT.
class FakeSocket : public ImageFrameRequests {
public:
  void GetRadarPict() override { ++requests; }
  void GetRadarGIF(const QString&) override { ++requests; }
  void GetGOESHTTP() override { ++requests; }
  void GetGOESPict() override { ++requests; }
  void AbortThis() override { ++*aborts; }
  int requests = 0;
  // Shared because the viewer owns the socket and may destroy it on closing, while the test still
  // has to read the count afterwards. The fixture puts its own counter in here.
  std::shared_ptr<int> aborts = std::make_shared<int>(0);
};

// Notes each address asked for and reports whether the request could be made. With noFile set,
// RequestFrame returns false, which the viewer takes as a failure to start.
class FakeRadarRequests : public RadarFrameRequests {
public:
  bool RequestFrame(const QString& url, int) override {
    urls.append(url);
    return !noFile;
  }
  QStringList urls;
  bool noFile = false;
};

class ViewersTest : public ::testing::Test {
protected:
  void SetUp() override {
    folder = testsupport::TempHome() + QStringLiteral("/Radar");
    QDir().mkpath(folder);
    // The application object is global, so this has to point at the test's folder before any
    // viewer opens: Image() writes its files there and the viewers read them from there.
    App::Instance().RadarFI = folder;
    shell.on.ShowAlert = [this](const QString& m, const QString& e) {
      alerts.append(m + QLatin1Char('|') + e);
    };
    // The hook is static and captures the fixture, so it must not outlive the test; TearDown
    // clears it.
    wBigImage::MakeFrameSocket = [this](wBigImage&) {
      auto socket = std::make_unique<FakeSocket>();
      socket->aborts = aborts;
      return socket;
    };
    // No test reaches out: frame requests fail unless a test says otherwise.
    wBigRadar::MakeFrameRequests = [](wBigRadar&) {
      auto requests = std::make_unique<FakeRadarRequests>();
      requests->noFile = true;
      return requests;
    };
  }
  void TearDown() override {
    // Windows are closed and destroyed while the hooks, the shell and the counters still exist,
    // since closing can abort a request through a fake. Clearing the hooks first would leave a
    // window that is still open without them.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    Settle();
    wBigImage::MakeFrameSocket = nullptr;
    wBigRadar::MakeFrameRequests = nullptr;
  }

  // Makes an image record and, unless the picture is null, a file named after its identifier. A
  // null picture gives the "no file" case. The format is passed explicitly because the file name
  // has no extension to tell it by.
  std::shared_ptr<cImage> Image(const QString& type, const QString& id, const QImage& picture) {
    auto image = std::make_shared<cImage>();
    image->Type = type;
    image->ImageID = id;
    image->ImageTop = 60;
    image->ImageLeft = 30;
    image->ImageWidth = 400;
    image->ImageHeight = 340;
    image->ImageScale = 1.0;
    image->RadarCode = QStringLiteral("KLOT");
    if (!picture.isNull()) {
      EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + id, "PNG"));
    }
    return image;
  }

  FakeShell shell;
  QString folder;
  QStringList alerts;
  std::shared_ptr<int> aborts = std::make_shared<int>(0);
};

TEST_F(ViewersTest, ControlsAndMinimumByKind) {
  struct Case {
    const char* type;
    bool animated;
    QSize minimum;
  };
  // "Radar" is capitalised here and lower case in later tests, and both get the animation
  // controls, so the kind is matched without regard to case. The animated kinds need the wider
  // minimum of 400.
  const Case cases[] = {{"custom", false, {165, 165}},
                        {"Radar", true, {400, 165}},
                        {"satellite", true, {400, 165}},
                        {"webcam", false, {165, 165}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto image = Image(QString::fromLatin1(c.type), QStringLiteral("C00001"), Asymmetric(50, 40));
    wBigImage* v = wBigImage::OpenFor(image);
    ASSERT_TRUE(v);
    // The image holds the viewer through its interface, and the address of that base can differ
    // from the address of the whole object. The cast makes the two comparable.
    EXPECT_EQ(image->MyImageDisplay.get(), static_cast<ImageDisplayInterface*>(v));
    EXPECT_EQ(v->windowTitle(), "Image");
    EXPECT_EQ(v->minimumSize(), c.minimum);
    EXPECT_EQ(v->geometry(), QRect(30, 60, 400, 340));
    EXPECT_EQ(v->pbAnimate->isVisible(), c.animated);
    EXPECT_EQ(v->pbAnimate->isEnabled(), c.animated);
    EXPECT_EQ(v->pbRock->isVisible(), c.animated);
    // Rock and the speed control are shown for animated kinds but stay disabled until there are
    // frames to play. Rotate is the other way round: visible for every kind here, enabled only for
    // the still ones.
    EXPECT_FALSE(v->pbRock->isEnabled());
    EXPECT_EQ(v->laUpAndDown->isVisible(), c.animated);
    EXPECT_FALSE(v->laUpAndDown->isEnabled());
    EXPECT_EQ(v->stFrame->isVisible(), c.animated);
    EXPECT_EQ(v->stFrame->text(), "00/00");
    EXPECT_EQ(v->Separator1->isVisible(), c.animated);
    EXPECT_TRUE(v->pbRotate->isVisible());
    EXPECT_EQ(v->pbRotate->isEnabled(), !c.animated);
    EXPECT_EQ(v->efScale->text(), "100%");
    EXPECT_EQ(v->pmScale->currentText(), "100");
    EXPECT_EQ(v->focusWidget(), v->efRadarDummy);
    // A second opening only raises it.
    EXPECT_EQ(wBigImage::OpenFor(image), v);
    v->close();
    Settle();
  }
}

TEST_F(ViewersTest, StoredRotationTurnsThePicture) {
  const int w = 240, h = 160;
  const QImage file = Asymmetric(w, h);
  for (int stored : {0, 1, 2, 3, 7, -1}) {
    SCOPED_TRACE(stored);
    auto image = Image(QStringLiteral("custom"), QStringLiteral("C00002"), file);
    // Set before opening, because the viewer applies the stored turn when it loads the file.
    image->Rotation = stored;
    wBigImage* v = wBigImage::OpenFor(image);
    const QImage shown = v->Canvas()->MyOrigPict();
    // In C++ the remainder keeps the sign, so 4 is added before the second remainder. 7 gives 3,
    // and -1 gives -1 + 4 = 3, so both must look like a single anticlockwise turn.
    const int normal = ((stored % 4) + 4) % 4;
    EXPECT_EQ(shown.size(), normal % 2 ? QSize(h, w) : QSize(w, h));
    // Where the file's top-left and bottom-left pixels went: 3 is one turn
    // anticlockwise.
    const QPoint topLeft[] = {{0, 0}, {h - 1, 0}, {w - 1, h - 1}, {0, w - 1}};
    // One clockwise turn takes (x, y) to (h - 1 - y, x). With 240 by 160 the top-left pixel lands
    // at (159, 0) and the bottom-left one at (0, 0). Two markers are needed because one corner
    // alone cannot tell a turn from a mirror image.
    const QPoint bottomLeft[] = {{0, h - 1}, {0, 0}, {w - 1, 0}, {h - 1, w - 1}};
    EXPECT_EQ(shown.pixel(topLeft[normal]), qRgb(1, 2, 3));
    EXPECT_EQ(shown.pixel(bottomLeft[normal]), qRgb(4, 5, 6));
    Save(v, QStringLiteral("wBigImage-rotation-%1.png").arg(stored));
    v->close();
    Settle();
  }
}

TEST_F(ViewersTest, RotateCountsOnlyTurnsThatHappen) {
  auto image = Image(QStringLiteral("custom"), QStringLiteral("C00003"), Asymmetric(30, 20));
  wBigImage* v = wBigImage::OpenFor(image);
  const QImage first = v->Canvas()->MyOrigPict();
  for (int expected : {1, 2, 3, 0}) {
    QTest::mouseClick(v->pbRotate, Qt::LeftButton);
    EXPECT_EQ(image->Rotation, expected);
    EXPECT_EQ(v->pbRotate->text(), "Rotate");
    EXPECT_TRUE(v->pbRotate->isEnabled());
  }
  // Four quarter turns must give back the very same pixels, so turning neither resamples nor crops
  // the picture.
  EXPECT_EQ(v->Canvas()->MyOrigPict(), first);
  v->close();
  Settle();

  // No picture file: nothing to turn, the count stays.
  auto missing = Image(QStringLiteral("custom"), QStringLiteral("C00004"), QImage());
  v = wBigImage::OpenFor(missing);
  EXPECT_TRUE(v->Canvas()->MyOrigPict().isNull());
  // Called directly rather than clicked, so the method runs whatever state the button is in.
  v->pbRotate_Action();
  EXPECT_EQ(missing->Rotation, 0);
}

TEST_F(ViewersTest, ReloadsAfterEachDownloadButNotOnceAnimating) {
  auto image = Image(QStringLiteral("radar"), QStringLiteral("W00001"), Asymmetric(30, 20));
  image->Rotation = 1;
  wBigImage* v = wBigImage::OpenFor(image);
  // Overwrites the file under the same identifier, as a finished download would. The new picture
  // is 60 by 10, and the stored single turn makes it 10 by 60 on the canvas.
  Asymmetric(60, 10).save(folder + QStringLiteral("/W00001"), "PNG");
  image->MyImageDisplay->AttachPicture();
  // The reload shows the new file, turned as the image is.
  EXPECT_EQ(v->Canvas()->MyOrigPict().size(), QSize(10, 60));
  // An unreadable file changes nothing.
  QFile html(folder + QStringLiteral("/W00001"));
  ASSERT_TRUE(html.open(QIODevice::WriteOnly));
  html.write("<html>not found</html>");
  html.close();
  image->MyImageDisplay->AttachPicture();
  EXPECT_EQ(v->Canvas()->MyOrigPict().size(), QSize(10, 60));

  // The fake socket never answers, so the viewer stays at "Loading" for the rest of the test.
  v->pbAnimate_Action();
  EXPECT_EQ(v->pbAnimate->text(), "Loading");
  EXPECT_FALSE(v->pbAnimate->isEnabled());
  Asymmetric(80, 80).save(folder + QStringLiteral("/W00001"), "PNG");
  image->MyImageDisplay->AttachPicture();
  // Both ways of attaching are tried while loading: rereading the 80 by 80 file and being handed a
  // 5 by 5 picture. The canvas must keep the 10 by 60 one.
  v->AttachPicture(Asymmetric(5, 5));
  EXPECT_EQ(v->Canvas()->MyOrigPict().size(), QSize(10, 60));
}

TEST_F(ViewersTest, RefusedIdentifierShowsNothing) {
  // A city's pictures are the city's, even under an image that names them.
  for (const char* city : {"City0Custom", "3kgrr10"})
    ASSERT_TRUE(Asymmetric(10, 10).save(folder + QLatin1Char('/') + city, "PNG"));
  // The two city names have readable files in the folder, so an empty canvas for them means the
  // name was refused, not that the file was missing.
  for (const QString id : {"../x", ".x", "a/b", "", "City0Custom", "3kgrr10"}) {
    auto image = Image(QStringLiteral("custom"), QStringLiteral("C00005"), Asymmetric(10, 10));
    // Changed only after Image() has written its file under an ordinary name, so the helper itself
    // never writes to a path such as "../x".
    image->ImageID = id;
    // Cleared for each identifier, so the "not shown" entry must come from this opening and not
    // from the one before.
    testsupport::ClearLog();
    wBigImage* v = wBigImage::OpenFor(image);
    EXPECT_TRUE(v->Canvas()->MyOrigPict().isNull()) << id.toStdString();
    EXPECT_TRUE(testsupport::LogContents().contains("not shown")) << id.toStdString();
    v->close();
    Settle();
  }
}

TEST_F(ViewersTest, CloseStoresTheGeometryAndClearsBothReferences) {
  auto image = Image(QStringLiteral("satellite"), QStringLiteral("C00006"), Asymmetric(10, 10));
  // QPointer turns null when the viewer is destroyed, which is how the test sees that closing also
  // deletes it.
  QPointer<wBigImage> v = wBigImage::OpenFor(image);
  v->setGeometry(120, 90, 500, 410);
  EXPECT_EQ(image->ImageLeft, 120);
  EXPECT_EQ(image->ImageTop, 90);
  EXPECT_EQ(image->ImageWidth, 500);
  EXPECT_EQ(image->ImageHeight, 410);
  // The fields were already filled by the move. Zeroing them proves that the values found after
  // closing were written by the close itself.
  image->ImageLeft = image->ImageTop = image->ImageWidth = image->ImageHeight = 0;
  // Plain "w" is the window's no business; Ctrl+W closes it.
  QTest::keyClick(v->efRadarDummy, Qt::Key_W);
  Settle();
  ASSERT_TRUE(v);
  EXPECT_TRUE(v->isVisible());
  // Without a request under way, closing would have nothing to abort and the count of 1 checked
  // below could not be reached.
  v->pbAnimate_Action(); // a request under way
  QTest::keyClick(v->efRadarDummy, Qt::Key_W, Qt::ControlModifier);
  Settle();
  EXPECT_FALSE(v);
  EXPECT_EQ(image->MyImageDisplay.get(), nullptr);
  EXPECT_EQ(QRect(image->ImageLeft, image->ImageTop, image->ImageWidth, image->ImageHeight),
            QRect(120, 90, 500, 410));
  EXPECT_EQ(*aborts, 1);
  // The next opening is a fresh viewer.
  wBigImage* again = wBigImage::OpenFor(image);
  EXPECT_FALSE(again->Playback().Animating);
  EXPECT_EQ(again->pbAnimate->text(), "Animate");
}

TEST_F(ViewersTest, ScaleFieldAndPopup) {
  auto image = Image(QStringLiteral("custom"), QStringLiteral("C00007"), Asymmetric(300, 200));
  wBigImage* v = wBigImage::OpenFor(image);
  struct Typed {
    const char* text;
    Qt::Key key;
    double scale; // for a refused text: the scale that stays
    const char* item;
    const char* field;
    bool refused;
  };
  // Letters cannot be typed; a field left without a number is refused by
  // name, the scale staying as it was.
  const Typed typed[] = {
      {"150", Qt::Key_Return, 1.5, "Custom", "150%", false},
      {"75", Qt::Key_Enter, 0.75, "75", "75%", false},
      {"", Qt::Key_Return, 0.75, "75", "", true},
      {"2x", Qt::Key_Return, 0.02, "Custom", "2%", false},
      {"abc", Qt::Key_Return, 0.02, "Custom", "", true},
      {"0", Qt::Key_Return, 0.02, "Custom", "0", true},
      {"9999", Qt::Key_Return, 9.99, "Custom", "999%", false}, // the fourth character is refused
  };
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.text);
    // The field still holds the last result, such as "150%", and typing would add to it.
    v->efScale->clear();
    v->efScale->setFocus();
    QTest::keyClicks(v->efScale, QString::fromLatin1(t.text));
    QTest::keyClick(v->efScale, t.key);
    EXPECT_DOUBLE_EQ(v->CurrentScale, t.scale);
    EXPECT_DOUBLE_EQ(image->ImageScale, t.scale);
    EXPECT_DOUBLE_EQ(v->Canvas()->CurrentScale(), t.scale);
    EXPECT_EQ(v->pmScale->currentText(), t.item);
    EXPECT_EQ(v->efScale->text(), t.field);
    QMessageBox* box = testsupport::RefusalBox(v);
    EXPECT_EQ(box != nullptr, t.refused);
    if (box) {
      EXPECT_EQ(box->text(), QStringLiteral("\"Scale\" must be a number from 1 to 99999."));
      if (QByteArray(t.text) == "abc") {
        EXPECT_TRUE(testsupport::SaveWithRefusal(v, "image-viewer-refused-scale.png"));
      }
      // The box does not block, so it would still be there for the next row's search. Deleting it
      // lets each row find only its own.
      delete box;
    } else {
      EXPECT_EQ(v->focusWidget(), v->efRadarDummy);
    }
  }

  struct Applied {
    double factor;
    double scale;
    const char* item;
    const char* field;
  };
  // A factor close to a listed one selects that item but is stored as given: 0.6000001 shows "60".
  // A negative factor is raised to 0.01. 10 is accepted here, although the field takes at most
  // three typed digits.
  const Applied applied[] = {{0.6000001, 0.6000001, "60", "60%"},
                             {-2, 0.01, "Custom", "1%"},
                             {10, 10, "Custom", "1000%"},
                             {2.0, 2.0, "200", "200%"},
                             {0.5, 0.5, "50", "50%"}};
  for (const Applied& a : applied) {
    v->SetTheScale(a.factor);
    EXPECT_DOUBLE_EQ(v->CurrentScale, a.scale) << a.factor;
    EXPECT_DOUBLE_EQ(image->ImageScale, a.scale) << a.factor;
    EXPECT_EQ(v->pmScale->currentText(), a.item) << a.factor;
    EXPECT_EQ(v->efScale->text(), a.field) << a.factor;
  }
  v->pmScale->setCurrentIndex(7);
  EXPECT_DOUBLE_EQ(image->ImageScale, 4.0);
  EXPECT_EQ(v->efScale->text(), "400%");
  // A marker text that does not match the scale of 4.0. If choosing "Custom" refreshed the field,
  // it would go back to "400%".
  v->efScale->setText(QStringLiteral("12"));
  v->pmScale->setCurrentIndex(9); // "Custom" changes nothing
  EXPECT_DOUBLE_EQ(v->CurrentScale, 4.0);
  EXPECT_EQ(v->efScale->text(), "12");
}

TEST_F(ViewersTest, FitWindow) {
  struct Case {
    const char* type;
    QSize picture;
    double scale;
    QSize window;
  };
  // The window takes 10 pixels more in width and 44 more in height than its canvas: 300 by 200 at
  // 2.0 is 600 by 400, giving 610 by 444. A 100 by 100 picture would need only 110 by 144, so the
  // minimum size of its kind wins. With no picture the window keeps its size.
  const Case cases[] = {{"custom", {300, 200}, 2.0, {610, 444}},
                        {"custom", {100, 100}, 1.0, {165, 165}},
                        {"radar", {100, 100}, 1.0, {400, 165}},
                        {"custom", {}, 1.0, {400, 340}}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    auto image =
        Image(QString::fromLatin1(c.type), QStringLiteral("C0001%1").arg(n++),
              c.picture.isEmpty() ? QImage() : Asymmetric(c.picture.width(), c.picture.height()));
    image->ImageScale = c.scale;
    wBigImage* v = wBigImage::OpenFor(image);
    // Item 10 is Fit Window. It changes the window and not the scale, and the popup stays on it.
    v->pmScale->setCurrentIndex(10);
    EXPECT_EQ(v->size(), c.window);
    EXPECT_EQ(QSize(image->ImageWidth, image->ImageHeight),
              c.picture.isEmpty() ? QSize(400, 340) : c.window);
    EXPECT_DOUBLE_EQ(v->CurrentScale, c.scale);
    EXPECT_EQ(v->pmScale->currentText(), "Fit Window");
    // n was already raised while naming the image, so 1 means the first case.
    if (n == 1) {
      // The canvas takes exactly the scaled picture.
      EXPECT_EQ(v->Canvas()->size(), QSize(600, 400));
      Save(v, QStringLiteral("wBigImage-fit-window.png"));
    }
    v->close();
    Settle();
  }
}

TEST_F(ViewersTest, StoredScaleOpensBounded) {
  // Zero and not-a-number count as no usable scale and become 1.0, while a negative number is
  // raised to the lower bound of 0.01. The corrected value is written back to the image at
  // opening.
  for (double stored : {0.0, std::nan(""), -3.0}) {
    auto image = Image(QStringLiteral("custom"), QStringLiteral("C00020"), Asymmetric(30, 30));
    image->ImageScale = stored;
    wBigImage* v = wBigImage::OpenFor(image);
    EXPECT_DOUBLE_EQ(image->ImageScale, stored == -3.0 ? 0.01 : 1.0) << stored;
    v->close();
    Settle();
  }
}

TEST_F(ViewersTest, CustomViewerPictures) {
  auto image = Image(QStringLiteral("custom"), QStringLiteral("C00021"), Asymmetric(300, 200));
  wBigImage* v = wBigImage::OpenFor(image);
  for (int percent : {50, 100, 150, 200}) {
    v->SetTheScale(percent / 100.0);
    Save(v, QStringLiteral("wBigImage-scale-%1.png").arg(percent));
  }
  // A small picture sits in the middle of the canvas.
  v->SetTheScale(0.5);
  const QImage canvas = v->Canvas()->grab().toImage();
  const auto paint = v->Canvas()->Geometry();
  ASSERT_TRUE(paint);
  // The 400 by 340 window leaves a canvas of 390 by 296. At 0.5 the picture is 150 by 100, so it
  // starts at (120, 98), with white around it.
  EXPECT_EQ(paint->Destination, QRect((390 - 150) / 2, (296 - 100) / 2, 150, 100));
  EXPECT_EQ(QColor(canvas.pixel(paint->Destination.left() - 1, 10)), QColor(Qt::white));
  EXPECT_NE(QColor(canvas.pixel(paint->Destination.center())), QColor(Qt::white));
  Save(v, QStringLiteral("wBigImage-small-centred.png"));
}

TEST_F(ViewersTest, DraggingPansALargePictureUpToItsEdge) {
  auto image = Image(QStringLiteral("custom"), QStringLiteral("C00022"), Asymmetric(800, 600));
  image->ImageScale = 1.5;
  wBigImage* v = wBigImage::OpenFor(image);
  CScroller* canvas = v->Canvas();
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(200, 200));
  // Built by hand so that the event says the left button is held during the move. The drag goes 50
  // left and 30 up, and PLeft and PTop grow by just that. At 1.5 the picture is 1200 by 900, so
  // there is room to pan.
  QMouseEvent drag(QEvent::MouseMove, QPointF(150, 170), canvas->mapToGlobal(QPointF(150, 170)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(canvas, &drag);
  EXPECT_EQ(canvas->Model().PLeft, 50);
  EXPECT_EQ(canvas->Model().PTop, 30);
  // Past the left edge: stops there.
  QMouseEvent over(QEvent::MouseMove, QPointF(400, 300), canvas->mapToGlobal(QPointF(400, 300)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  // The pointer moves 250 right and 130 down from the last place, which would give -200 and -100.
  // Both are held at 0.
  QCoreApplication::sendEvent(canvas, &over);
  EXPECT_EQ(canvas->Model().PLeft, 0);
  EXPECT_EQ(canvas->Model().PTop, 0);
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(400, 300));
}

std::shared_ptr<cCity> City() {
  auto city = std::make_shared<cCity>();
  city->Title = QStringLiteral("Chicago");
  return city;
}

TEST_F(ViewersTest, RadarViewerDefaultPlacementAndScale) {
  auto city = City();
  // With nothing stored, the window is 630 by 440 and centred across: (1024 - 630) / 2 = 197. Its
  // top of 178 is 14 below the exact middle of 164.
  EXPECT_EQ(wBigRadar::PlacementFor(*city, QSize(1024, 768)), QRect(197, 178, 630, 440));
  city->RadarWidth = 100; // below the minimum
  city->RadarHeight = 900;
  city->RadarLeft = 5;
  city->RadarTop = 7;
  // The width of 100 is raised to 400, but a height of 900 is kept even though the given screen is
  // only 768 high.
  EXPECT_EQ(wBigRadar::PlacementFor(*city, QSize(1024, 768)), QRect(5, 7, 400, 900));

  auto fresh = City();
  wBigRadar* v = wBigRadar::OpenForCity(fresh, Asymmetric(600, 550), QStringLiteral("Chicago"),
                                        wBigRadar::PlacementFor(*fresh, QSize(1024, 768)));
  ASSERT_TRUE(v);
  EXPECT_EQ(fresh->BigRadarPTR.get(), v);
  EXPECT_EQ(v->windowTitle(), "Chicago Radar");
  EXPECT_EQ(v->geometry(), QRect(197, 178, 630, 440));
  // Placing it stored nothing.
  EXPECT_EQ(fresh->RadarLeft, 0);
  EXPECT_EQ(fresh->RadarWidth, 0);
  EXPECT_DOUBLE_EQ(fresh->RadarMag, 1.0);
  // Ten items, so there is nothing at index 10, where the image viewer has Fit Window.
  EXPECT_EQ(v->pmScale->count(), 10);
  // No base address: no loop to play.
  EXPECT_FALSE(v->pbAnimate->isEnabled());
  EXPECT_FALSE(v->pbRock->isEnabled());
  EXPECT_FALSE(v->laUpAndDown->isEnabled());
  Save(v, QStringLiteral("wBigRadar-100.png"));
  // Geometry counts as the user's only once the window has been exposed and the pending events are
  // through. Without this wait the next setGeometry would be taken for placing and not be stored.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(v, 30000));
  Settle();
  v->setGeometry(40, 50, 700, 500);
  EXPECT_EQ(QRect(fresh->RadarLeft, fresh->RadarTop, fresh->RadarWidth, fresh->RadarHeight),
            QRect(40, 50, 700, 500));
  v->close();
  Settle();
  EXPECT_EQ(fresh->BigRadarPTR.get(), nullptr);

  auto zoomed = City();
  zoomed->RadarMag = 2.0;
  // A base address is enough to enable Animate. Nothing is requested in this part, because the
  // button is not pressed.
  zoomed->RadarBaseURL = QStringLiteral("127.0.0.1:1/ridge/lite/N0R/LOT");
  v = wBigRadar::OpenForCity(zoomed, Asymmetric(600, 550), QStringLiteral("Chicago"),
                             wBigRadar::PlacementFor(*zoomed, QSize(1024, 768)));
  EXPECT_EQ(v->pmScale->currentText(), "200");
  EXPECT_EQ(v->efScale->text(), "200%");
  EXPECT_TRUE(v->pbAnimate->isEnabled());
  CScroller* canvas = v->Canvas();
  QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(500, 500));
  QMouseEvent drag(QEvent::MouseMove, QPointF(200, 300), canvas->mapToGlobal(QPointF(200, 300)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(canvas, &drag);
  QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(200, 300));
  // At 2.0 the picture is 1200 wide in a window of 630, so the drag of 300 to the left stays short
  // of the far edge.
  EXPECT_EQ(canvas->Model().PLeft, 300);
  Save(v, QStringLiteral("wBigRadar-200-panned.png"));
}

// Only the user's own move or resize is kept: the window manager places a
// new window after the opener is done, and that place is not the user's.
TEST_F(ViewersTest, RadarViewerKeepsOnlyAPlaceTheUserGaveIt) {
  // Reads the four stored fields as one rectangle; all zeros means that no place has been kept.
  const auto stored = [](const cCity& c) {
    return QRect(c.RadarLeft, c.RadarTop, c.RadarWidth, c.RadarHeight);
  };
  auto city = City();
  QPointer<wBigRadar> v =
      wBigRadar::OpenForCity(city, Asymmetric(600, 550), QStringLiteral("Chicago"),
                             wBigRadar::PlacementFor(*city, QSize(1024, 768)));
  ASSERT_TRUE(v);
  // The window manager's placing, as it arrives once the opener returned.
  v->setGeometry(294, 485, 630, 440);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(v, 30000));
  Settle();
  EXPECT_EQ(stored(*city), QRect(0, 0, 0, 0));
  // Closing must not store the place either, unlike the image viewer, which writes its geometry
  // when it closes.
  v->close();
  Settle();
  EXPECT_EQ(stored(*city), QRect(0, 0, 0, 0));

  v = wBigRadar::OpenForCity(city, Asymmetric(600, 550), QStringLiteral("Chicago"),
                             wBigRadar::PlacementFor(*city, QSize(1024, 768)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(v, 30000));
  Settle();
  // Passing the current width and height makes this a pure move, so the two size fields must stay
  // 0.
  v->setGeometry(100, 120, v->width(), v->height());
  EXPECT_EQ(stored(*city), QRect(100, 120, 0, 0)) << "a move keeps the position only";
  v->resize(650, 460);
  EXPECT_EQ(stored(*city), QRect(100, 120, 650, 460));
}

TEST_F(ViewersTest, RadarViewerIgnoresStillPicturesOnceAnimating) {
  auto city = City();
  city->RadarBaseURL = QStringLiteral("radar.test/ridge/lite/N0R/LOT");
  wBigRadar* v = wBigRadar::OpenForCity(city, Asymmetric(60, 50), QStringLiteral("Chicago"),
                                        QRect(10, 10, 630, 440));
  // Before Animate a new still picture does replace the old one. The test can then tell later that
  // the viewer returns to the latest still, 70 wide, and not to the one it opened with, 60 wide.
  v->AttachPicture(Asymmetric(70, 50));
  EXPECT_EQ(v->Canvas()->MyOrigPict().size(), QSize(70, 50));
  v->pbAnimate_Action(); // no requests can be made: back at the still picture
  EXPECT_EQ(alerts.size(), 1);
  EXPECT_EQ(v->pbAnimate->text(), "Animate");
  EXPECT_TRUE(v->pbAnimate->isEnabled());
  EXPECT_EQ(v->Canvas()->MyOrigPict().size(), QSize(70, 50));
  Save(v, QStringLiteral("wBigRadar-back-at-still.png"));
}

TEST_F(ViewersTest, ViewersPlaying) {
  // The radar viewer with three frames.
  auto city = City();
  city->RadarBaseURL = QStringLiteral("radar.test/ridge/lite/N0R/LOT");
  // A bare pointer into an object the viewer owns, so it is read only while the radar window is
  // open.
  FakeRadarRequests* requests = nullptr;
  wBigRadar::MakeFrameRequests = [&](wBigRadar&) {
    auto r = std::make_unique<FakeRadarRequests>();
    requests = r.get();
    return r;
  };
  wBigRadar* radar = wBigRadar::OpenForCity(city, Asymmetric(300, 300), QStringLiteral("Chicago"),
                                            QRect(10, 10, 630, 440));
  radar->pbAnimate_Action();
  ASSERT_TRUE(requests);
  // Pressing Animate asks for a single frame, not the whole series, and the address is the base
  // with "_7.png" added.
  EXPECT_EQ(requests->urls, QStringList{"radar.test/ridge/lite/N0R/LOT_7.png"});
  for (int i = 0; i < 3; ++i)
    radar->GotPICT(PictureRotation::RotatePict(Asymmetric(300, 300), 1 + i));
  // A null picture stands for a frame that did not arrive. With three frames already in, it ends
  // the loading and starts the loop with those.
  radar->GotPICT(QImage());
  EXPECT_EQ(radar->pbAnimate->text(), "Stop");
  // The timer's step is called by hand, so the frame count does not depend on elapsed time.
  radar->Playback().BigRadarTimer_Action();
  EXPECT_EQ(radar->stFrame->text(), "01/03");
  EXPECT_EQ(radar->stLALabel->text(), "F\nS");
  EXPECT_EQ(radar->laUpAndDown->toolTip(), "Up = Faster, Down = Slower");
  Save(radar, QStringLiteral("wBigRadar-playing.png"));
  // After Animate, a new still picture does not replace the frame.
  radar->AttachPicture(Asymmetric(20, 20));
  EXPECT_EQ(radar->Canvas()->MyOrigPict().size(), QSize(300, 300));
  radar->close();
  Settle();

  // The image viewer after a failed load, and playing.
  auto image = Image(QStringLiteral("radar"), QStringLiteral("C00030"), Asymmetric(300, 200));
  wBigImage* v = wBigImage::OpenFor(image);
  v->pbAnimate_Action();
  // The frame is mirrored left to right and has the same size as the still picture, so size alone
  // could not tell them apart. The marker at (0, 0) is what proves that the still one came back.
  v->GotPICT(Asymmetric(300, 200).mirrored(true, false));
  v->BadPICT();
  EXPECT_EQ(alerts.size(), 1);
  EXPECT_EQ(v->pbAnimate->text(), "Animate");
  EXPECT_EQ(v->stFrame->text(), "00/00");
  EXPECT_EQ(v->Canvas()->MyOrigPict().size(), QSize(300, 200));
  EXPECT_EQ(v->Canvas()->MyOrigPict().pixel(0, 0), qRgb(1, 2, 3));
  Save(v, QStringLiteral("wBigImage-back-at-still.png"));
  v->close();
  Settle();

  image = Image(QStringLiteral("radar"), QStringLiteral("C00031"), Asymmetric(300, 200));
  v = wBigImage::OpenFor(image);
  v->pbAnimate_Action();
  // Eight frames fill the loop, and playing starts without any closing call. Every other frame is
  // upside down, so neighbouring frames differ.
  for (int i = 0; i < 8; ++i)
    v->GotPICT(i % 2 ? Asymmetric(300, 200) : Asymmetric(300, 200).mirrored(false, true));
  EXPECT_EQ(v->pbAnimate->text(), "Stop");
  for (int i = 0; i < 3; ++i) v->Playback().BigRadarTimer_Action();
  EXPECT_EQ(v->stFrame->text(), "03/08");
  // The speed control has a tooltip in the radar viewer but none in this one.
  EXPECT_TRUE(v->laUpAndDown->toolTip().isEmpty());
  Save(v, QStringLiteral("wBigImage-playing.png"));
}

} // namespace
