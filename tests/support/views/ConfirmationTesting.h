#pragma once

// How tests answer a confirmation: the one in front of its window, answered as the operator would.

#include "ui/kit/Confirmation.h"

#include <QApplication>
#include <QPushButton>
#include <QtTest>

namespace ConfirmationTesting {
enum class Answer {
    Action, // a click on the action's button
    Cancel, // a click on Cancel
    Return, // Return, where the box put the focus
    ReturnOnAction, // Tab to the action's button, then Return
    Escape,
};

// The confirmation open in front of its window, or null.
inline Confirmation *open()
{
    return qobject_cast<Confirmation *>(QApplication::activeModalWidget());
}

// Answers the open confirmation; false when there is none.
inline bool answer(Answer how)
{
    Confirmation *box = open();
    if (!box)
        return false;
    QWidget *focused = box->focusWidget() ? box->focusWidget() : box;
    switch (how) {
    case Answer::Action:
        box->actionButton()->click();
        break;
    case Answer::Cancel:
        box->cancelButton()->click();
        break;
    case Answer::Return:
        QTest::keyClick(focused, Qt::Key_Return);
        break;
    case Answer::ReturnOnAction:
        box->actionButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box->actionButton(), Qt::Key_Return);
        break;
    case Answer::Escape:
        QTest::keyClick(focused, Qt::Key_Escape);
        break;
    }
    return true;
}
}

Q_DECLARE_METATYPE(ConfirmationTesting::Answer)
