#pragma once

#include "ui/kit/ColorRole.h"

// The colour of a delay behind the speaker: red above 15 s, orange above 8 s, else secondary
// (exactly 15 s is orange, exactly 8 s secondary).
namespace DelayColor {
ColorRole role(double seconds);
}
