/*
 * Looks up a picture by its name and draws it at the wanted size, trying the fixed table first and
 * the condition pictures second.
 */
#include "app/gui/NamedPicture.h"

#include "app/Resources.h"

#include <QHash>

QImage NamedPicture(const QString& name, const QSize& size) {
  using Accessor = QImage (*)(const QSize&);
  static const QHash<QString, Accessor> pictures = {
      {QStringLiteral("caution"), Resources::caution},
      {QStringLiteral("newsevere"), Resources::newsevere},
      {QStringLiteral("NewThunder"), Resources::NewThunder},
      {QStringLiteral("newTornado"), Resources::newTornado},
      {QStringLiteral("newflood"), Resources::newflood},
      {QStringLiteral("ASIcon"), Resources::ASIcon},
      {QStringLiteral("NoASIcon"), Resources::NoASIcon},
      {QStringLiteral("house"), Resources::house},
      {QStringLiteral("ProgramIcon"), Resources::ProgramIcon}};
  // Names match by exact case, so "newthunder" misses the table; the null default then lets the
  // condition names be tried.
  if (const Accessor a = pictures.value(name, nullptr)) return a(size);
  if (Resources::ConditionPictureNames().contains(name))
    return Resources::ConditionPicture(name, size);
  // An unknown name gives a null image.
  return QImage();
}
