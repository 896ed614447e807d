/*
 * Renames through rename(2) and hands a failure back as an errno value that SystemText puts into
 * words.
 */
#include "platform/ReplaceFile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

QString SystemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

int ReplaceFile(const QString& from, const QString& to) {
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
    return 0;
  return errno;
}
