#pragma once

#include <QString>

class QLabel;

// Whether a label shows its whole text where it stands: every line of the word-wrapped text fits
// the label's width (no word cut at its edge) and all of them its height, and the label is not
// clipped by a widget around it. Measured with the label's own font, as drawn. An empty string
// when it does; otherwise what is cut, for the failure message.
QString cutText(const QLabel *label);
