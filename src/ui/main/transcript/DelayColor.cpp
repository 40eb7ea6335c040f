/*
 * Picks a delay's colour by testing the higher limit first.
 */
#include "ui/main/transcript/DelayColor.h"

ColorRole DelayColor::role(double seconds)
{
    if (seconds > 15)
        return ColorRole::Red;
    if (seconds > 8)
        return ColorRole::Orange;
    return ColorRole::Secondary;
}
