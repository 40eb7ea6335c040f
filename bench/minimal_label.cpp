// The yardstick of the console's CPU benchmark: the smallest Qt Widgets program with a shown
// window, a label whose text changes once a second.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLabel label;
    label.resize(300, 80);
    const auto tick = [&label] { label.setText(QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss"))); };
    tick();
    label.show();
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &label, tick);
    timer.start(1000);
    return application.exec();
}
