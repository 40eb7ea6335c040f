#pragma once

#include <QString>
#include <QTest>

// Every test process gets its own throw-away home: HOME and the XDG data,
// config and runtime folders point into one temporary folder, so preferences,
// the support folder and autostart entries never touch the real user's.
namespace TestEnvironment {
// Call before the Q*Application is created.
void isolate();
// The temporary home folder.
QString home();
// The build's resources folder (python/bin/python3, engine/, bin/).
QString resources();
// The folder that holds the stand-in peers (engine/, hub/).
QString standins();
}

#define VORLUNE_TEST_MAIN_WITH(AppClass, TestObject) \
    int main(int argc, char **argv) \
    { \
        TestEnvironment::isolate(); \
        AppClass app(argc, argv); \
        app.setAttribute(Qt::AA_Use96Dpi, true); \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

// Non-GUI tests.
#define VORLUNE_TEST_MAIN(TestObject) VORLUNE_TEST_MAIN_WITH(QCoreApplication, TestObject)
// Widget tests (the test links Qt6::Widgets and includes <QApplication>).
#define VORLUNE_WIDGET_TEST_MAIN(TestObject) VORLUNE_TEST_MAIN_WITH(QApplication, TestObject)

// A condition wait without a deadline of its own gets a generous one: on a loaded machine a test
// can run ten times slower than on an idle one, and a met condition ends the wait at once anyway.
inline constexpr int conditionDeadline = 30000;
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, conditionDeadline)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, conditionDeadline)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, conditionDeadline)
