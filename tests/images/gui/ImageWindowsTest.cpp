/*
 * Drives the Image Manager, the image editor and the satellite settings window through their real
 * widgets, with a fake shell and loopback host names. The windows share global state: the image
 * list, the next image number and the pointers to the open manager and editor, which the fixture
 * resets around each test. Tests usually fill the list, open a window, call its action methods
 * directly and then check the list, the rows and the pointers. Deletion of closed windows may be
 * deferred, so some tests deliver those events before looking.
 */
#include "FakeShell.h"
#include "RefusalPicture.h"
#include "TestSupport.h"
#include "app/App.h"
#include "app/GlobalStuff.h"
#include "app/ListLimits.h"
#include "app/ServiceHosts.h"
#include "city/cCity.h"
#include "images/ImageStuff.h"
#include "images/SatelliteQuery.h"
#include "images/gui/wAddImage.h"
#include "images/gui/wImageManager.h"
#include "images/gui/wSatPref2.h"
#include "platform/CredentialStore.h"
#include "preferences/Preferences.h"
#include "prefs/PrefsRemovals.h"
#include "prefs/prefFileItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

// Stands in for the browser: records the links the program opens.
class LinkRecorder : public QObject {
  Q_OBJECT
public:
  QList<QUrl> opened;
public Q_SLOTS:
  // Must stay a slot taking a QUrl: QDesktopServices calls it by the name given to setUrlHandler.
  void open(const QUrl& url) { opened.append(url); }
};

namespace {

// An open image viewer as the list sees it: stores its place into its image
// when it closes, as the real viewer does.
class FakeViewer : public QWidget, public ImageDisplayInterface {
public:
  // Create with new only, since closing deletes the widget. The image is told of its viewer here,
  // which is how the manager finds an open one.
  explicit FakeViewer(std::shared_ptr<cImage> image) : m_image(std::move(image)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Unusual numbers, so that a test finding width 333 in the image knows the viewer wrote it.
    setGeometry(111, 222, 333, 244);
    m_image->MyImageDisplay = this;
    show();
  }
  void AttachPicture() override {}
  int raised = 0;

protected:
  // Saves the place while the widget still has its geometry, and unhooks itself so the image
  // doesn't point to a closing window.
  void closeEvent(QCloseEvent* e) override {
    m_image->ImageTop = y();
    m_image->ImageLeft = x();
    m_image->ImageWidth = width();
    m_image->ImageHeight = height();
    m_image->MyImageDisplay = nullptr;
    QWidget::closeEvent(e);
  }
  // Counts being shown as well as raised, so tests compare the count before and after an action
  // instead of expecting a fixed number.
  bool event(QEvent* e) override {
    if (e->type() == QEvent::Show || e->type() == QEvent::ZOrderChange) ++raised;
    return QWidget::event(e);
  }

private:
  // Shared ownership keeps the image alive until the viewer closes, even once the list has dropped
  // it.
  std::shared_ptr<cImage> m_image;
};

// Common ground for the window tests: clean global state, helpers that open the windows, and a
// counter of preference saves.
class ImageWindows : public ::testing::Test {
protected:
  void SetUp() override {
    Reset();
    // Counts saves and reports success without writing a file; a test that needs the real save
    // replaces this hook.
    shell.on.WritePref = [this] {
      ++writes;
      return true;
    };
    // Fixed hosts, because expected image addresses in the tests contain them: 8099 for satellite
    // pictures, 8098 for radar.
    GlobalStuff::SatelliteHost = QStringLiteral("127.0.0.1:8099");
    GlobalStuff::RegionalHost = QStringLiteral("127.0.0.1:8098");
  }
  // Removes windows a test left open, so that they can't show up in the next test's window counts.
  void TearDown() override {
    // Deleting one window may take another with it; a QPointer then turns null, and deleting null
    // does nothing.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!w->parent()) windows.append(w);
    for (const auto& w : windows) delete w.data();
    Reset();
  }
  // Runs before and after each test, because all of this is static and would otherwise leak from
  // one test to the next.
  void Reset() {
    ImageStuff::arrImage.clear();
    // With -1 the manager opens with Refresh enabled; ManagerOpenedMidRun sets 2 and finds it
    // disabled.
    ImageStuff::ImageDLNumber = -1;
    ImageStuff::ImageMGRPTR = nullptr;
    ImageStuff::AddImagePTR = nullptr;
    GlobalStuff::NextImageNumber = 0;
    GlobalStuff::AutoImageDL = false;
    PrefsRemovals::Reset();
    App::Instance().arrCity.clear();
  }

  // Puts an image straight into the list, past the editor, so NextImageNumber doesn't move and
  // identifiers may even be duplicates.
  static std::shared_ptr<cImage> Add(const QString& id, const QString& type,
                                     const QString& description) {
    auto image = std::make_shared<cImage>();
    image->ImageID = id;
    image->Type = type;
    image->Description = description;
    image->URL = QStringLiteral("http://127.0.0.1/") + id;
    ImageStuff::arrImage.append(image);
    return image;
  }

  // Opens the manager or returns the one already open. Rows are read from the list, so tests add
  // their images first unless they check later changes.
  static wImageManager* Manager() {
    ImageStuff::CreateImageManager();
    return dynamic_cast<wImageManager*>(ImageStuff::ImageMGRPTR.get());
  }
  static void Select(wImageManager* m, int row) {
    m->lbImages->setCurrentItem(m->lbImages->topLevelItem(row));
  }
  static wAddImage* Editor() { return ImageStuff::AddImagePTR.get(); }
  // Opens the editor without the manager. A null image means a new one.
  static wAddImage* OpenEditor(const std::shared_ptr<cImage>& image) {
    auto* e = new wAddImage();
    ImageStuff::AddImagePTR = e;
    // The image must be set before InitAddImage, which prepares the window as "Add Image" or
    // "Modify Image" according to it.
    e->TempcImage = image;
    e->InitAddImage();
    return e;
  }
  // Stores a picture of the window for inspection; the test fails only if the file can't be
  // written, not over how it looks.
  static void Save(QWidget* w, const QString& name) {
    // Lets pending layout and painting finish, so the picture shows the current state.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(testsupport::OutputPath(name))) << name.toStdString();
  }

  FakeShell shell;
  int writes = 0;
};

// ---- Image Manager ----------------------------------------------------------

TEST_F(ImageWindows, ManagerRowsAndButtonStates) {
  Add(QStringLiteral("W00001"), QStringLiteral("radar"), QStringLiteral("National"));
  // Markup in a description must come back unchanged as the row's text.
  Add(QStringLiteral("C00000"), QStringLiteral("custom"), QStringLiteral("Storm <b>x</b>"));
  auto* m = Manager();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->windowTitle(), QStringLiteral("Image Manager"));
  ASSERT_EQ(m->lbImages->topLevelItemCount(), 2);
  const QTreeWidgetItem* row = m->lbImages->topLevelItem(1);
  EXPECT_EQ(row->text(0), QStringLiteral("Storm <b>x</b>"));
  EXPECT_EQ(row->text(1), QStringLiteral("http://127.0.0.1/C00000"));
  EXPECT_EQ(row->text(2), QStringLiteral("custom"));
  EXPECT_EQ(row->text(3), QStringLiteral("C00000"));
  // Masked, because the alignment may carry vertical flags as well.
  EXPECT_EQ(row->textAlignment(2) & Qt::AlignHCenter, Qt::AlignHCenter);

  // Just opened: nothing selected, every button enabled.
  EXPECT_TRUE(m->lbImages->selectedItems().isEmpty());
  EXPECT_EQ(m->pbRefresh->text(), QStringLiteral("Refresh All"));
  EXPECT_TRUE(m->pbRefresh->isEnabled());
  EXPECT_TRUE(m->pbDelete->isEnabled());
  EXPECT_TRUE(m->pbModify->isEnabled());

  Select(m, 1);
  EXPECT_EQ(m->pbRefresh->text(), QStringLiteral("Refresh"));
  EXPECT_TRUE(m->pbDelete->isEnabled());
  // Refresh has two independent inputs: the selection sets its caption, the download run sets
  // whether it is enabled.
  m->SetRefreshEnabled(false); // a run step starts an image
  m->lbImages->clearSelection();
  EXPECT_EQ(m->pbRefresh->text(), QStringLiteral("Refresh All"));
  EXPECT_FALSE(m->pbRefresh->isEnabled()); // the selection leaves it alone
  // Clearing a selection disables Delete and Modify, although both were enabled with nothing
  // selected when the window opened.
  EXPECT_FALSE(m->pbDelete->isEnabled());
  EXPECT_FALSE(m->pbModify->isEnabled());
  m->SetRefreshEnabled(true); // the run ends
  EXPECT_TRUE(m->pbRefresh->isEnabled());

  // A second open only raises the one window.
  EXPECT_EQ(Manager(), m);
  Save(m, QStringLiteral("image-manager-rows.png"));
}

// The manager has to pick up a run already in progress: the image being downloaded is in italics
// and Refresh is disabled from the start.
TEST_F(ImageWindows, ManagerOpenedMidRun) {
  Add(QStringLiteral("C00000"), QStringLiteral("custom"), QStringLiteral("one"));
  Add(QStringLiteral("C00001"), QStringLiteral("custom"), QStringLiteral("two"));
  auto third = Add(QStringLiteral("C00002"), QStringLiteral("radar"), QStringLiteral("three"));
  // Set before the manager opens, since this test is about what the window reads on opening.
  third->CurrentlyDownloading = true;
  ImageStuff::ImageDLNumber = 2;
  auto* m = Manager();
  EXPECT_TRUE(m->lbImages->topLevelItem(2)->font(0).italic());
  EXPECT_FALSE(m->lbImages->topLevelItem(1)->font(0).italic());
  EXPECT_FALSE(m->pbRefresh->isEnabled());
  Save(m, QStringLiteral("image-manager-downloading.png"));

  // Rows follow the downloads by identifier; an unknown one changes nothing.
  ImageStuff::UpdateImageManager(QStringLiteral("c00002"), false);
  // The lower-case "c00002" found the row of "C00002", so the match ignores case.
  EXPECT_FALSE(m->lbImages->topLevelItem(2)->font(0).italic());
  ImageStuff::UpdateImageManager(QStringLiteral("C00009"), true);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(m->lbImages->topLevelItem(i)->font(0).italic());
  EXPECT_EQ(m->lbImages->topLevelItemCount(), 3);
}

TEST_F(ImageWindows, ManagerEmptyAndClose) {
  auto* m = Manager();
  EXPECT_EQ(m->lbImages->topLevelItemCount(), 0);
  Save(m, QStringLiteral("image-manager-empty.png"));
  // The check box takes effect at once.
  m->cbAutoImageDL->setChecked(true);
  EXPECT_TRUE(GlobalStuff::AutoImageDL);
  m->cbAutoImageDL->setChecked(false);
  EXPECT_FALSE(GlobalStuff::AutoImageDL);
  // Close writes the preferences even with nothing changed.
  EXPECT_EQ(writes, 0);
  // Saving happens inside close(), and the global pointer is already clear when it returns.
  m->close();
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(ImageStuff::ImageMGRPTR.get(), nullptr);
}

// The list grows with the window while the buttons keep their size and follow the bottom edge. At
// 800 by 300 the list ends at 20 + 760 = 780, 20 from the right, and at 14 + 240 = 254, 12 above
// the buttons; these end at 286, 14 from the bottom.
TEST_F(ImageWindows, ManagerFollowsTheWindowEdges) {
  auto* m = Manager();
  m->resize(800, 300);
  QApplication::processEvents();
  EXPECT_EQ(m->lbImages->geometry(), QRect(20, 14, 760, 240));
  EXPECT_EQ(m->pbAdd->geometry(), QRect(20, 266, 69, 20));
  EXPECT_EQ(m->cbAutoImageDL->geometry(), QRect(359, 266, 227, 20));
}

TEST_F(ImageWindows, DeleteClosesTheViewerAndKeepsTheFile) {
  App::Instance().RadarFI = testsupport::TempHome() + QStringLiteral("/Radar");
  QDir().mkpath(App::Instance().RadarFI);
  // Named after the image's identifier inside RadarFI, as the picture file of the image about to
  // be deleted.
  const QString file = App::Instance().RadarFI + QStringLiteral("/C00001");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("GIF89a");
  }
  Add(QStringLiteral("C00000"), QStringLiteral("custom"), QStringLiteral("zero"));
  auto doomed = Add(QStringLiteral("C00001"), QStringLiteral("custom"), QStringLiteral("one"));
  Add(QStringLiteral("C00002"), QStringLiteral("custom"), QStringLiteral("two"));
  // The QPointer turns null when the viewer is destroyed, so the test can ask about it without
  // touching freed memory.
  QPointer<FakeViewer> viewer = new FakeViewer(doomed);
  auto* m = Manager();
  Select(m, 1);
  m->pbDelete_Action();
  QApplication::processEvents();
  EXPECT_TRUE(viewer.isNull());
  // Proves that the viewer was closed through closeEvent and not just destroyed, since only
  // closeEvent copies the width into the image.
  EXPECT_EQ(doomed->ImageWidth, 333); // the viewer stored its place
  EXPECT_EQ(doomed->MyImageDisplay.get(), nullptr);
  ASSERT_EQ(ImageStuff::arrImage.size(), 2);
  // The later image moves up from index 2 to 1, in the list and in the rows alike.
  EXPECT_EQ(ImageStuff::arrImage[1]->ImageID, QStringLiteral("C00002"));
  ASSERT_EQ(m->lbImages->topLevelItemCount(), 2);
  EXPECT_EQ(m->lbImages->topLevelItem(1)->text(3), QStringLiteral("C00002"));
  // The selection must not slide to the row that moved up, or a second Delete would remove an
  // image nobody chose.
  EXPECT_TRUE(m->lbImages->selectedItems().isEmpty());
  EXPECT_FALSE(m->pbDelete->isEnabled());
  EXPECT_EQ(m->pbRefresh->text(), QStringLiteral("Refresh All"));
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(PrefsRemovals::ImagesRemoved(), 1);

  // With nothing selected, Delete, Modify and a double-click change nothing.
  m->pbDelete_Action();
  m->pbModify_Action();
  m->lbImages_DoubleClick();
  EXPECT_EQ(ImageStuff::arrImage.size(), 2);
  EXPECT_EQ(Editor(), nullptr);
}

// Delete, then Close: the real save leaves no section for the deleted image.
TEST_F(ImageWindows, CloseSavesTheListWithoutTheDeletedImage) {
  // This test runs the real save, so it installs its own credential store and puts the default
  // back afterwards.
  CredentialStore::SetInstance(std::make_unique<MemoryCredentialStore>());
  Preferences::Reset();
  GlobalStuff::PrefFile = std::make_shared<prefFileItem>();
  // Replaces the counting hook from SetUp with the real reading and writing of preferences.
  shell.on.ReadPref = [] { GlobalStuff::ReadPref(); };
  shell.on.WritePref = [] { return GlobalStuff::WritePref(); };
  const QString path =
      QDir(prefFileItem::PreferencesFolder()).filePath(prefFileItem::DefaultFileName());
  // A file left by an earlier run could otherwise satisfy the checks below.
  QFile::remove(path);
  GlobalStuff::PrefFile->getText(prefFileItem::DefaultFileName());
  // The state below stands for a finished load: the save may replace the file.
  Preferences::LastLoad().completed = true;
  Add(QStringLiteral("C00000"), QStringLiteral("custom"), QStringLiteral("zero"));
  Add(QStringLiteral("C00001"), QStringLiteral("custom"), QStringLiteral("one"));
  Add(QStringLiteral("C00002"), QStringLiteral("custom"), QStringLiteral("two"));
  auto* m = Manager();
  Select(m, 1);
  m->pbDelete_Action();
  m->close();
  const QString text = QString::fromUtf8(testsupport::ReadFile(path));
  // Globals are put back before the first ASSERT, which would leave the function early on failure
  // and skip any later cleanup.
  GlobalStuff::PrefFile.reset();
  CredentialStore::SetInstance(nullptr);
  ASSERT_FALSE(text.isEmpty());
  EXPECT_TRUE(text.contains(QStringLiteral("ImageID=C00000")));
  EXPECT_TRUE(text.contains(QStringLiteral("ImageID=C00002")));
  EXPECT_FALSE(text.contains(QStringLiteral("C00001")));
  // Two images remain, numbered from 0, so a section 2 would be a leftover of the old third one.
  EXPECT_FALSE(text.contains(QStringLiteral("[Image2]")));
  // The count written is the highest index, not the number of images: two images give 1.
  EXPECT_TRUE(text.contains(QStringLiteral("ImageCount=1")));
}

// Rows are resolved by identifier without regard to case, so with "C00001" and "c00001" both
// Modify and Delete act on the first match even when the second row is selected.
TEST_F(ImageWindows, DuplicateIdentifiersActOnTheFirst) {
  auto first = Add(QStringLiteral("C00001"), QStringLiteral("custom"), QStringLiteral("first"));
  auto second = Add(QStringLiteral("c00001"), QStringLiteral("custom"), QStringLiteral("second"));
  auto* m = Manager();
  Select(m, 1);
  m->pbModify_Action();
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->TempcImage, first);
  Editor()->efDescription->setText(QStringLiteral("changed"));
  Editor()->pbSave_Action();
  EXPECT_EQ(m->lbImages->topLevelItem(0)->text(0), QStringLiteral("changed"));
  EXPECT_EQ(m->lbImages->topLevelItem(1)->text(0), QStringLiteral("second"));
  Select(m, 1);
  m->pbDelete_Action();
  ASSERT_EQ(ImageStuff::arrImage.size(), 1);
  // Row 1 was selected, yet the image at index 0 went; the survivor is the second one.
  EXPECT_EQ(ImageStuff::arrImage[0], second);
}

// There is one editor at a time. While it is open, Add and Modify bring it forward and leave its
// mode and its image alone, so typed work isn't replaced.
TEST_F(ImageWindows, ModifyAndAddOnlyRaiseAnOpenEditor) {
  Add(QStringLiteral("C00000"), QStringLiteral("custom"), QStringLiteral("zero"));
  auto* m = Manager();
  m->pbAdd_Action();
  wAddImage* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Mode, QStringLiteral("add"));
  Select(m, 0);
  m->pbModify_Action();
  EXPECT_EQ(Editor(), editor);
  EXPECT_EQ(editor->Mode, QStringLiteral("add"));
  // The editor must not have switched to the selected image.
  EXPECT_NE(editor->TempcImage, ImageStuff::arrImage[0]);
  m->pbAdd_Action();
  EXPECT_EQ(Editor(), editor);
  int editors = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<wAddImage*>(w) && w->isVisible()) ++editors;
  EXPECT_EQ(editors, 1);
}

// At the cap the Add button opens no editor, and an editor opened before the
// list filled adds nothing: both say so and leave the list as it was.
TEST_F(ImageWindows, AFullListTakesNoImageFromTheManager) {
  QStringList alerts;
  shell.on.ShowAlert = [&](const QString& m, const QString& e) { alerts << m + " " + e; };
  // One place is left free, so that the first Add still opens an editor.
  for (int i = 0; i < GlobalStuff::kMaxImages - 1; ++i)
    ImageStuff::arrImage.append(std::make_shared<cImage>());
  auto* m = Manager();
  m->pbAdd_Action();
  wAddImage* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // A link takes the last place while the editor is open; its Save then meets a full list.
  ASSERT_TRUE(ImageStuff::DecodeImageURL(QStringLiteral("x://h/last.gif")));
  editor->efURL->setText(QStringLiteral("http://127.0.0.1/a.gif"));
  editor->pbSave_Action();
  EXPECT_EQ(ImageStuff::arrImage.size(), GlobalStuff::kMaxImages);
  ASSERT_EQ(alerts.size(), 1);
  EXPECT_TRUE(alerts[0].contains(QStringLiteral("full"))) << alerts[0].toStdString();
  EXPECT_EQ(Editor(), editor); // still open with what was typed

  // The open editor is closed first, because Add would otherwise just raise it and never reach the
  // check of the list's size.
  editor->pbCancel_Action();
  m->pbAdd_Action();
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(alerts.size(), 2);
  EXPECT_EQ(ImageStuff::arrImage.size(), GlobalStuff::kMaxImages);
  // The hook holds a reference to the local alerts list, so it is removed before that list goes
  // out of scope.
  shell.on.ShowAlert = {};
}

TEST_F(ImageWindows, DoubleClickOnOpenViewerOnlyRaisesIt) {
  auto image = Add(QStringLiteral("C00000"), QStringLiteral("custom"), QStringLiteral("zero"));
  auto* viewer = new FakeViewer(image);
  // Counted before the manager opens, which makes the manager the one expected addition.
  const int before = int(QApplication::topLevelWidgets().size());
  auto* m = Manager();
  Select(m, 0);
  // Read after the manager is shown and the row selected, so that only the double-click can
  // account for an increase.
  const int raisedBefore = viewer->raised;
  m->lbImages_DoubleClick();
  EXPECT_EQ(image->MyImageDisplay.get(), viewer);
  EXPECT_GT(viewer->raised, raisedBefore);
  EXPECT_EQ(int(QApplication::topLevelWidgets().size()), before + 1); // the manager only
}

TEST_F(ImageWindows, LinkAddsARowToTheOpenManager) {
  auto* m = Manager();
  // The plus sign in desc becomes a space, and the identifier uses the next number, 0 after the
  // reset.
  ImageStuff::DecodeImageURL(QStringLiteral("x://h/storm.gif?desc=Big+Storm"));
  ASSERT_EQ(m->lbImages->topLevelItemCount(), 1);
  EXPECT_EQ(m->lbImages->topLevelItem(0)->text(0), QStringLiteral("Big Storm"));
  EXPECT_EQ(m->lbImages->topLevelItem(0)->text(3), QStringLiteral("C00000"));
}

// ---- Image editor ------------------------------------------------------------

TEST_F(ImageWindows, EditorRadarListMosaicsFirst) {
  auto* e = OpenEditor(nullptr);
  // Stops here if the sites are missing, because the loops below index rows and would dereference
  // null.
  ASSERT_GT(e->lbRadars->topLevelItemCount(), 11);
  const char* mosaics[] = {"NATL", "PACN", "NROC", "UMIS", "CGRL", "NESM",
                           "SESM", "SMIS", "SPLA", "SROC", "PACS"};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(e->lbRadars->topLevelItem(i)->text(0), QString::fromLatin1(mosaics[i]));
    // Mosaics belong to no state and hold two spaces there, not an empty string.
    EXPECT_EQ(e->lbRadars->topLevelItem(i)->text(1), QStringLiteral("  "));
  }
  EXPECT_EQ(e->lbRadars->topLevelItem(0)->text(2), QStringLiteral("National Mosaic"));
  // Sites follow, by state; a site row is code, state, description.
  QString previous;
  // Checks order by comparing each state with the one before it; equal neighbours pass, and the
  // empty start value sorts before any state.
  for (int i = 11; i < e->lbRadars->topLevelItemCount(); ++i) {
    const QString st = e->lbRadars->topLevelItem(i)->text(1);
    EXPECT_LE(QString::compare(previous, st, Qt::CaseInsensitive), 0);
    previous = st;
  }
  bool found = false;
  for (int i = 11; i < e->lbRadars->topLevelItemCount(); ++i) {
    const auto* r = e->lbRadars->topLevelItem(i);
    if (r->text(0) == QStringLiteral("KLOT")) {
      found = true;
      EXPECT_EQ(r->text(1), QStringLiteral("IL"));
      EXPECT_EQ(r->text(2), QStringLiteral("Chicago"));
    }
  }
  EXPECT_TRUE(found);
  // The first row is current and selected even while the list is disabled, so switching to radar
  // starts with a valid choice.
  EXPECT_EQ(e->lbRadars->currentItem(), e->lbRadars->topLevelItem(0));
  EXPECT_TRUE(e->lbRadars->currentItem()->isSelected());
  EXPECT_EQ(e->windowTitle(), QStringLiteral("Add Image"));
  EXPECT_EQ(e->Mode, QStringLiteral("add"));
  EXPECT_FALSE(e->lbRadars->isEnabled());
  EXPECT_TRUE(e->efURL->isVisible());
  EXPECT_FALSE(e->pbSatSetup->isVisible());
  Save(e, QStringLiteral("image-editor-add.png"));
}

TEST_F(ImageWindows, EditorTypeControls) {
  auto* e = OpenEditor(nullptr);
  struct Row {
    bool url, urlEnabled, label, setup, radars;
  };
  // Indexed by the type popup: 0 custom, 1 radar, 2 satellite. Radar hides the address field with
  // its label, satellite puts the Setup button in the field's place, and only radar enables the
  // list of sites.
  const Row rows[] = {{true, true, true, false, false},
                      {false, false, false, false, true},
                      {false, false, true, true, false}};
  // The order enters satellite twice, from radar and from custom, so a control left over from the
  // previous type would show.
  for (int i : {1, 2, 0, 2}) {
    e->pmType->setCurrentIndex(i);
    EXPECT_EQ(e->efURL->isVisible(), rows[i].url) << i;
    EXPECT_EQ(e->efURL->isEnabled(), rows[i].urlEnabled) << i;
    EXPECT_EQ(e->stURL->isVisible(), rows[i].label) << i;
    EXPECT_EQ(e->pbSatSetup->isVisible(), rows[i].setup) << i;
    EXPECT_EQ(e->lbRadars->isEnabled(), rows[i].radars) << i;
  }
}

TEST_F(ImageWindows, EditorNewNationalRadar) {
  // Set to 4 to show that the first national mosaic takes the fixed identifier "W00001" and uses
  // up no number.
  GlobalStuff::NextImageNumber = 4;
  auto* m = Manager();
  auto* e = OpenEditor(nullptr);
  e->pmType->setCurrentIndex(1);
  e->pbSave_Action();
  ASSERT_EQ(ImageStuff::arrImage.size(), 1);
  // Refers to the image itself, which the list holds by shared pointer, so it stays valid when the
  // list grows.
  const cImage& image = *ImageStuff::arrImage[0];
  // The description was left empty and is filled from the chosen row.
  EXPECT_EQ(image.Description, QStringLiteral("National Mosaic"));
  EXPECT_EQ(image.ImageID, QStringLiteral("W00001"));
  EXPECT_EQ(image.RadarCode, QStringLiteral("NATL"));
  EXPECT_EQ(image.URL, QStringLiteral("127.0.0.1:8098/ridge/Conus/RadarImg/latest_Small.gif"));
  EXPECT_EQ(image.ImageTop, 60);
  EXPECT_EQ(image.ImageLeft, 30);
  EXPECT_EQ(image.ImageWidth, 400);
  EXPECT_EQ(image.ImageHeight, 340);
  EXPECT_EQ(image.ImageScale, 1.0);
  EXPECT_EQ(GlobalStuff::NextImageNumber, 4);
  EXPECT_EQ(m->lbImages->topLevelItemCount(), 1);
  EXPECT_EQ(Editor(), nullptr);

  // "W00001" is taken now: a second national mosaic gets a "C" number.
  e = OpenEditor(nullptr);
  e->pmType->setCurrentIndex(1);
  e->pbSave_Action();
  ASSERT_EQ(ImageStuff::arrImage.size(), 2);
  EXPECT_EQ(ImageStuff::arrImage[1]->ImageID, QStringLiteral("C00004"));
  // The second mosaic used number 4, so the counter moves on to 5.
  EXPECT_EQ(GlobalStuff::NextImageNumber, 5);
}

TEST_F(ImageWindows, EditorNewCustomNumbersAndDefaults) {
  // Occupies number 8, just above the counter's start at 7, to force a skip on the second save.
  Add(QStringLiteral("C00008"), QStringLiteral("custom"), QStringLiteral("in use"));
  GlobalStuff::NextImageNumber = 7;
  auto* e = OpenEditor(nullptr);
  e->efURL->setText(QStringLiteral("http://127.0.0.1/a.gif"));
  e->efDownloadMinutes->setText(QStringLiteral("15"));
  e->pbSave_Action();
  const cImage& a = *ImageStuff::arrImage.last();
  EXPECT_EQ(a.ImageID, QStringLiteral("C00007"));
  // A custom image has no radar row to take a name from, so an empty description gets this text.
  EXPECT_EQ(a.Description, QStringLiteral("No Description"));
  EXPECT_EQ(a.Type, QStringLiteral("custom"));
  EXPECT_EQ(a.URL, QStringLiteral("http://127.0.0.1/a.gif"));
  EXPECT_EQ(a.ImageUpdateMinutes, 15);
  EXPECT_EQ(GlobalStuff::NextImageNumber, 8);

  e = OpenEditor(nullptr);
  e->efURL->setText(QStringLiteral("http://127.0.0.1/b.gif"));
  e->efDownloadMinutes->setText(QStringLiteral("0"));
  e->pbSave_Action();
  const cImage& b = *ImageStuff::arrImage.last();
  EXPECT_EQ(b.ImageID, QStringLiteral("C00009")); // C00008 is in use
  EXPECT_EQ(b.ImageUpdateMinutes, 0);
  // Number 8 was skipped and 9 used, so the counter ends at 10, past the number actually given.
  EXPECT_EQ(GlobalStuff::NextImageNumber, 10);
}

// A refused save must leave no trace: no image, no number used up, and the editor still open with
// a message box that names the field at fault.
TEST_F(ImageWindows, EditorRefusesABadIntervalOrNoAddressAndAddsNothing) {
  struct Case {
    const char* url;
    const char* minutes;
    const char* message;
  };
  const char* const interval = "\"Update Image every\" must be a whole number from 0 to 10080.";
  const char* const url = "\"URL\" must hold the image's address.";
  // Covers text, a negative number, one above the limit, a fraction and an empty field; an address
  // made of spaces counts as none.
  const Case cases[] = {{"http://127.0.0.1/a.gif", "abc-7", interval},
                        {"http://127.0.0.1/a.gif", "-7", interval},
                        {"http://127.0.0.1/a.gif", "10081", interval},
                        {"http://127.0.0.1/a.gif", "2.5", interval},
                        {"http://127.0.0.1/a.gif", "", interval},
                        {"", "15", url},
                        {"   ", "15", url}};
  for (const Case& c : cases) {
    GlobalStuff::NextImageNumber = 3;
    auto* e = OpenEditor(nullptr);
    e->show();
    e->efURL->setText(QString::fromLatin1(c.url));
    e->efDownloadMinutes->setText(QString::fromLatin1(c.minutes));
    e->pbSave_Action();
    EXPECT_TRUE(ImageStuff::arrImage.isEmpty()) << c.minutes << " " << c.url;
    EXPECT_EQ(GlobalStuff::NextImageNumber, 3);
    QMessageBox* box = testsupport::RefusalBox(e);
    // Asserted because the next lines dereference the box.
    ASSERT_NE(box, nullptr) << c.minutes << " " << c.url;
    EXPECT_EQ(box->text(), QString::fromLatin1(c.message));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    if (QByteArray(c.minutes) == "abc-7") {
      EXPECT_TRUE(testsupport::SaveWithRefusal(e, "image-editor-refused-interval.png"));
    }
    // Closes the editor and delivers its deferred deletion, so the next case can't find the old
    // message box.
    e->pbCancel_Action();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Both ends of the range are accepted, and 0 is stored as 0 instead of being replaced by a
  // default.
  for (const char* minutes : {"0", "10080"}) {
    auto* e = OpenEditor(nullptr);
    e->efURL->setText(QStringLiteral("http://127.0.0.1/a.gif"));
    e->efDownloadMinutes->setText(QString::fromLatin1(minutes));
    e->pbSave_Action();
    ASSERT_FALSE(ImageStuff::arrImage.isEmpty());
    EXPECT_EQ(ImageStuff::arrImage.last()->ImageUpdateMinutes, QByteArray(minutes).toInt());
  }
}

// The national radar image "W00001" opens for viewing: type, description, address and site are
// locked, while the interval can still be changed and saved.
TEST_F(ImageWindows, EditorViewMode) {
  auto image = Add(QStringLiteral("W00001"), QStringLiteral("radar"),
                   QStringLiteral("National Radar Reflectivity Mosaic"));
  image->RadarCode = QStringLiteral("NATL");
  image->MakeRadarFileCode();
  // Taken after MakeRadarFileCode, so the check at the end compares with the address the image had
  // when the editor opened.
  const QString url = image->URL;
  auto* m = Manager();
  Select(m, 0);
  m->pbModify_Action();
  auto* e = Editor();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->windowTitle(), QStringLiteral("View Image"));
  EXPECT_EQ(e->Mode, QStringLiteral("modify"));
  EXPECT_EQ(e->TempcImage, image);
  EXPECT_FALSE(e->pmType->isEnabled());
  EXPECT_FALSE(e->efDescription->isEnabled());
  EXPECT_FALSE(e->efURL->isEnabled());
  EXPECT_FALSE(e->lbRadars->isEnabled());
  EXPECT_TRUE(e->efDownloadMinutes->isEnabled());
  EXPECT_TRUE(e->pbSave->isEnabled());
  Save(e, QStringLiteral("image-editor-view.png"));
  // The one change a user could make in this mode; the code, address and identifier must survive
  // the save.
  e->efDownloadMinutes->setText(QStringLiteral("30"));
  image->Description = QStringLiteral("x"); // the row must follow the entry
  e->efDescription->setText(QStringLiteral("National Radar Reflectivity Mosaic"));
  e->pbSave_Action();
  EXPECT_EQ(image->ImageUpdateMinutes, 30);
  EXPECT_EQ(image->Description, QStringLiteral("National Radar Reflectivity Mosaic"));
  EXPECT_EQ(image->Type, QStringLiteral("radar"));
  EXPECT_EQ(image->RadarCode, QStringLiteral("NATL"));
  EXPECT_EQ(image->URL, url);
  EXPECT_EQ(image->ImageID, QStringLiteral("W00001"));
  EXPECT_EQ(ImageStuff::arrImage.size(), 1);
  EXPECT_EQ(m->lbImages->topLevelItem(0)->text(0),
            QStringLiteral("National Radar Reflectivity Mosaic"));
}

TEST_F(ImageWindows, EditorModifyRadar) {
  auto known = Add(QStringLiteral("C00003"), QStringLiteral("radar"), QStringLiteral("Chicago"));
  // Stored in lower case on purpose: the row "KLOT" must still be found.
  known->RadarCode = QStringLiteral("klot");
  auto* e = OpenEditor(known);
  EXPECT_EQ(e->windowTitle(), QStringLiteral("Modify Image"));
  ASSERT_NE(e->lbRadars->currentItem(), nullptr);
  EXPECT_EQ(e->lbRadars->currentItem()->text(0), QStringLiteral("KLOT"));
  EXPECT_TRUE(e->lbRadars->isEnabled());
  Save(e, QStringLiteral("image-editor-modify-radar.png"));
  e->pbCancel_Action();

  // A code not among the rows opens on row 0 and saves its code and URL.
  auto unknown = Add(QStringLiteral("C00004"), QStringLiteral("radar"), QStringLiteral("Lost"));
  unknown->RadarCode = QStringLiteral("XXXX");
  e = OpenEditor(unknown);
  EXPECT_EQ(e->lbRadars->currentItem(), e->lbRadars->topLevelItem(0));
  e->pbSave_Action();
  // Saving replaces the unknown code with that of row 0, the national mosaic, but keeps the
  // description and the identifier.
  EXPECT_EQ(unknown->RadarCode, QStringLiteral("NATL"));
  EXPECT_EQ(unknown->URL, QStringLiteral("127.0.0.1:8098/ridge/Conus/RadarImg/latest_Small.gif"));
  EXPECT_EQ(unknown->Description, QStringLiteral("Lost"));
  EXPECT_EQ(unknown->ImageID, QStringLiteral("C00004"));

  // With no row selected, Save takes row 0.
  e = OpenEditor(known);
  e->lbRadars->clearSelection();
  e->pbSave_Action();
  // The earlier code "klot" isn't kept: with the selection cleared, Save falls back to row 0 and
  // not to what the image held.
  EXPECT_EQ(known->RadarCode, QStringLiteral("NATL"));
}

// Changing a radar image to custom offers its present address as a starting point, while a
// satellite image starts with an empty field.
TEST_F(ImageWindows, EditorSwitchToCustomShowsTheURL) {
  auto radar = Add(QStringLiteral("C00001"), QStringLiteral("radar"), QStringLiteral("r"));
  radar->URL = QStringLiteral("127.0.0.1/r.png");
  auto* e = OpenEditor(radar);
  e->pmType->setCurrentIndex(0);
  EXPECT_EQ(e->efURL->text(), QStringLiteral("127.0.0.1/r.png"));
  e->pbCancel_Action();
  auto sat = Add(QStringLiteral("C00002"), QStringLiteral("satellite"), QStringLiteral("s"));
  e = OpenEditor(sat);
  e->pmType->setCurrentIndex(0);
  // Add gave this image an address too, so the empty field is the editor's choice and not a lack
  // of data.
  EXPECT_EQ(e->efURL->text(), QString());
}

// A type the popup doesn't know is shown as custom, and Save writes "custom" over it; the address
// must come through unchanged.
TEST_F(ImageWindows, EditorKeepsTheURLOfAnUnknownType) {
  auto odd = Add(QStringLiteral("C00001"), QStringLiteral("animated"), QStringLiteral("odd"));
  auto* e = OpenEditor(odd);
  EXPECT_EQ(e->pmType->currentIndex(), 0);
  EXPECT_EQ(e->efURL->text(), QStringLiteral("http://127.0.0.1/C00001"));
  e->pbSave_Action();
  EXPECT_EQ(odd->Type, QStringLiteral("custom"));
  EXPECT_EQ(odd->URL, QStringLiteral("http://127.0.0.1/C00001"));
}

TEST_F(ImageWindows, EditorSatelliteWindowChain) {
  auto* e = OpenEditor(nullptr);
  e->pmType->setCurrentIndex(2);
  Save(e, QStringLiteral("image-editor-satellite.png"));
  e->pbSatSetup_Action();
  wSatPref2* sat = e->SatInfoPTR.get();
  ASSERT_NE(sat, nullptr);
  // Serves as a marker: if Setup built a new window or reloaded this one, the typed text would be
  // lost.
  sat->efLat->setText(QStringLiteral("41.5")); // unsaved change
  e->pbSatSetup_Action();
  EXPECT_EQ(e->SatInfoPTR.get(), sat); // one window, brought forward
  EXPECT_EQ(sat->efLat->text(), QStringLiteral("41.5"));
  int windows = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<wSatPref2*>(w)) ++windows;
  EXPECT_EQ(windows, 1);

  // Cancel closes both.
  QPointer<wSatPref2> guard = sat;
  QPointer<wAddImage> editor = e;
  e->pbCancel_Action();
  QApplication::processEvents();
  // Delivers the deferred deletions directly, since outside a running event loop processEvents
  // can't be relied on for them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  EXPECT_TRUE(editor.isNull());
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_TRUE(ImageStuff::arrImage.isEmpty());
}

TEST_F(ImageWindows, SatelliteImageSavedBeforeItsSettingsIsRefused) {
  auto* e = OpenEditor(nullptr);
  e->pmType->setCurrentIndex(2);
  e->pbSave_Action();
  // A new satellite image has no address until its settings are saved, so nothing is added and the
  // message points to the "Setup" button.
  EXPECT_TRUE(ImageStuff::arrImage.isEmpty());
  ASSERT_NE(testsupport::RefusalBox(e), nullptr);
  EXPECT_TRUE(testsupport::RefusalBox(e)->text().contains(QStringLiteral("\"Setup\"")));
}

TEST_F(ImageWindows, SatelliteSettingsReachTheImageURL) {
  auto* e = OpenEditor(nullptr);
  e->pmType->setCurrentIndex(2);
  e->pbSatSetup_Action();
  wSatPref2* sat = e->SatInfoPTR.get();
  // Saving closes the settings window and clears the editor's pointer to it, but the image joins
  // the list only with the editor's own Save.
  sat->pbSave_Action();
  EXPECT_EQ(e->SatInfoPTR.get(), nullptr);
  e->pbSave_Action();
  ASSERT_EQ(ImageStuff::arrImage.size(), 1);
  // The host here is the SatelliteHost set by the fixture, and the satellite is the default
  // choice.
  EXPECT_TRUE(ImageStuff::arrImage[0]->URL.startsWith(
      QStringLiteral("http://127.0.0.1:8099/cgi-bin/get-goes?satellite=GOES-E+CONUS")));
}

TEST_F(ImageWindows, ImageWithoutSatelliteRecordOpensOnDefaults) {
  auto custom = Add(QStringLiteral("C00001"), QStringLiteral("custom"), QStringLiteral("c"));
  // A null record must not break Setup, which is expected to create one and show the defaults.
  custom->ImageSatInfo = nullptr; // as read from the preferences
  auto* e = OpenEditor(custom);
  e->pmType->setCurrentIndex(2);
  e->pbSatSetup_Action();
  wSatPref2* sat = e->SatInfoPTR.get();
  ASSERT_NE(sat, nullptr);
  ASSERT_NE(custom->ImageSatInfo, nullptr);
  EXPECT_TRUE(sat->rbSatSat[1]->isChecked());
  EXPECT_EQ(sat->efWidth->text(), QStringLiteral("620"));
  // Saved before its settings, it would have no address: refused, unchanged.
  e->pbSave_Action();
  // The popup stands on satellite, yet the refused save must not have changed even the type.
  EXPECT_EQ(custom->Type, QStringLiteral("custom"));
  EXPECT_NE(testsupport::RefusalBox(e), nullptr);
}

// ---- Satellite settings --------------------------------------------------------

class SatelliteWindow : public ImageWindows {
protected:
  // Opens the settings window on a new image holding a copy of the given record. Called without
  // one, it tests how empty fields turn into defaults.
  wSatPref2* Open(const SatInfo& info = SatInfo()) {
    // Replaced on each call, so checks through this member concern the window opened last.
    image = std::make_shared<cImage>();
    *image->ImageSatInfo = info;
    auto* w = new wSatPref2();
    // The window needs its image before LoadPrefs, which reads that image's record into the
    // controls.
    w->MyImage = image;
    w->LoadPrefs();
    return w;
  }
  std::shared_ptr<cImage> image;
};

// An empty record shows the defaults, and Save writes those out in full, so the record afterwards
// holds values where it had none.
TEST_F(SatelliteWindow, DefaultsLoadAndSave) {
  auto* w = Open();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Satellite Preferences"));
  EXPECT_TRUE(w->rbSatSat[1]->isChecked());
  EXPECT_EQ(w->efLong->text(), QStringLiteral("0"));
  EXPECT_EQ(w->efLat->text(), QStringLiteral("0"));
  EXPECT_EQ(w->efWidth->text(), QStringLiteral("620"));
  EXPECT_EQ(w->efHeight->text(), QStringLiteral("620"));
  EXPECT_EQ(w->pmMap->currentText(), QStringLiteral("Standard"));
  EXPECT_EQ(w->pmZoom->currentText(), QStringLiteral("2"));
  // Popups show captions while the record holds codes: "Infrared" here is saved as "ir" for the
  // type and "ir.pal" for the palette.
  EXPECT_EQ(w->pmType->currentText(), QStringLiteral("Infrared"));
  EXPECT_EQ(w->pmPalette->currentText(), QStringLiteral("Infrared"));
  EXPECT_EQ(w->pmColor->currentText(), QStringLiteral("Black"));
  EXPECT_EQ(w->pmQuality->currentText(), QStringLiteral("55"));
  Save(w, QStringLiteral("satellite-settings-defaults.png"));
  w->pbSave_Action();
  // Read through the image, since the window may be gone after Save.
  const SatInfo& s = *image->ImageSatInfo;
  EXPECT_EQ(s.SatSat, QStringLiteral("GOES-E+CONUS"));
  EXPECT_EQ(s.SatWidth, QStringLiteral("620"));
  EXPECT_EQ(s.SatHeight, QStringLiteral("620"));
  EXPECT_EQ(s.SatLong, QStringLiteral("0"));
  EXPECT_EQ(s.SatLat, QStringLiteral("0"));
  EXPECT_EQ(s.SatMap, QStringLiteral("standard"));
  EXPECT_EQ(s.SatZoom, QStringLiteral("2"));
  EXPECT_EQ(s.SatType, QStringLiteral("ir"));
  EXPECT_EQ(s.SatPalette, QStringLiteral("ir.pal"));
  EXPECT_EQ(s.SatColor, QStringLiteral("black"));
  EXPECT_EQ(s.SatQuality, QStringLiteral("55"));
  // Only the end is compared, which leaves the host out and still fixes each value and its place.
  EXPECT_TRUE(s.SatURL.endsWith(
      QStringLiteral("?satellite=GOES-E+CONUS&lat=0&lon=0&map=standard&zoom=2&info=ir"
                     "&palette=ir.pal&mapcolor=black&quality=55&width=620&height=620&past=0")));
}

TEST_F(SatelliteWindow, LoadTable) {
  struct Case {
    const char* sat;
    int button;
    const char* saved;
  };
  // Each row gives the stored name, the button it selects and the name saved back. Case is
  // ignored, "GOES-8+CONUS" is rewritten as "GOES-E+CONUS", and an unknown name falls back to
  // button 1.
  const Case sats[] = {{"GOES-8", 0, "GOES-8"},
                       {"goes-8", 0, "GOES-8"},
                       {"GOES-8+CONUS", 1, "GOES-E+CONUS"},
                       {"GOES-8+HURRICANE", 2, "GOES-E+HURRICANE"},
                       {"GOES-W+PACUS", 3, "GOES-W+PACUS"},
                       {"Global+Composite", 7, "Global+Composite"},
                       {"unknown", 1, "GOES-E+CONUS"}};
  for (const Case& c : sats) {
    SatInfo info;
    info.SatSat = QString::fromUtf8(c.sat);
    auto* w = Open(info);
    EXPECT_TRUE(w->rbSatSat[c.button]->isChecked()) << c.sat;
    w->pbSave_Action();
    EXPECT_EQ(image->ImageSatInfo->SatSat, QString::fromUtf8(c.saved)) << c.sat;
  }

  struct Pop {
    const char* zoom;
    const char* map;
    const char* quality;
    const char* shownZoom;
    const char* shownMap;
    const char* shownQuality;
  };
  // Stored zoom, map and quality, then what the popups show. Zoom "3" isn't offered and becomes 2;
  // the map "Grid" is a caption, not the code "latlon", so it falls back to Standard. Quality goes
  // to an offered step: 57 gives 55, 105 gives 100, -40 gives 25, and text that is no number gives
  // 55.
  const Pop pops[] = {
      {"3", "Grid", "57", "2", "Standard", "55"},  {"4", "latlon", "", "4", "Grid", "55"},
      {"1", "COUNTY", "abc", "1", "County", "55"}, {"2", "none", "10", "2", "None", "25"},
      {"2", "none", "105", "2", "None", "100"},    {"2", "none", "25", "2", "None", "25"},
      {"2", "none", "100.9", "2", "None", "100"},  {"2", "none", "-40", "2", "None", "25"}};
  for (const Pop& p : pops) {
    SatInfo info;
    info.SatZoom = QString::fromUtf8(p.zoom);
    info.SatMap = QString::fromUtf8(p.map);
    info.SatQuality = QString::fromUtf8(p.quality);
    auto* w = Open(info);
    EXPECT_EQ(w->pmZoom->currentText(), QString::fromUtf8(p.shownZoom)) << p.zoom;
    EXPECT_EQ(w->pmMap->currentText(), QString::fromUtf8(p.shownMap)) << p.map;
    EXPECT_EQ(w->pmQuality->currentText(), QString::fromUtf8(p.shownQuality)) << p.quality;
    w->pbSave_Action();
    // Save stores the quality shown, so a stored 57 is rewritten as 55 even if the user touches
    // nothing.
    EXPECT_EQ(image->ImageSatInfo->SatQuality, QString::fromUtf8(p.shownQuality)) << p.quality;
  }
}

// Save checks the four typed numbers and writes either the whole record or nothing. On refusal the
// window stays open with a message naming the field; the ends of each range are accepted.
TEST_F(SatelliteWindow, NumbersOutOfRangeOrMalformedAreRefusedByName) {
  struct Case {
    const char* field; // "lon", "lat", "width", "height"
    const char* text;
    const char* named;
  };
  // The third text is matched against the start of the message, so the full wording is given once
  // per field and just the name elsewhere.
  const Case refused[] = {{"lon", "xyz", "\"Longitude\" must be a number from -180 to 180."},
                          {"lon", "-87 &past=3", "\"Longitude\""},
                          {"lon", "180.5", "\"Longitude\""},
                          {"lat", "41.8N", "\"Latitude\" must be a number from -90 to 90."},
                          {"lat", "-91", "\"Latitude\""},
                          {"width", "50", "\"Width\" must be a whole number from 200 to 1000."},
                          {"width", "640.9", "\"Width\""},
                          {"width", "abc", "\"Width\""},
                          {"height", "2000", "\"Height\" must be a whole number from 100 to 800."},
                          {"height", "", "\"Height\""},
                          {"height", "1e12", "\"Height\""}};
  for (const Case& c : refused) {
    SatInfo info;
    // The record begins with this address and nothing else, so any partial write would show in the
    // checks below.
    info.SatURL = QStringLiteral("http://old");
    auto* w = Open(info);
    w->show();
    const QByteArray field(c.field);
    // Picks the field by its name in the table; anything other than the first three means height.
    QLineEdit* edit = field == "lon"     ? w->efLong
                      : field == "lat"   ? w->efLat
                      : field == "width" ? w->efWidth
                                         : w->efHeight;
    edit->setText(QString::fromUtf8(c.text));
    QPointer<wSatPref2> alive = w;
    w->pbSave_Action();
    // Had Save closed the window, its deferred deletion would happen here and the check on the
    // next line would catch it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(alive) << c.text;
    QMessageBox* box = testsupport::RefusalBox(w);
    ASSERT_NE(box, nullptr) << c.text;
    EXPECT_TRUE(box->text().startsWith(QString::fromUtf8(c.named))) << box->text().toStdString();
    const SatInfo& s = *image->ImageSatInfo;
    EXPECT_EQ(s.SatURL, QStringLiteral("http://old")) << c.text;
    EXPECT_TRUE(s.SatLong.isEmpty() && s.SatLat.isEmpty() && s.SatWidth.isEmpty()) << c.text;
    if (QByteArray(c.text) == "xyz") {
      EXPECT_TRUE(testsupport::SaveWithRefusal(w, "satellite-settings-refused-longitude.png"));
    }
    // A refused save leaves the window open, so the test removes it itself before the next case.
    delete w;
  }
  struct Bound {
    const char* lon;
    const char* lat;
    const char* width;
    const char* height;
  };
  // The lowest and highest accepted values, then text with surrounding spaces and a plus sign,
  // which still count as numbers.
  const Bound bounds[] = {{"-180", "-90", "200", "100"},
                          {"180", "90", "1000", "800"},
                          {" -87.9 ", "+41.98", "640", "480"}};
  for (const Bound& b : bounds) {
    auto* w = Open();
    w->efLong->setText(QString::fromUtf8(b.lon));
    w->efLat->setText(QString::fromUtf8(b.lat));
    w->efWidth->setText(QString::fromUtf8(b.width));
    w->efHeight->setText(QString::fromUtf8(b.height));
    w->pbSave_Action();
    const SatInfo& s = *image->ImageSatInfo;
    // The spaces around the longitude are dropped, but a number is otherwise stored as typed:
    // "+41.98" keeps its sign.
    EXPECT_EQ(s.SatLong, QString::fromUtf8(b.lon).trimmed());
    EXPECT_EQ(s.SatLat, QString::fromUtf8(b.lat));
    EXPECT_EQ(s.SatWidth, QString::fromUtf8(b.width));
    EXPECT_EQ(s.SatHeight, QString::fromUtf8(b.height));
    EXPECT_TRUE(s.SatURL.contains(QStringLiteral("&lat=") + s.SatLat + QStringLiteral("&lon=") +
                                  QString(QUrl::toPercentEncoding(s.SatLong)) + u'&'))
        << s.SatURL.toStdString();
  }
  // A record with a width but no height shows the height 620.
  SatInfo info;
  info.SatWidth = QStringLiteral("300");
  auto* w = Open(info);
  EXPECT_EQ(w->efWidth->text(), QStringLiteral("300"));
  // Each size has its own default; the missing height is not copied from the width of 300.
  EXPECT_EQ(w->efHeight->text(), QStringLiteral("620"));
}

// Neither Cancel nor the close box may write to the record; the loop runs once for each.
TEST_F(SatelliteWindow, CancelAndCloseBoxLeaveTheRecord) {
  SatInfo info;
  info.SatSat = QStringLiteral("GMS-5");
  info.SatURL = QStringLiteral("http://old");
  for (int way = 0; way < 2; ++way) {
    auto* w = Open(info);
    w->rbSatSat[7]->setChecked(true);
    // Not a valid latitude, so a close that went through Save would be refused instead of passing
    // unnoticed.
    w->efLat->setText(QStringLiteral("12N"));
    w->pmQuality->setCurrentIndex(0);
    if (way == 0)
      w->pbCancel_Action();
    else
      w->close();
    EXPECT_EQ(image->ImageSatInfo->SatSat, QStringLiteral("GMS-5"));
    // The record had no latitude, and neither the typed text nor a default may have been written
    // into it.
    EXPECT_EQ(image->ImageSatInfo->SatLat, QString());
    EXPECT_EQ(image->ImageSatInfo->SatURL, QStringLiteral("http://old"));
  }
}

TEST_F(SatelliteWindow, CopyFromCities) {
  auto chicago = std::make_shared<cCity>();
  chicago->Title = QStringLiteral("Chicago");
  chicago->Latitude = QStringLiteral("41.98");
  chicago->Longitude = QStringLiteral("-87.9");
  auto gone = std::make_shared<cCity>();
  gone->Title = QStringLiteral("Gone");
  gone->Latitude = QStringLiteral("1");
  gone->Longitude = QStringLiteral("2");
  App::Instance().arrCity = {chicago, gone};
  auto* w = Open();
  ASSERT_EQ(w->pmCities->count(), 2);
  // No city is chosen on opening, so the fields show the record's values and not the first city's.
  EXPECT_EQ(w->pmCities->currentIndex(), -1);
  EXPECT_EQ(w->pmCities->itemText(0), QStringLiteral("Chicago"));
  w->pmCities->setCurrentIndex(0);
  // Called by hand, as setCurrentIndex in these tests stands only for the user's choice; the
  // handler does the copying.
  w->pmCities_Change();
  EXPECT_EQ(w->efLat->text(), QStringLiteral("41.98"));
  EXPECT_EQ(w->efLong->text(), QStringLiteral("-87.9"));
  // Choosing a city touches the coordinates alone and leaves the sizes as they were.
  EXPECT_EQ(w->efWidth->text(), QStringLiteral("620"));
  EXPECT_EQ(image->ImageSatInfo->SatLat, QString()); // nothing stored before Save

  // A city deleted since the window opened copies nothing.
  App::Instance().arrCity = {chicago};
  // The list has dropped this city and the test lets go as well, while the popup still has its
  // row.
  gone.reset();
  w->pmCities->setCurrentIndex(1);
  w->pmCities_Change();
  // Still Chicago's latitude; copying from the deleted city would have shown 1.
  EXPECT_EQ(w->efLat->text(), QStringLiteral("41.98"));

  App::Instance().arrCity.clear();
  auto* empty = Open();
  EXPECT_EQ(empty->pmCities->count(), 0);
  // Nothing can be selected in an empty popup; the handler has to cope with that and simply
  // return.
  empty->pmCities_Change();
}

TEST_F(SatelliteWindow, HelpLinkGoesToTheServiceHost) {
  LinkRecorder recorder;
  // Sends http links to the recorder by slot name, so no browser opens during the test.
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
  auto* w = Open();
  w->StaticText23_MouseDown();
  // Removed at once, because the recorder is a local object and a handler left behind would point
  // to it after the test.
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  ASSERT_EQ(recorder.opened.size(), 1);
  EXPECT_EQ(recorder.opened[0],
            QUrl(QStringLiteral("http://127.0.0.1:8099/GOES/getsatellite.html")));
  EXPECT_EQ(w->StaticText23->textFormat(), Qt::PlainText);
}

// Closing the editor by its close box leaves the settings window open, unlike Cancel, which closes
// both.
TEST_F(SatelliteWindow, OutlivesItsEditor) {
  auto* e = OpenEditor(nullptr);
  e->pmType->setCurrentIndex(2);
  e->pbSatSetup_Action();
  QPointer<wSatPref2> sat = e->SatInfoPTR.get();
  // Holds the image, which was never saved to the list, so the record can be read after the editor
  // is gone.
  auto record = e->TempcImage;
  e->close(); // the editor's close box
  // The editor is really destroyed here, so the Save below runs with no editor behind it.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(sat.isNull());
  EXPECT_EQ(Editor(), nullptr);
  sat->efLat->setText(QStringLiteral("5"));
  sat->pbSave_Action(); // still writes into its image; no editor to clear
  EXPECT_EQ(record->ImageSatInfo->SatLat, QStringLiteral("5"));
}

} // namespace

#include "ImageWindowsTest.moc"
