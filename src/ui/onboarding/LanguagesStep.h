#pragma once

#include <QWidget>

class AppModel;

// The first-run page that chooses the languages spoken at the microphone and those listeners
// can choose; every language chosen downloads at once.
class LanguagesStep final : public QWidget {
    Q_OBJECT
public:
    explicit LanguagesStep(AppModel *model, QWidget *parent = nullptr);
};
