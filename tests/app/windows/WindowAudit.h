#pragma once

// Both audits of a window as it stands: the keyboard walk and the accessibility lint, each
// failing with every problem it found.

#include "AccessibilityLint.h"
#include "KeyboardWalk.h"

#include <QtTest>

#define AUDIT_WINDOW(window) \
    do { \
        const QStringList walked = KeyboardWalk::problems(window); \
        QVERIFY2(walked.isEmpty(), qPrintable(u'\n' + walked.join(u'\n'))); \
        const QStringList read = AccessibilityLint::problems(window); \
        QVERIFY2(read.isEmpty(), qPrintable(u'\n' + read.join(u'\n'))); \
    } while (false)
