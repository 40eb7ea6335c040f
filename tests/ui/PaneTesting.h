#pragma once

// The congregation pane against the stand-in hub: the hub back at its seeded state and a set-up
// congregation with this computer's token for each test, the pane shown with its account loaded,
// and what it shows.

#include "KeychainTesting.h"
#include "ModelRig.h"
#include "ModelTesting.h"
#include "PaneWorld.h"
#include "StandinHub.h"
#include "core/HubAccount.h"
#include "ui/settings/congregation/CongregationSettings.h"

#include <QJsonObject>
#include <QLabel>
#include <QtTest>

#include <memory>

namespace PaneTesting {
// Forgets the earlier test's world, puts the stand-in hub back at its seeded state and stores a
// set-up profile and the seeded computer's token. False when the hub or the keyring is not there.
inline bool prepare(StandinHub &hub)
{
    PaneWorld::fresh(hub);
    if (!hub.resetState())
        return false;
    ModelTesting::setUpProfile();
    return KeychainTesting::set(Keychain::Item::deviceToken, StandinHub::seededToken());
}

// The pane shown, by default once its account has been loaded.
inline std::unique_ptr<CongregationSettings> openPane(ModelRig &rig, bool waitForAccount = true)
{
    auto pane = std::make_unique<CongregationSettings>(&rig.model());
    pane->resize(600, 900);
    pane->show();
    if (waitForAccount)
        [&] { QTRY_VERIFY_WITH_TIMEOUT(rig.model().hubAccount()->account().has_value(), 20000); }();
    return pane;
}

// A hub answer with a status and, when given, a JSON body.
inline QJsonObject answer(int status, const QJsonValue &json = QJsonValue())
{
    QJsonObject chosen{{QStringLiteral("status"), status}};
    if (!json.isNull())
        chosen.insert(QStringLiteral("json"), json);
    return chosen;
}

inline bool shown(const QWidget *parent, const QString &name)
{
    const QWidget *widget = parent ? parent->findChild<QWidget *>(name) : nullptr;
    return widget && widget->isVisible();
}

// The label's text while it is shown; empty otherwise.
inline QString labelText(const QWidget *parent, const QString &name)
{
    const QLabel *label = parent->findChild<QLabel *>(name);
    return label && label->isVisible() ? label->text() : QString();
}

// The pane's one problem line; none while the pane shows no account.
inline QLabel *problem(const QWidget *pane)
{
    return pane->findChild<QLabel *>(QStringLiteral("accountProblem"));
}
}

// For init, after START_PANE_WORLD in initTestCase.
#define PREPARE_PANE_WORLD(hub) \
    do { \
        if (!PaneTesting::prepare(hub)) \
            QSKIP( \
                "the stand-in hub or the Secret Service is not available: run the tests inside dbus-run-session with an unlocked keyring"); \
    } while (false)
