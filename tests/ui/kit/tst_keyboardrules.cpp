// The keyboard's rules every window follows (KeyboardRules), on small windows that show each fault:
// Tab in the order the screen reads whatever order the controls were made in, into view inside a
// scroll area and never typing into a text editor; Return on the focused button, else the
// default button, never on top of a field's own Return; a window opening with nothing focused;
// and a scrolling pane holding the focus of a control that goes busy.

#include "KeyboardWalk.h"
#include "ui/kit/ConsoleUi.h"
#include "ui/kit/DefaultButton.h"
#include "ui/kit/SteadyScrollArea.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {
QWidget *opened(QWidget *window)
{
    window->show();
    if (!QTest::qWaitForWindowActive(window))
        qFatal("the window does not become active");
    return window;
}

QStringList names(const QList<QWidget *> &widgets)
{
    QStringList found;
    for (const QWidget *widget : widgets)
        found.append(widget->objectName());
    return found;
}

// Tab (or Shift+Tab) from the window round to it: the names of the stops.
QStringList walk(QWidget *window, bool forward)
{
    QList<QWidget *> stops;
    for (int step = 0; step < 20; ++step) {
        KeyboardWalk::type(window, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget *now = QApplication::focusWidget();
        if (!now || stops.contains(now))
            break;
        stops.append(now);
    }
    return names(stops);
}
}

class TestKeyboardRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ConsoleUi::install(QStyleFactory::create(QStringLiteral("Fusion"))); }

    // Two columns of a form, made in another order than they stand: Tab reads the left column
    // down, then the right one, and Shift+Tab the other way; the window opens with none focused.
    void tabReadsTheScreen()
    {
        QWidget window;
        auto *grid = new QGridLayout(&window);
        const auto place = [&](const char *name, int row, int column) {
            auto *button = new QPushButton(QString::fromLatin1(name), &window);
            button->setObjectName(QString::fromLatin1(name));
            grid->addWidget(button, row, column);
        };
        place("right2", 1, 1);
        place("left2", 1, 0);
        place("right1", 0, 1);
        place("left1", 0, 0);
        auto *wide = new QPlainTextEdit(&window);
        wide->setObjectName(QStringLiteral("notes"));
        grid->addWidget(wide, 2, 0, 1, 2);
        opened(&window);
        QCOMPARE(QApplication::focusWidget(), &window);
        QCOMPARE(walk(&window, true), (QStringList{"left1", "right1", "left2", "right2", "notes"}));
        // Tab leaves the editor as it found it.
        QCOMPARE(wide->toPlainText(), QString());
        window.setFocus();
        QCOMPARE(walk(&window, false), (QStringList{"notes", "right2", "left2", "right1", "left1"}));
    }

    // A control reached inside a scroll area from outside it comes into view.
    void tabBringsTheControlIntoView()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *above = new QPushButton(QStringLiteral("above"), &window);
        auto *area = new SteadyScrollArea(&window);
        auto *content = new QWidget;
        auto *stack = new QVBoxLayout(content);
        auto *filler = new QWidget(content);
        filler->setMinimumHeight(800);
        stack->addWidget(filler);
        auto *below = new QPushButton(QStringLiteral("below"), content);
        stack->addWidget(below);
        area->setWidget(content);
        area->setWidgetResizable(true);
        column->addWidget(above);
        column->addWidget(area);
        window.resize(300, 250);
        opened(&window);
        above->setFocus(Qt::TabFocusReason);
        KeyboardWalk::type(&window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), below);
        const QRect shown(below->mapTo(area->viewport(), QPoint(0, 0)), below->size());
        QVERIFY(area->viewport()->rect().contains(shown));
    }

    // Return presses the focused button; with no button focused, the default one; in a field
    // that takes Return itself, only the field's own action.
    void returnPressesTheFocusedButton_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("a button") << "back"
                                  << "back";
        QTest::newRow("the default button") << "continue"
                                            << "continue";
        QTest::newRow("a check box") << "remember"
                                     << "remember";
        QTest::newRow("nothing") << ""
                                 << "continue";
        QTest::newRow("a field with its own Return") << "field"
                                                     << "field";
    }
    void returnPressesTheFocusedButton()
    {
        QFETCH(QString, focus);
        QFETCH(QString, pressed);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        field->setObjectName(QStringLiteral("field"));
        auto *remember = new QCheckBox(QStringLiteral("Remember"), &window);
        remember->setObjectName(QStringLiteral("remember"));
        auto *back = new QPushButton(QStringLiteral("Back"), &window);
        back->setObjectName(QStringLiteral("back"));
        auto *next = new QPushButton(QStringLiteral("Continue"), &window);
        next->setObjectName(QStringLiteral("continue"));
        for (QWidget *widget : {static_cast<QWidget *>(field), static_cast<QWidget *>(remember), static_cast<QWidget *>(back),
                                static_cast<QWidget *>(next)})
            column->addWidget(widget);
        DefaultButton::set(&window, next);
        QStringList acted;
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(remember), static_cast<QAbstractButton *>(back),
                                        static_cast<QAbstractButton *>(next)})
            connect(button, &QAbstractButton::clicked, this, [&acted, button] { acted.append(button->objectName()); });
        connect(field, &QLineEdit::returnPressed, this, [&acted] { acted.append(QStringLiteral("field")); });
        opened(&window);
        if (!focus.isEmpty())
            window.findChild<QWidget *>(focus)->setFocus(Qt::TabFocusReason);
        KeyboardWalk::type(&window, Qt::Key_Return);
        QTRY_COMPARE(acted, QStringList{pressed});
        if (pressed == QLatin1String("field"))
            return;
        // A held key presses once.
        QWidget *receiver = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyPress(receiver, Qt::Key_Return);
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(receiver, &repeat);
        QTest::keyRelease(receiver, Qt::Key_Return);
        QTRY_COMPARE(acted, (QStringList{pressed, pressed}));
        QTest::qWait(300);
        QCOMPARE(acted, (QStringList{pressed, pressed}));
    }

    // A focused control that goes busy leaves the focus with its pane, which shows it and scrolls
    // nothing; Tab goes on from the control's place, and the control takes the focus back when it
    // can, unless the operator moved on.
    void paneHoldsTheFocusOfABusyControl()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *area = new SteadyScrollArea(&window);
        auto *content = new QWidget;
        auto *stack = new QVBoxLayout(content);
        QList<QPushButton *> buttons;
        for (const char *name : {"first", "busy", "after"}) {
            auto *button = new QPushButton(QString::fromLatin1(name), content);
            button->setObjectName(QString::fromLatin1(name));
            stack->addWidget(button);
            buttons.append(button);
        }
        area->setWidget(content);
        area->setWidgetResizable(true);
        column->addWidget(area);
        opened(&window);
        KeyboardWalk::type(&window, Qt::Key_Tab);
        KeyboardWalk::type(&window, Qt::Key_Tab);
        QPushButton *busy = buttons.at(1);
        QCOMPARE(QApplication::focusWidget(), busy);
        const QImage before = area->grab().toImage();
        busy->setEnabled(false);
        QCOMPARE(QApplication::focusWidget(), area);
        QVERIFY2(area->grab().toImage() != before, "the pane shows no focus");
        busy->setEnabled(true);
        QCOMPARE(QApplication::focusWidget(), busy);

        busy->setEnabled(false);
        KeyboardWalk::type(&window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), buttons.at(2));
        busy->setEnabled(true);
        QCOMPARE(QApplication::focusWidget(), buttons.at(2));
    }
};

QTEST_MAIN(TestKeyboardRules)
#include "tst_keyboardrules.moc"
