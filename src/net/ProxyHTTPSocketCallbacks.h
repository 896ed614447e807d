#pragma once
// What a download socket (ProxyHTTPSocket) tells the object that asked for a
// download. Per request: any number of DataReceived calls, then exactly one
// outcome: PageReceived, FileDownloaded or SocketDownloadError (the read that
// completed the download may still report its DataReceived after it). Every
// call comes from the event loop; inside any of them the requester may abort
// or destroy the socket, after which nothing more is called.

#include <QString>

class ProxyHTTPSocketCallbacks {
public:
  virtual ~ProxyHTTPSocketCallbacks() = default;

  // Progress: the bytes of the response held so far (before the header block
  // is whole, the header bytes too).
  virtual void DataReceived(int bytes) = 0;
  // The file given to GetFile(url, file) holds the body: replaced by it on a
  // 2xx answer with a body, left as it was on any other answer and on an
  // empty body. headers is the header block as received.
  virtual void FileDownloaded(int status, const QString& headers, const QString& file) = 0;
  // -10 idle time-out or overall deadline; -999 refused (bad target, redirect
  // without a usable location or past 5 hops, file not writable, a reply
  // without a status line, a response past its caps); -91 and -93 SOCKS
  // refusals; otherwise the socket's error number (102: connection lost,
  // refused or reset). `reason` says the same in words for the log: for a
  // file that could not be written the system's own reason ("No space left
  // on device", "Read-only file system"); it may be empty.
  virtual void SocketDownloadError(int code, const QString& reason) = 0;
  // The page, its line ends turned into CR.
  virtual void PageReceived(int status, const QString& headers, const QString& content) = 0;
};
