/*
 * Edits one image record, new or existing, in a fixed-size window whose visible fields depend on
 * the chosen type. The constructor builds and shows the controls; TempcImage must then be set, or
 * left null for a new image, before InitAddImage fills them and sets Mode. Save checks the fields,
 * writes them into the record, and either reports a modification or adds the record to the list
 * under a new identifier. Satellite settings are made in a separate window that works with the
 * same record.
 */
#include "images/gui/wAddImage.h"

#include "app/GlobalStuff.h"
#include "app/Resources.h"
#include "app/UpdateSchedule.h"
#include "images/ImageStuff.h"
#include "images/gui/wImageManager.h"
#include "images/gui/wSatPref2.h"
#include "platform/Text.h"
#include "platform/gui/NumberField.h"
#include "platform/gui/WindowBuilder.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

using WindowBuilder::Place;
using WindowBuilder::SystemFont;

namespace {
QLabel* Label(QWidget* parent, const QString& text, int left, int top, int width, int height) {
  auto* l = Place<QLabel>(parent, left, top, width, height, text);
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}
} // namespace

wAddImage::wAddImage(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
  setWindowTitle(QStringLiteral("Add Image"));
  setFixedSize(440, 392);
  setFont(SystemFont(12));

  StaticText1 = Label(this, QStringLiteral("Description"), 23, 47, 80, 20);
  stURL = Label(this, QStringLiteral("URL"), 23, 80, 80, 20);
  StaticText3 = Label(this, QStringLiteral("Type"), 23, 12, 80, 20);
  efDescription = Place<QLineEdit>(this, 101, 45, 308, 23);
  efURL = Place<QLineEdit>(this, 101, 79, 308, 22);
  pmType = Place<QComboBox>(this, 101, 12, 126, 20);
  pmType->addItems(
      {QStringLiteral("Custom"), QStringLiteral("Radar"), QStringLiteral("Satellite")});
  // No signal is connected yet, so ApplyType does not run; the controls are therefore built in the
  // state that "Custom" needs, with the list disabled and Setup hidden.
  pmType->setCurrentIndex(0);
  pbSave = Place<QPushButton>(this, 23, 354, 69, 20, QStringLiteral("Save"));
  pbCancel = Place<QPushButton>(this, 104, 354, 69, 20, QStringLiteral("Cancel"));
  pbSave->setAutoDefault(false);
  pbCancel->setAutoDefault(false);

  lbRadars = Place<QTreeWidget>(this, 23, 113, 386, 200);
  lbRadars->setColumnCount(3);
  lbRadars->setHeaderLabels(
      {QStringLiteral("Code"), QStringLiteral("ST"), QStringLiteral("Description")});
  lbRadars->setRootIsDecorated(false);
  lbRadars->setItemsExpandable(false);
  lbRadars->setUniformRowHeights(true);
  lbRadars->setSelectionMode(QAbstractItemView::SingleSelection);
  lbRadars->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lbRadars->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  lbRadars->header()->setSectionResizeMode(QHeaderView::Interactive);
  lbRadars->header()->setStretchLastSection(false);
  lbRadars->setColumnWidth(0, 70);
  lbRadars->setColumnWidth(1, 40);
  lbRadars->setColumnWidth(2, 300);
  lbRadars->setEnabled(false);

  pbSatSetup = Place<QPushButton>(this, 239, 12, 91, 20, QStringLiteral("Setup"));
  pbSatSetup->setAutoDefault(false);
  pbSatSetup->hide();
  efDownloadMinutes = Place<QLineEdit>(this, 164, 323, 39, 23, QStringLiteral("0"));
  StaticText2 = Label(this, QStringLiteral("Update Image every"), 23, 324, 134, 20);
  StaticText4 = Label(this, QStringLiteral("minute(s)"), 215, 324, 70, 20);
  NumberField::Restrict(efDownloadMinutes, IntervalRule());

  connect(pmType, &QComboBox::currentIndexChanged, this, [this] { pmType_Change(); });
  connect(pbSave, &QPushButton::clicked, this, [this] { pbSave_Action(); });
  connect(pbCancel, &QPushButton::clicked, this, [this] { pbCancel_Action(); });
  connect(pbSatSetup, &QPushButton::clicked, this, [this] { pbSatSetup_Action(); });
  show();
}

// Sets the layout for a type outright, without looking at the previous one, so calling it twice
// does no harm. An index outside 0 to 2 leaves the layout as it is.
void wAddImage::ApplyType(int index) {
  switch (index) {
  case 0:
    efURL->show();
    efURL->setEnabled(true);
    stURL->show();
    pbSatSetup->hide();
    lbRadars->setEnabled(false);
    break;
  case 1:
    efURL->hide();
    efURL->setEnabled(false);
    stURL->hide();
    pbSatSetup->hide();
    lbRadars->setEnabled(true);
    break;
  case 2:
    efURL->hide();
    efURL->setEnabled(false);
    stURL->show();
    pbSatSetup->show();
    lbRadars->setEnabled(false);
    break;
  default:
    break;
  }
}

void wAddImage::pmType_Change() { ApplyType(pmType->currentIndex()); }

int wAddImage::RadarRow() const {
  auto* item = lbRadars->currentItem();
  // The current item need not be selected, for example after Ctrl+click takes the selection away.
  // Row 0, the national mosaic, then stands in.
  const int row = item && item->isSelected() ? lbRadars->indexOfTopLevelItem(item) : -1;
  return row >= 0 ? row : 0;
}

// Fills the radar list first, because the record's code is looked up in it further down.
void wAddImage::InitAddImage() {
  struct Row {
    QString code, st, description;
  };
  QList<Row> rows;
  for (const auto& m : ImageCodes::Mosaics)
    rows.append({QString::fromLatin1(m.code), QStringLiteral("  "), QString::fromLatin1(m.region)});
  for (const auto& site : Resources::NexRadSites(Resources::NexRadByICAO()))
    rows.append({site.Code, site.State, site.Description});
  // A stable sort by state keeps the mosaics (state two blanks) in their
  // table order above the sites, so row 0 is the national mosaic.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return QString::compare(a.st, b.st, Qt::CaseInsensitive) < 0;
  });
  lbRadars->clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(rows.size());
  // The items have no parent at first; addTopLevelItems hands them to the list, which deletes them
  // from then on.
  for (const Row& r : rows) items.append(new QTreeWidgetItem({r.code, r.st, r.description}));
  lbRadars->addTopLevelItems(items);
  // This marks the state column without sorting: sorting is not enabled on the list, so the rows
  // keep the order made above.
  lbRadars->header()->setSortIndicator(1, Qt::AscendingOrder);
  lbRadars->setCurrentItem(lbRadars->topLevelItem(0));

  // A null record means a new image. Mode must be remembered, because TempcImage is set in both
  // cases by the time Save runs.
  if (!TempcImage) {
    Mode = QStringLiteral("add");
    TempcImage = std::make_shared<cImage>();
    TempcImage->ImageSatInfo = std::make_shared<SatInfo>();
    return;
  }

  Mode = QStringLiteral("modify");
  setWindowTitle(QStringLiteral("Modify Image"));
  efDescription->setText(TempcImage->Description);
  efDownloadMinutes->setText(QString::number(TempcImage->ImageUpdateMinutes));
  if (TempcImage->IsCustom()) {
    pmType->setCurrentIndex(0);
    // Needed besides setCurrentIndex, which sends no signal when the index is already the selected
    // one, as 0 is in a fresh window.
    ApplyType(0);
    efURL->setText(TempcImage->URL);
  } else if (TempcImage->IsRadar()) {
    pmType->setCurrentIndex(1);
    ApplyType(1);
    for (int i = 0; i < lbRadars->topLevelItemCount(); ++i) {
      if (txt::Equals(lbRadars->topLevelItem(i)->text(0), TempcImage->RadarCode)) {
        // The first matching row wins; it also becomes the row RadarRow reports at Save.
        lbRadars->setCurrentItem(lbRadars->topLevelItem(i));
        break;
      }
    }
    efURL->setText(TempcImage->URL);
  } else if (TempcImage->IsSatellite()) {
    pmType->setCurrentIndex(2);
    ApplyType(2);
  } else {
    // A kind no control knows keeps the layout (Custom); its address shows
    // there, so that a Save does not wipe it.
    efURL->setText(TempcImage->URL);
  }
  // An identifier that begins with "W" locks type, description, address and radar list, while the
  // update interval can still be changed. This has to follow ApplyType, which would enable the
  // address field or the list again.
  if (TempcImage->ImageID.startsWith(QLatin1Char('W'), Qt::CaseInsensitive)) {
    pmType->setEnabled(false);
    efDescription->setEnabled(false);
    efURL->setEnabled(false);
    lbRadars->setEnabled(false);
    setWindowTitle(QStringLiteral("View Image"));
  }
  // Comes last, when the row to show is final.
  if (auto* item = lbRadars->currentItem()) lbRadars->scrollToItem(item);
}

NumberField::Rule wAddImage::IntervalRule() {
  return {QStringLiteral("Update Image every"),
          NumberField::Kind::Whole,
          0,
          double(UpdateSchedule::kMaxIntervalMinutes),
          {}};
}

// Checks come first, then the record is written, then Mode decides between modifying and adding.
// Each refusal returns before close(), so the window stays open with its contents.
void wAddImage::pbSave_Action() {
  if (!TempcImage) return;
  const int type = pmType->currentIndex();
  // Nothing is stored before every field has passed.
  const std::optional<double> minutes = NumberField::Take(efDownloadMinutes, IntervalRule());
  if (!minutes) return;
  // An address of blanks alone counts as missing. The other types skip this test because their
  // address is derived, not typed.
  if (type == 0 && efURL->text().trimmed().isEmpty()) {
    NumberField::ShowRefusal(this, QStringLiteral("\"URL\" must hold the image's address."));
    efURL->setFocus();
    return;
  }
  // Setup is the source of this address, so an empty one means there is nothing to download yet.
  if (type == 2 && (!TempcImage->ImageSatInfo || TempcImage->ImageSatInfo->SatURL.isEmpty())) {
    NumberField::ShowRefusal(this, QStringLiteral("The satellite image has no address yet: "
                                                  "choose its settings with \"Setup\" first."));
    return;
  }
  cImage& image = *TempcImage;
  image.Description = efDescription->text();
  // The rule admits whole numbers within its limits, so the cast drops no fraction.
  image.ImageUpdateMinutes = int(*minutes);
  switch (type) {
  case 0:
    image.Type = QStringLiteral("custom");
    image.URL = efURL->text();
    break;
  case 1: {
    image.Type = QStringLiteral("radar");
    const QTreeWidgetItem* row = lbRadars->topLevelItem(RadarRow());
    if (row) {
      image.RadarCode = row->text(0);
      // An empty description takes the row's text, such as "Southeast Mosaic" for SESM.
      if (image.Description.isEmpty()) image.Description = row->text(2);
    }
    // Must follow the assignment of RadarCode, from which it builds URL: SESM gives the radar host
    // followed by "/ridge/Conus/RadarImg/southeast.gif".
    image.MakeRadarFileCode();
    break;
  }
  case 2:
    image.Type = QStringLiteral("satellite");
    if (!image.ImageSatInfo) image.ImageSatInfo = std::make_shared<SatInfo>();
    // Downloads use the record's URL, so the address made by the settings is copied there.
    image.URL = image.ImageSatInfo->SatURL;
    break;
  default:
    break;
  }
  if (image.Description.isEmpty()) image.Description = QStringLiteral("No Description");

  // A modified image keeps its identifier, geometry, rotation and scale; the branch below sets
  // these for a new one.
  if (Mode != QLatin1String("add")) {
    ImageStuff::ModifyImage(image);
  } else {
    // The list may have filled while the editor was open (a link from
    // another program); the editor stays open with what was typed.
    QString why;
    if (!ImageStuff::HasRoomForImage(&why)) {
      ImageStuff::RefuseAddition(QStringLiteral("wAddImage:pbSave"), why);
      return;
    }
    // A new image never takes an identifier the list already holds.
    const QString national = QStringLiteral("W00001");
    QString id;
    // The first national mosaic gets the fixed identifier W00001, which InitAddImage later opens
    // as "View Image". If the list already holds that identifier, a further one gets an ordinary
    // new number.
    if (type == 1 && txt::Equals(image.RadarCode, QStringLiteral("NATL")) &&
        ImageStuff::FindImageIndex(national) < 0)
      id = national;
    else
      id = ImageStuff::NewCustomImageID();
    if (id.isEmpty()) {
      ImageStuff::RefuseAddition(QStringLiteral("wAddImage:pbSave"),
                                 QStringLiteral("every image number is in use"));
      return;
    }
    // Set after the last possible refusal, so a record that was turned away has no identifier.
    image.ImageID = id;
    image.UseDefaultGeometry();
    image.Rotation = 0;
    image.ImageScale = 1.0;
    // The list receives the shared handle, so it holds this very record, not a copy, and the
    // record outlives the editor.
    ImageStuff::arrImage.append(TempcImage);
    ImageStuff::AddImage(image);
  }
  close();
}

// Closes the Setup window as well, since that window works on the record being abandoned.
void wAddImage::pbCancel_Action() {
  if (ImageStuff::AddImagePTR.get() == this) ImageStuff::AddImagePTR = nullptr;
  if (auto* sat = SatInfoPTR.get()) sat->close();
  SatInfoPTR = nullptr;
  close();
}

void wAddImage::pbSatSetup_Action() {
  if (!TempcImage) return;
  // An open Setup window is brought to the front instead of creating a second one for the same
  // record.
  if (auto* sat = SatInfoPTR.get()) {
    sat->show();
    sat->raise();
    sat->activateWindow();
    return;
  }
  // An image that was no satellite image may come without a record (one
  // read from the preferences): it gets an empty one, shown as the defaults.
  if (!TempcImage->ImageSatInfo) TempcImage->ImageSatInfo = std::make_shared<SatInfo>();
  auto* sat = new wSatPref2();
  SatInfoPTR = sat;
  // The window gets the editor's own record before LoadPrefs runs, so Save finds the address in
  // the same object.
  sat->MyImage = TempcImage;
  sat->LoadPrefs();
}

void wAddImage::closeEvent(QCloseEvent* event) {
  // Runs for Save, Cancel and the title bar's close button alike. The shared reference is cleared
  // only if it still names this window, so closing an older editor does not drop a newer one.
  if (ImageStuff::AddImagePTR.get() == this) ImageStuff::AddImagePTR = nullptr;
  QWidget::closeEvent(event);
}
