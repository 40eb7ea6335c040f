#pragma once

#include <QUrl>
#include <QWidget>

// How to create a key in the AI vendor's web console: five numbered steps and a link to the
// console's key page.
class APIKeyGuide final : public QWidget {
    Q_OBJECT
public:
    explicit APIKeyGuide(QWidget *parent = nullptr);

    // The console's key page, opened by the link.
    static QUrl keysPage();
};
