/*
 * Shows the image list as a table and turns clicks into calls on ImageStuff, which holds the
 * images, the download runs and the pointers to the open manager and editor. Rows hold copies of
 * an image's texts and are tied to it by the ImageID in column 3, so a changed image shows only
 * once its row is rewritten. CreateImageManager opens and fills the window, and the selection then
 * decides which buttons work and whether Refresh means one image or all. Closing clears the
 * manager's pointer and writes the preferences.
 */
#include "images/gui/wImageManager.h"

#include "app/GlobalStuff.h"
#include "app/Shell.h"
#include "images/gui/wAddImage.h"
#include "images/gui/wBigImage.h"
#include "platform/Text.h"
#include "platform/gui/WindowBuilder.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

using WindowBuilder::Place;
using WindowBuilder::SystemFont;

namespace {
// The opening and the smallest size. The constructor's coordinates are laid out for it: the list
// starts at 20 and is 566 wide, which leaves 20 on the right.
constexpr int kWidth = 606;
constexpr int kHeight = 175;

void BringForward(QWidget* w) {
  w->show();
  w->raise();
  w->activateWindow();
}

// Changes the description column only; italics there mark an image being downloaded.
void SetItalic(QTreeWidgetItem* row, bool italic) {
  QFont f = row->font(0);
  f.setItalic(italic);
  row->setFont(0, f);
}
} // namespace

wImageManager::wImageManager(QWidget* parent) : QWidget(parent) {
  // Closing destroys the window, so it has to be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window);
  setWindowTitle(QStringLiteral("Image Manager"));
  resize(kWidth, kHeight);
  setMinimumSize(kWidth, kHeight);
  setMaximumSize(32000, 32000);
  setFont(SystemFont(12));

  lbImages = Place<QTreeWidget>(this, 20, 14, 566, 115);
  lbImages->setColumnCount(4);
  lbImages->setHeaderLabels({QStringLiteral("Image"), QStringLiteral("URL"), QStringLiteral("Type"),
                             QStringLiteral("ImageID")});
  lbImages->setRootIsDecorated(false);
  lbImages->setItemsExpandable(false);
  lbImages->setUniformRowHeights(true);
  lbImages->setSelectionMode(QAbstractItemView::SingleSelection);
  lbImages->header()->setStretchLastSection(false);
  lbImages->setColumnWidth(0, 200);
  lbImages->setColumnWidth(1, 200);
  lbImages->setColumnWidth(2, 70);
  lbImages->setColumnWidth(3, 70);
  // lbImages_Open: the "Type" column centred.
  lbImages->headerItem()->setTextAlignment(2, Qt::AlignCenter);

  pbAdd = Place<QPushButton>(this, 20, 141, 69, 20, QStringLiteral("Add"));
  pbDelete = Place<QPushButton>(this, 101, 141, 69, 20, QStringLiteral("Delete"));
  pbModify = Place<QPushButton>(this, 182, 141, 69, 20, QStringLiteral("Modify"));
  pbRefresh = Place<QPushButton>(this, 263, 141, 84, 20, QStringLiteral("Refresh All"));
  cbAutoImageDL =
      Place<QCheckBox>(this, 359, 141, 227, 20, QStringLiteral("Download all images on startup"));
  for (auto* b : {pbAdd, pbDelete, pbModify, pbRefresh}) b->setAutoDefault(false);

  connect(lbImages, &QTreeWidget::itemDoubleClicked, this, [this] { lbImages_DoubleClick(); });
  connect(lbImages, &QTreeWidget::itemSelectionChanged, this, [this] { lbImages_Change(); });
  connect(pbAdd, &QPushButton::clicked, this, [this] { pbAdd_Action(); });
  connect(pbDelete, &QPushButton::clicked, this, [this] { pbDelete_Action(); });
  connect(pbModify, &QPushButton::clicked, this, [this] { pbModify_Action(); });
  connect(pbRefresh, &QPushButton::clicked, this, [this] { pbRefresh_Action(); });
  connect(cbAutoImageDL, &QCheckBox::toggled, this, [this] { cbAutoImageDL_Action(); });
}

void wImageManager::resizeEvent(QResizeEvent* event) {
  // The list follows all four edges, the buttons the left and bottom ones.
  const int w = width(), h = height();
  // At 606 x 175 this gives 566 x 115, the size set in the constructor.
  lbImages->setGeometry(20, 14, std::max(0, w - 40), std::max(0, h - 60));
  // Keeps the buttons' top 34 pixels above the bottom edge: 141 at height 175, 241 at height 275.
  const int top = h - (kHeight - 141);
  for (QWidget* c :
       std::initializer_list<QWidget*>{pbAdd, pbDelete, pbModify, pbRefresh, cbAutoImageDL})
    c->move(c->x(), top);
  QWidget::resizeEvent(event);
}

// Searches from the top and returns the first match, or null when no row has the ID; callers then
// leave the table alone.
QTreeWidgetItem* wImageManager::RowOf(const QString& imageID) const {
  for (int i = 0; i < lbImages->topLevelItemCount(); ++i)
    if (txt::Equals(lbImages->topLevelItem(i)->text(3), imageID)) return lbImages->topLevelItem(i);
  return nullptr;
}

QTreeWidgetItem* wImageManager::SelectedRow() const {
  const auto selected = lbImages->selectedItems();
  return selected.isEmpty() ? nullptr : selected.first();
}

// The record is looked up anew at each call, since the row holds only its ID. Callers must expect
// null, as nothing may be selected.
std::shared_ptr<cImage> wImageManager::SelectedImage() const {
  const QTreeWidgetItem* row = SelectedRow();
  return row ? ImageStuff::FindImage(row->text(3)) : nullptr;
}

void wImageManager::SetRowDownloading(const QString& imageID, bool downloading) {
  if (auto* row = RowOf(imageID)) SetItalic(row, downloading);
}

void wImageManager::SetRefreshEnabled(bool enabled) { pbRefresh->setEnabled(enabled); }

void wImageManager::AppendImageRow(const cImage& image) {
  // The order must match the header labels, and the ID must stay in column 3, where RowOf and
  // SelectedImage read it.
  auto* row = new QTreeWidgetItem({image.Description, image.URL, image.Type, image.ImageID});
  row->setTextAlignment(2, Qt::AlignCenter);
  SetItalic(row, image.CurrentlyDownloading);
  lbImages->addTopLevelItem(row);
}

// Leaves column 3 alone, as the ID is what the row was found by.
void wImageManager::RewriteImageRow(const cImage& image) {
  auto* row = RowOf(image.ImageID);
  if (!row) return;
  row->setText(0, image.Description);
  SetItalic(row, image.CurrentlyDownloading);
  row->setText(1, image.URL);
  row->setText(2, image.Type);
}

// Runs on each selection change and is also called by pbDelete_Action. The button's text has to
// agree with the choice pbRefresh_Action makes.
void wImageManager::lbImages_Change() {
  const bool selected = SelectedRow() != nullptr;
  pbRefresh->setText(selected ? QStringLiteral("Refresh") : QStringLiteral("Refresh All"));
  pbDelete->setEnabled(selected);
  pbModify->setEnabled(selected);
}

void wImageManager::ShowViewer(const std::shared_ptr<cImage>& image) {
  if (auto* viewer = dynamic_cast<QWidget*>(image->MyImageDisplay.get())) {
    BringForward(viewer);
    return;
  }
  wBigImage::OpenFor(image);
}

void wImageManager::lbImages_DoubleClick() {
  if (const auto image = SelectedImage()) ShowViewer(image);
}

void wImageManager::pbAdd_Action() {
  // Add and Modify share one editor: while it is open, either button only raises it, whatever
  // image it is working on.
  if (auto* editor = ImageStuff::AddImagePTR.get()) {
    BringForward(editor);
    return;
  }
  QString why;
  // Tested before the editor is made, so that a refusal comes with its reason before anything is
  // typed.
  if (!ImageStuff::HasRoomForImage(&why)) {
    ImageStuff::RefuseAddition(QStringLiteral("wImageManager:pbAdd"), why);
    return;
  }
  auto* editor = new wAddImage();
  ImageStuff::AddImagePTR = editor;
  editor->InitAddImage();
}

void wImageManager::pbModify_Action() {
  // This test comes first, so while a socket is busy even an open editor is not raised from here.
  if (ImageStuff::SocketBusy()) return;
  if (auto* editor = ImageStuff::AddImagePTR.get()) {
    BringForward(editor);
    return;
  }
  const auto image = SelectedImage();
  if (!image) return;
  auto* editor = new wAddImage();
  ImageStuff::AddImagePTR = editor;
  // Set before InitAddImage, so that the editor is set up with the record in place. It is the
  // list's own shared record, not a copy.
  editor->TempcImage = image;
  editor->InitAddImage();
}

void wImageManager::pbDelete_Action() {
  QTreeWidgetItem* row = SelectedRow();
  if (!row) return;
  const int index = ImageStuff::FindImageIndex(row->text(3));
  if (index < 0) return;
  // This shared pointer keeps the record alive while the viewer lets go of it and the list drops
  // it.
  const auto image = ImageStuff::arrImage[index];
  // The viewer stores its place into the image as it closes.
  if (auto* viewer = dynamic_cast<QWidget*>(image->MyImageDisplay.get())) viewer->close();
  ImageStuff::RemoveImage(index);
  delete row;
  // Deleting a row can make Qt move on to a neighbour, and a second click on Delete would then
  // remove that image too. The buttons are updated by hand because clearing an already empty
  // selection sends no signal.
  lbImages->clearSelection();
  lbImages->setCurrentItem(nullptr);
  lbImages_Change();
}

void wImageManager::pbRefresh_Action() {
  if (ImageStuff::SocketBusy()) return;
  if (!SelectedRow()) {
    ImageStuff::StartFullRun();
    return;
  }
  if (const auto image = SelectedImage()) ImageStuff::StartImageRefresh(image);
}

void wImageManager::cbAutoImageDL_Action() {
  // Changes the value in memory; closeEvent has the preferences written.
  GlobalStuff::AutoImageDL = cbAutoImageDL->isChecked();
}

void wImageManager::closeEvent(QCloseEvent* event) {
  // Deletion comes only after the close, so the pointer is cleared here. The test leaves it alone
  // if it already refers to another manager.
  if (ImageStuff::ImageMGRPTR.get() == this) ImageStuff::ImageMGRPTR = nullptr;
  QWidget::closeEvent(event);
  TheShell().WritePref();
}

namespace ImageStuff {

void CreateImageManager() {
  if (auto* open = dynamic_cast<QWidget*>(ImageMGRPTR.get())) {
    BringForward(open);
    return;
  }
  auto* manager = new wImageManager();
  // Registered before the loop below, since AddImage is given just the image and not the window.
  ImageMGRPTR = manager;
  manager->pbRefresh->setText(QStringLiteral("Refresh All"));
  // If this ticks the box, cbAutoImageDL_Action runs and writes the same value back.
  manager->cbAutoImageDL->setChecked(GlobalStuff::AutoImageDL);
  for (const auto& image : arrImage)
    if (image) AddImage(*image);
  // Any value but -1 opens the window with Refresh disabled; SetRefreshEnabled can turn it on
  // again.
  if (ImageDLNumber != -1) manager->pbRefresh->setEnabled(false);
  manager->show();
}

void ModifyImage(const cImage& image) {
  // With no manager open there is no row to update; the next one is filled from arrImage.
  if (auto* manager = dynamic_cast<wImageManager*>(ImageMGRPTR.get()))
    manager->RewriteImageRow(image);
}

} // namespace ImageStuff
