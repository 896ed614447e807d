#pragma once
// The program's pictures by the names the window descriptions use.

#include <QImage>
#include <QSize>
#include <QString>

// The picture `name` at `size`; null for a name the program does not hold.
QImage NamedPicture(const QString& name, const QSize& size);
