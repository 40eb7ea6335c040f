/*
 * Builds a row that carries the voice's label twice, once inside a button with a radio mark and
 * once as bare text, and shows one of the two at a time. Clicks are only passed on as signals and
 * change nothing here, so the owner has to answer them with setState. The mark and the Listen
 * button are redrawn just when a remembered flag changes, which is why the constructor first draws
 * both in the false state those flags start from.
 */
#include "ui/settings/languages/VoiceRow.h"

#include "ui/kit/ChoiceButton.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/WidgetSync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
const int markSize = 16;

QLabel *voiceLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("label"));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The pixmap is drawn for the label's pixel ratio at the time of the call. The property keeps the
// state readable, which the picture alone would not.
void showMark(QLabel *mark, bool chosen)
{
    mark->setPixmap(
        chosen
            ? Symbol::pixmap(QStringLiteral("largecircle.fill.circle"), ColorRole::Accent, markSize, mark->devicePixelRatioF())
            : Symbol::pixmap(QStringLiteral("circle"), ColorRole::Secondary, markSize, mark->devicePixelRatioF()));
    mark->setProperty("chosen", chosen);
}

// Text, accessible name and icon have to switch together. The accessible name adds the voice,
// since the visible text is the same on each row: "Anna" gives "Listen to Anna", then "Stop Anna".
void showListen(QPushButton *button, const QString &voice, bool playing)
{
    button->setText(playing ? QStringLiteral("Stop") : QStringLiteral("Listen"));
    button->setAccessibleName(playing ? QStringLiteral("Stop ") + voice : QStringLiteral("Listen to ") + voice);
    button->setIcon(Symbol::icon(playing ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"), ColorRole::Primary, 14));
}
}

VoiceRow::VoiceRow(const EngineSettings::VoiceOption &voice, QWidget *parent)
    : QWidget(parent)
    , m_voice(voice)
    , m_choose(new ChoiceButton(this))
    , m_mark(new QLabel(m_choose))
    , m_plain(voiceLabel(voice.label, this))
    , m_listen(new QPushButton(this))
{
    setObjectName(QStringLiteral("voiceRow:") + voice.engine + QLatin1Char(':') + voice.voice);
    // The whole label area chooses: a flat button holding the mark, the label and the space after them.
    m_choose->setObjectName(QStringLiteral("choose"));
    m_choose->setAccessibleName(voice.label);
    m_choose->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_mark->setObjectName(QStringLiteral("mark"));
    QLabel *label = voiceLabel(voice.label, m_choose);
    // Mouse events pass through both labels to the button beneath, so pressing the text or the
    // mark presses the button.
    for (QLabel *part : {m_mark, label})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *inside = new QHBoxLayout(m_choose);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(m_mark);
    inside->addWidget(label);
    inside->addStretch(1);
    showMark(m_mark, false);

    m_plain->setObjectName(QStringLiteral("plainLabel"));
    m_listen->setObjectName(QStringLiteral("listen"));
    m_listen->setToolTip(QStringLiteral("Hear this voice before choosing it"));
    showListen(m_listen, voice.label, false);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_choose, 1);
    row->addWidget(m_plain, 1);
    row->addWidget(m_listen, 0, Qt::AlignVCenter);
    m_plain->hide();

    connect(m_choose, &QPushButton::clicked, this, &VoiceRow::chooseClicked);
    connect(m_listen, &QPushButton::clicked, this, &VoiceRow::listenClicked);
}

void VoiceRow::setState(bool choosable, bool chosen, bool playing)
{
    WidgetSync::setVisible(m_choose, choosable);
    WidgetSync::setVisible(m_plain, !choosable);
    // The flag, the mark and the button's own chosen state move together; an unchanged value costs
    // no new pixmap.
    if (chosen != m_chosen) {
        m_chosen = chosen;
        showMark(m_mark, chosen);
        m_choose->setChosen(chosen);
    }
    if (playing != m_playing) {
        m_playing = playing;
        showListen(m_listen, m_voice.label, playing);
    }
}
