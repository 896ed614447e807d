// The page methods of the city window that the Trend, Forecast, Ext.
// Forecast, Alerts and Images pages fill. Until they are filled they do
// nothing, and the frame already calls them where it must.

#include "citywindow/gui/wNewCity.h"

#include <QPainter>

// ---- Images page

void wNewCity::MakeRadarList() {}
void wNewCity::UpdateRadarTab() {}
bool wNewCity::cRadar_MouseDown(int, int) { return false; }
void wNewCity::cRadar_Paint(QPainter&) {}
void wNewCity::RefreshRadar(QPainter*) {}
void wNewCity::pmRadarType_Change() {}
void wNewCity::pbRadarRefresh_Action() {}
bool wNewCity::StaticText1_MouseDown(int, int) { return false; }
void wNewCity::StaticText1_MouseEnter() {}
void wNewCity::StaticText1_MouseExit() {}
void wNewCity::RetitleRadarViewer(const QString&) {}
void wNewCity::RadarRefreshEnded() {}

// ---- minimum/maximum line of the Conditions page

void wNewCity::UpdateMinMax() {}

// ---- Forecast and Ext. Forecast pages

void wNewCity::UpdateFCSTTab() {}
void wNewCity::UpdateFCSTExtTab() {}
void wNewCity::UpdateFCSTGraphic(int, QPainter*) {}
void wNewCity::UpdateFCSTDescription(int) {}
void wNewCity::UpdateAllFCSTGraphics() {}
void wNewCity::FIcon_Paint(int, QPainter&) {}
void wNewCity::FIcon_MouseEnter(int) {}
void wNewCity::stFT_MouseEnter(int) {}
void wNewCity::stFDesc_MouseEnter(int) {}
void wNewCity::stFTemp1_MouseEnter(int) {}
void wNewCity::stFTemp2_MouseEnter(int) {}
bool wNewCity::efFFullDesc_KeyDown(const QString&) { return false; }
bool wNewCity::efFFullDesc2_KeyDown(const QString&) { return false; }

// ---- Trend page

void wNewCity::UpdateTrendTab() {}
void wNewCity::RefreshTrendTab() {}
void wNewCity::FillInTrendFields() {}
void wNewCity::lbTrendData_Open() {}
bool wNewCity::lbTrendData_CompareRows(int, int, int, int&) { return false; }
void wNewCity::rbEnglish_Action() {}
void wNewCity::rbMetric_Action() {}

// ---- Alerts page

void wNewCity::UpdateAlerts() {}
void wNewCity::bbSpecialStmts_Action() {}
void wNewCity::bbThunderstorm_Action() {}
void wNewCity::bbTornado_Action() {}
void wNewCity::bbFlood_Action() {}
void wNewCity::UpdateStatements() {}
void wNewCity::UpdateTStorm() {}
void wNewCity::UpdateTornado() {}
void wNewCity::UpdateFlood() {}
bool wNewCity::cAlertPicture_MouseDown(int, int) { return false; }
bool wNewCity::eWW_KeyDown(const QString&) { return false; }
QString wNewCity::EnglishDate(const Date&) { return QString(); }
