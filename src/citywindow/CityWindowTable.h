#pragma once
// The city window's description: its layout (492 x 345, fixed size, close and
// minimise buttons) and its 126 controls in the order of creation, 5 on the
// frame and 121 on the six pages of the tab panel `tpCurrentConditions`.

#include "platform/WindowDescription.h"

namespace CityWindowTable {

// The pages of `tpCurrentConditions` by the value that selects them.
enum Page { Conditions = 0, Trend = 1, Forecast = 2, ExtForecast = 3, Alerts = 4, Images = 5 };

// The whole description, built once.
const WindowDescription::Description& Description();

// The page a control of the description stands on; -1 for the frame and for
// a name the description does not hold.
int PageOf(const WindowDescription::ControlDescription& control);
int PageOf(const QString& name, qint32 index = WindowDescription::kNotInArray);

} // namespace CityWindowTable
