// Stores one of the console's secrets (read from standard input) in the desktop's Secret Service,
// under the name the console looks it up by. Used by scripts/run.sh to seed a throw-away keyring.
//
//   echo -n TOKEN | vorlune-store-secret device-token
#include "hub/client/Keychain.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    for (Keychain::Item item : {Keychain::Item::apiKey, Keychain::Item::deviceToken}) {
        if (arguments.size() != 2 || arguments.at(1) != Keychain::account(item))
            continue;
        const QString text = QTextStream(stdin).readAll().trimmed();
        // A tool with nothing else to do waits for the Keychain's answer.
        if (text.isEmpty() || !Keychain::set(item, text).result()) {
            std::fprintf(stderr, "vorlune-store-secret: could not store %s\n", argv[1]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "usage: vorlune-store-secret anthropic-api-key|device-token < text\n");
    return 2;
}
