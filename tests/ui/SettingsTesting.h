#pragma once

// Helpers for the tests of the languages and speaking panes: packages and settings the stand-in engine reports,
// and the rows of a pane's sections.

#include "CardTesting.h"
#include "PaneWorld.h"
#include "RunTask.h"
#include "StandinHub.h"
#include "core/OutputLanguage.h"
#include "ui/kit/FormSection.h"

#include <QJsonArray>
#include <QMap>

#include <memory>

namespace SettingsTesting {
// A model (not launched) on a fresh world with a set-up profile and these packages installed in
// the stand-in engine.
inline std::unique_ptr<ModelRig> modelWithPackages(StandinHub &hub, const QStringList &installed)
{
    PaneWorld::fresh(hub);
    ModelTesting::setUpProfile();
    ModelTesting::seedEngine({}, installed);
    return std::make_unique<ModelRig>();
}

// A package record as the engine lists it.
inline QJsonObject package(const QString &id, const QString &state, double sizeMB = 127)
{
    const double done = state == QLatin1String("ready") ? sizeMB : state == QLatin1String("missing") ? 0 : sizeMB / 4;
    return {{"id", id},
            {"name", id == "speech" ? QStringLiteral("Speech recognition") : OutputLanguage::name(id)},
            {"state", state},
            {"error", state == QLatin1String("failed") ? QStringLiteral("The download was interrupted.") : QString()},
            {"size_mb", sizeMB},
            {"done_mb", done}};
}

// The stand-in's answer to the package list: speech recognition ready, then each code in its
// state ("ready", "downloading", "failed", "missing"); codes not given are not listed.
inline QJsonObject packagesRoute(const QMap<QString, QString> &states, const QMap<QString, double> &sizes = {})
{
    QJsonArray list{package(QStringLiteral("speech"), QStringLiteral("ready"), 466)};
    for (auto it = states.begin(); it != states.end(); ++it)
        list.append(package(it.key(), it.value(), sizes.value(it.key(), 127)));
    return {{"status", 200}, {"body", QJsonObject{{"packages", list}}}};
}

// Replaces the stand-in's behaviour with these answers (path → answer) and status patch.
inline void behave(const QJsonObject &routes, const QJsonObject &statusPatch = {})
{
    QJsonObject behaviour{{"routes", routes}};
    if (!statusPatch.isEmpty())
        behaviour.insert("status_patch", statusPatch);
    StandinEngine::setBehaviour(behaviour);
}

// The status of a running meeting of these languages.
inline QJsonObject meetingRunning(const QStringList &speakers, const QStringList &targets)
{
    return {
        {"pipeline", QJsonObject{{"running", true}}},
        {"meeting",
         QJsonObject{{"speakers", QJsonArray::fromStringList(speakers)}, {"targets", QJsonArray::fromStringList(targets)}}}};
}

// "xx" for each row named "<kind>:xx" of a section, in order; other rows (texts) as their text.
inline QStringList rowsOf(const QWidget *pane, const QString &section)
{
    QStringList shown;
    const FormSection *found = pane->findChild<FormSection *>(section);
    if (!found || found->isHidden())
        return shown;
    for (const QWidget *row : found->rows()) {
        const QString name = row->objectName();
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon >= 0)
            shown.append(name.mid(colon + 1));
        else if (const auto *label = qobject_cast<const QLabel *>(row))
            shown.append(label->text());
    }
    return shown;
}

inline void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}
}
