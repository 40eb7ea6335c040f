/*
 * Builds the column of cards, with the listeners card fixed below the scrolling part, and swaps
 * cards as a meeting starts or stops. Messages and status changes schedule refresh(), which
 * updates the message label and calls showMeetingCards(). The three meeting cards exist only while
 * a meeting runs, and m_during being null or not stands for the whole set. They must therefore be
 * created and cleared together.
 */
#include "ui/main/sidebar/Sidebar.h"

#include "core/AppModel.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/SteadyScrollArea.h"
#include "ui/kit/Typography.h"
#include "ui/kit/WidgetSync.h"
#include "ui/main/sidebar/BeforeMeeting.h"
#include "ui/main/sidebar/DuringMeeting.h"
#include "ui/main/sidebar/LanguagesSection.h"
#include "ui/main/sidebar/ListenersSection.h"
#include "ui/main/sidebar/SoundSection.h"
#include "ui/main/stats/StatsSection.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

// The label and cards are made without a parent and get one when they are added to their layouts.
Sidebar::Sidebar(AppModel *model, MeetingData *data, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_data(data)
    , m_refresh(QueuedRefresh::whileShown([this] { refresh(); }, this))
    , m_message(new QLabel)
    , m_before(new BeforeMeeting(model))
    , m_sound(new SoundSection(model))
    , m_listeners(new ListenersSection(model))
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(width);
    setAutoFillBackground(true);
    QPalette colours = palette();
    // A factor of 104 makes the window colour slightly darker than its surroundings.
    colours.setColor(QPalette::Window, colours.color(QPalette::Window).darker(104));
    setPalette(colours);

    m_message->setObjectName(QStringLiteral("message"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Typography::apply(m_message, TextStyle::Callout);
    ColorRoles::apply(m_message, ColorRole::Red);
    m_message->hide();

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("sidebarContent"));
    m_stack = new QVBoxLayout(content);
    m_stack->setContentsMargins(16, 16, 16, 16);
    m_stack->setSpacing(18);
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_before);
    m_stack->addWidget(m_sound);
    m_stack->addStretch(1);

    auto *scroll = new SteadyScrollArea(this);
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which turns this on for the widget it is given. Both the viewport
    // and the content stay unfilled so that the sidebar's darker colour shows through.
    content->setAutoFillBackground(false);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *bottom = new QVBoxLayout;
    bottom->setContentsMargins(16, 16, 16, 16);
    bottom->addWidget(m_listeners);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(scroll, 1);
    column->addWidget(line);
    column->addLayout(bottom);

    connect(model, &AppModel::messageChanged, m_refresh, &QueuedRefresh::schedule);
    // Of the status only whether a meeting runs shows here: which cards the column holds.
    connect(model->engine(), &PublishedEngine::statusChanged, this, [this] {
        // True exactly when the cards are out of step: a meeting runs without m_during, or
        // m_during is still there without a meeting. Other status changes cause no refresh of the
        // column.
        if (m_model->meetingRunning() == m_during.isNull())
            m_refresh->schedule();
    });
    refresh();
}

void Sidebar::refresh()
{
    const std::optional<QString> &message = m_model->message();
    // Without a message the label keeps its old text and is only hidden.
    if (message)
        WidgetSync::setText(m_message, *message);
    WidgetSync::setVisible(m_message, message.has_value());
    showMeetingCards(m_model->meetingRunning());
}

void Sidebar::showMeetingCards(bool running)
{
    // Nothing to do when the cards already match, which also keeps a new message during a meeting
    // from rebuilding them.
    if (running == !m_during.isNull())
        return;
    WidgetSync::setVisible(m_before, !running);
    if (running) {
        m_during = new DuringMeeting(m_model);
        m_languages = new LanguagesSection(m_model);
        m_stats = new StatsSection(m_data);
        // Each card is placed by its neighbour's index, so the order becomes before, during,
        // sound, languages, stats, then the stretch. m_before is hidden but stays in the layout,
        // so its index still holds. Languages must go in before stats, which is placed after it.
        m_stack->insertWidget(m_stack->indexOf(m_before) + 1, m_during);
        m_stack->insertWidget(m_stack->indexOf(m_sound) + 1, m_languages);
        m_stack->insertWidget(m_stack->indexOf(m_languages) + 1, m_stats);
    } else {
        // The casts give the list a single element type. Each card is hidden and taken out of the
        // layout at once, and deleted when control is back in the event loop.
        for (QWidget *card :
             {static_cast<QWidget *>(m_during), static_cast<QWidget *>(m_languages), static_cast<QWidget *>(m_stats)}) {
            card->hide();
            m_stack->removeWidget(card);
            card->deleteLater();
        }
        // Cleared without waiting for the deletion, so that a meeting starting straight away gets
        // new cards.
        m_during.clear();
        m_languages.clear();
        m_stats.clear();
    }
}
