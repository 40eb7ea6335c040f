#pragma once

#include "ui/kit/FormSection.h"

#include <QUrl>

class AppModel;
class LinkButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QueuedRefresh;
class SymbolLabel;
class ViewOperation;

// "Listener link": the congregation's public listener page on the hub, and an editor that turns
// free text into a page address, shows what it becomes and saves it at the hub.
class ListenerLinkSection final : public FormSection {
    Q_OBJECT
public:
    explicit ListenerLinkSection(AppModel *model, QWidget *parent = nullptr);

    // The listener page on the hub, also while the meeting is shared on this network only.
    QUrl url() const;
    // The editor's text in page-address form.
    QString cleaned() const;
    // The hub's host name, or the website's when the hub address has none.
    static QString pageHost();

    // Opens the editor on the present address.
    void change();
    void cancel();
    // Saves the cleaned text as the new address; nothing when it is too short, unchanged, or a
    // save is still waiting for the hub.
    void save();

    bool editing() const { return m_editing; }
    bool saving() const;

Q_SIGNALS:
    // A save started or ended.
    void savingChanged();

private:
    void refresh();

    AppModel *m_model;
    QueuedRefresh *m_refresh;
    QWidget *m_viewing;
    LinkButton *m_link;
    QPushButton *m_change;
    SymbolLabel *m_saved;
    QWidget *m_editor;
    QLabel *m_prefix;
    QLineEdit *m_slug;
    QLabel *m_preview;
    QPushButton *m_save;
    QWidget *m_spinner;
    QLabel *m_problem;
    ViewOperation *m_saving;
    bool m_editing = false;
    bool m_savedNote = false;
};
