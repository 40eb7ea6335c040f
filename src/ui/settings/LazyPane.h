#pragma once

#include <QWidget>

#include <functional>

// A tab's place for a pane built when the tab is first shown: a pane nobody looked at follows
// nothing and asks the engine and the hub for nothing.
class LazyPane final : public QWidget {
    Q_OBJECT
public:
    explicit LazyPane(std::function<QWidget *()> build, QWidget *parent = nullptr);

    // The pane; none until the place is first shown.
    QWidget *content() const { return m_content; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<QWidget *()> m_build;
    QWidget *m_content = nullptr;
};
