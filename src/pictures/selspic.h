// The Sign Picture File Report Selection `selspic`: every record of the picture file, by
// road name or by photo date and time, in the layout `signpic`.
#pragma once

#include "ui/report_selection.h"

namespace tb::pictures {

ui::ReportSelection selspicScreen();

}  // namespace tb::pictures
