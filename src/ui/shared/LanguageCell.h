#pragma once

#include "core/AppModel.h"
#include "core/OutputLanguage.h"
#include "engine/PackageStatus.h"

#include <QAbstractButton>

#include <optional>

class QLabel;
class QProgressBar;
class SymbolLabel;

// One language's tile in the language selector: flag, name, a check mark when the language is
// on, and a status line with its download state. The tile is the button; clicking it asks the
// selector to switch the language. Named "langCell:<speaker|target>:<code>".
class LanguageCell : public QAbstractButton {
    Q_OBJECT
public:
    LanguageCell(const OutputLanguage &language, AppModel::LanguageRole role, bool compact, QWidget *parent = nullptr);

    // Shows whether the language is on and its package: `state` as AppModel::packageState() gives
    // it, none before the engine has listed its packages.
    void showState(bool on, const std::optional<PackageState> &state, const std::optional<PackageStatus> &package);

    const OutputLanguage &language() const { return m_language; }
    bool isOn() const { return m_on; }
    const std::optional<PackageState> &state() const { return m_state; }

    // The tile's tooltip.
    static QString help(const OutputLanguage &language, const std::optional<PackageState> &state, bool on);
    static QString objectNameFor(AppModel::LanguageRole role, const QString &code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The tile shows the model's choice, never a state of its own.
    void nextCheckState() override { }

private:
    void showColors();
    void fitName();

    OutputLanguage m_language;
    bool m_compact;
    bool m_on = false;
    // Not yet shown: the first showState() always counts as a change.
    bool m_shown = false;
    std::optional<PackageState> m_state;
    QString m_nameText;
    QLabel *m_flag;
    QLabel *m_name;
    QLabel *m_check;
    QWidget *m_status;
    QLabel *m_statusText;
    SymbolLabel *m_statusSymbol;
    QProgressBar *m_progress;
};
