#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class SymbolLabel;

// The engine's microphone warning as a red strip across the window, white text. Hidden without one.
class MicWarningBanner final : public QWidget {
    Q_OBJECT
public:
    explicit MicWarningBanner(QWidget *parent = nullptr);

    void setWarning(const std::optional<QString> &warning);
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SymbolLabel *m_label;
};
