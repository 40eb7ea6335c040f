#pragma once

#include "core/glossary/GlossaryDocument.h"

#include <QUuid>
#include <QWidget>

class QLineEdit;

// One fixed-translation row of the glossary pane: the English words, an arrow, their translation
// and a button that removes the row. Reports the operator's edits only.
class GlossaryRow : public QWidget {
    Q_OBJECT
public:
    // languageName titles the translation field.
    GlossaryRow(const GlossaryDocument::Pair &pair, const QString &languageName, QWidget *parent = nullptr);

    QUuid id() const { return m_id; }
    void focusEnglish();

Q_SIGNALS:
    void edited(const QUuid &id, const QString &en, const QString &to);
    void removeClicked(const QUuid &id);

private:
    QUuid m_id;
    QLineEdit *m_en;
    QLineEdit *m_to;
};
