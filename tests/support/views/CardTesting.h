#pragma once

// Helpers for the tests of the main window's cards: the application model wired to the stand-in
// engine (and the stand-in hub) through ModelRig, a window of the sidebar's width around a card,
// and what the stand-in engine was asked.

#include "ModelRig.h"
#include "ModelTesting.h"
#include "StandinEngine.h"
#include "TestEnvironment.h"
#include "WidgetGrab.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace CardTesting {
// The sidebar's width in the main window.
inline constexpr int sidebarWidth = 300;

// A window of a fixed width holding one card at its top. The card stays the test's: the window
// gives it back when it goes.
class CardWindow {
public:
    explicit CardWindow(QWidget *card, int width = sidebarWidth);
    ~CardWindow();
    CardWindow(const CardWindow &) = delete;
    CardWindow &operator=(const CardWindow &) = delete;

    QWidget *window() const { return m_window.get(); }

    // Lays the window out at the height its content needs.
    void fit();
    void grab(const QString &name);

private:
    std::unique_ptr<QWidget> m_window;
    QPointer<QWidget> m_card;
    int m_width;
};

// The bodies the stand-in engine received as POSTs to `path`, oldest first, after the first `skip` records.
QList<QJsonObject> posted(const QString &path, qsizetype skip = 0);

// How many records the stand-in engine holds: a mark to count later requests from.
qsizetype requestMark();

// A status answer patched into every status the stand-in engine gives, and its other behaviours.
void patchStatus(const QJsonObject &patch, QJsonObject behaviour = {});

// The text of the named label while it is shown, else empty.
QString labelText(const QWidget *parent, const QString &name);

// The label is shown and holds the text literally.
bool showsPlainText(const QWidget *parent, const QString &name, const QString &text);
}

// Waits until the engine runs, has published its settings and packages, and the model's requests
// after a first launch are done (their last step notes "EnglishDownloadedOnce"), so that what a
// test counts afterwards is its own doing.
#define WAIT_ENGINE_READY(rig) \
    do { \
        WAIT_RUNNING((rig).engine()); \
        QTRY_VERIFY_WITH_TIMEOUT((rig).engine().settings().has_value(), 20000); \
        QTRY_VERIFY_WITH_TIMEOUT(!(rig).engine().packages().isEmpty(), 20000); \
        QTRY_VERIFY_WITH_TIMEOUT( \
            QSettings(QStringLiteral("Vorlune"), QStringLiteral("Vorlune")).value("EnglishDownloadedOnce").toBool(), 20000); \
    } while (false)

// The meeting's languages as the engine reports them have caught up with the profile, so the
// model's following of the engine's meeting changes nothing more.
#define WAIT_ENGINE_MEETING(rig) \
    QTRY_VERIFY_WITH_TIMEOUT((rig).engine().status() && (rig).engine().status()->meeting \
                                 && (rig).engine().status()->meeting->speakers == (rig).model().profile().speakers \
                                 && (rig).engine().status()->meeting->targets == (rig).model().profile().targets, \
                             conditionDeadline)
