// How the paginator sets a text or field item's text in its width: the lines it prints.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include "report/layout.h"

class QPaintDevice;

namespace tb::report {

// The lines `text` prints as in an item `width` points wide with `font`, measured on
// `metrics`: one line when it fits; else wrapped at word boundaries (a word longer than
// the width broken between letters), or one line ending at the last whole word that fits
// (a first word that does not fit ends at the last whole letter). Surrounding blanks are
// not printed.
QStringList fitLines(const QString& text, const QFont& font, double width, Overflow overflow,
                     QPaintDevice& metrics);

}  // namespace tb::report
