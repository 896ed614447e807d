#pragma once
// The Image Manager: one row per image of the list, and the buttons that add,
// change, delete and download images. Rows are matched to list entries by
// identifier (column 3, ignoring case, first match), never by position.

#include "images/ImageStuff.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class wImageManager : public QWidget, public ImageManagerInterface {
  Q_OBJECT
public:
  explicit wImageManager(QWidget* parent = nullptr);

  void SetRowDownloading(const QString& imageID, bool downloading) override;
  void SetRefreshEnabled(bool enabled) override;
  void AppendImageRow(const cImage& image) override;
  // Rewrites the first row of the image's identifier (ModifyImage).
  void RewriteImageRow(const cImage& image);

  void lbImages_DoubleClick();
  void lbImages_Change();
  void pbAdd_Action();
  void pbDelete_Action();
  void pbModify_Action();
  void pbRefresh_Action();
  void cbAutoImageDL_Action();

  QTreeWidget* lbImages = nullptr;
  QPushButton* pbAdd = nullptr;
  QPushButton* pbDelete = nullptr;
  QPushButton* pbModify = nullptr;
  QPushButton* pbRefresh = nullptr;
  QCheckBox* cbAutoImageDL = nullptr;

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  // The first row from the top whose identifier is `imageID`, or nullptr.
  QTreeWidgetItem* RowOf(const QString& imageID) const;
  // The selected row, or nullptr.
  QTreeWidgetItem* SelectedRow() const;
  // The list entry of the selected row, or nullptr.
  std::shared_ptr<cImage> SelectedImage() const;
  // Brings an open viewer forward, or opens one for `image`.
  static void ShowViewer(const std::shared_ptr<cImage>& image);
};

namespace ImageStuff {
// Opens the Image Manager with a row per image, or brings it to the front.
void CreateImageManager();
// The row of an edited entry rewritten in the open Image Manager.
void ModifyImage(const cImage& image);
} // namespace ImageStuff
