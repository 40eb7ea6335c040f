// A console stand-in for the single-instance tests: claims the given support folder and
// reports on stdout what happened ("first", "handed over", "failed", then "activated" per request).
#include "app/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    SingleInstance instance(app.arguments().value(1));
    QObject::connect(&instance, &SingleInstance::activationRequested, [&] { out << "activated" << Qt::endl; });
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        out << "first" << Qt::endl;
        return app.exec();
    case SingleInstance::Claim::HandedOver:
        out << "handed over" << Qt::endl;
        return 0;
    case SingleInstance::Claim::Failed:
        out << "failed: " << instance.errorString() << Qt::endl;
        return 2;
    }
    return 3;
}
