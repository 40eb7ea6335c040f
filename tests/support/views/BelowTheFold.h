#pragma once

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// A small scrolling pane whose content starts with 800 px of filler, so that whatever is added
// after it stands below the fold until something scrolls it into view.
class BelowTheFold {
public:
    BelowTheFold()
        : content(new QWidget)
        , m_stack(new QVBoxLayout(content))
    {
        auto *filler = new QWidget(content);
        filler->setMinimumHeight(800);
        m_stack->addWidget(filler);
        area.setWidgetResizable(true);
        area.setWidget(content);
        area.resize(300, 200);
    }

    // Adds a widget of the content (made with `content` as its parent) under the filler.
    template <typename Widget>
    Widget *add(Widget *widget)
    {
        m_stack->addWidget(widget);
        return widget;
    }
    bool show()
    {
        area.show();
        return QTest::qWaitForWindowExposed(&area);
    }
    int scrolled() const { return area.verticalScrollBar()->value(); }

    QScrollArea area;
    QWidget *const content;

private:
    QVBoxLayout *const m_stack;
};
