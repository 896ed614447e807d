#pragma once
// The city window as the city model sees it. The window itself is a widget
// class of the GUI library (a QObject, so the city's reference to it empties
// itself when it goes); the core only ever talks to it through this.

#include "city/WindowUpdate.h"

#include <QString>

class CityWindowInterface {
public:
  virtual ~CityWindowInterface() = default;
  // Fills the new window from its city.
  virtual void Init() = 0;
  // The window update dispatcher; codes it does not know do nothing.
  virtual void UpdateTab(WindowUpdate code) = 0;
  // Brings the window to the front.
  virtual void Show() = 0;
  // Repaints the download-progress strip (cUpdate).
  virtual void RepaintProgress() = 0;
  // The status line (stStatus).
  virtual void SetStatusText(const QString& text) = 0;
  // The window's Dock hook; does nothing.
  virtual void UpdateCityDock() = 0;
  // A single radar refresh ended: enable pbRadarRefresh and pmRadarType, hide
  // caRadarTab.
  virtual void RadarRefreshEnded() = 0;
  // For the preferences writer and Delete City.
  virtual bool IsVisible() const = 0;
  virtual bool IsCollapsed() const = 0;
  virtual void Close() = 0;
};
