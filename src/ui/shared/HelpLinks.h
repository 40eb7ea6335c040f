#pragma once

#include <QWidget>

// The row of help links under the first-run flow and in the general settings: the website's
// privacy, terms and voice-credit pages, the open-source notices and a mail to support.
class HelpLinks final : public QWidget {
    Q_OBJECT
public:
    explicit HelpLinks(QWidget *parent = nullptr);

    // Shows the engine's notices file selected in the file manager, or the website's source page
    // when the application has none.
    static void showNotices();
    // The same with the notices looked for in another resources folder.
    static void showNotices(const QString &resources);
};
