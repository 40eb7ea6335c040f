#pragma once

#include <QList>
#include <QString>

// Display names of the engine's translation models.
namespace TranslationQuality {
struct Choice {
    QString id;
    QString label;
};

// The models the operator can choose, in the order they are offered.
const QList<Choice> &choices();
// The label of a listed model; otherwise "Best", "Good" or "Fast" by the family named in the id,
// else "Custom".
QString name(const QString &modelID);
}
