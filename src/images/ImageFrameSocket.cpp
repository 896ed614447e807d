/*
 * Copies the loader's addresses into its own fields before each request, because the socket reads
 * them from its calling window. The loader is held by reference and must outlive this object.
 */
#include "images/ImageFrameSocket.h"

#include "images/ImageAnimationHTTPSock.h"

ImageFrameSocket::ImageFrameSocket(ImageFrameLoader& loader, QObject* parent)
    : QObject(parent), m_loader(loader), m_sock(std::make_unique<ImageAnimationHTTPSock>()) {
  m_sock->MyCallingWindow = this;
}

ImageFrameSocket::~ImageFrameSocket() {
  // Aborts while this object, the socket's calling window, still exists.
  if (m_sock) m_sock->AbortThis();
}

void ImageFrameSocket::sync() {
  FileNames = m_loader.FileNames;
  RadarDLPTR = m_loader.RadarDLPTR;
  GOESURL = m_loader.GOESURL;
}

void ImageFrameSocket::GetRadarPict() {
  sync();
  m_sock->GetRadarPict();
}

void ImageFrameSocket::GetRadarGIF(const QString& code) {
  sync();
  m_sock->GetRadarGIF(code);
}

void ImageFrameSocket::GetGOESHTTP() {
  sync();
  m_sock->GetGOESHTTP();
}

void ImageFrameSocket::GetGOESPict() {
  sync();
  m_sock->GetGOESPict();
}

void ImageFrameSocket::AbortThis() { m_sock->AbortThis(); }
