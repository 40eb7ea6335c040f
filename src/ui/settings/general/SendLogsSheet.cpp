/*
 * Takes an optional note, uploads the logs and then swaps the form for a page with the reference
 * number. m_reference decides which page shows: empty means the form, set means success. send()
 * starts m_upload, whose result fills m_reference, and refresh() redraws from these two whenever
 * either changes. The height is settled in two stages: fitNote() sizes the note field to its text,
 * and event() then sizes the whole sheet to its layout.
 */
#include "ui/settings/general/SendLogsSheet.h"

#include "core/AppModel.h"
#include "ui/kit/ColorRole.h"
#include "ui/kit/Symbol.h"
#include "ui/kit/TextLine.h"
#include "ui/kit/Typography.h"
#include "ui/kit/ViewOperation.h"
#include "ui/kit/WidgetSync.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The stretch comes first, so the buttons sit at the right edge in the order given.
QHBoxLayout *buttonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}
}

SendLogsSheet::SendLogsSheet(AppModel *model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
    , m_pages(new QStackedWidget(this))
    , m_note(new QPlainTextEdit)
    , m_error(new QLabel)
    , m_send(new QPushButton(QStringLiteral("Send")))
    , m_sent(new QLabel)
    , m_done(new QPushButton(QStringLiteral("Done")))
    , m_upload(new ViewOperation(this))
{
    setObjectName(QStringLiteral("sendLogsSheet"));
    setWindowTitle(QStringLiteral("Send logs to support"));
    // The fixed width gives the wrapped texts a known width, from which event() can work out the
    // height.
    setFixedWidth(440);

    auto *title = new QLabel(QStringLiteral("Send logs to support"), this);
    title->setObjectName(QStringLiteral("title"));
    Typography::apply(title, TextStyle::Headline);

    // The form.
    auto *form = new QWidget(m_pages);
    form->setObjectName(QStringLiteral("form"));
    QLabel *about = textLine(form, QStringLiteral("about"), TextStyle::Callout, ColorRole::Secondary);
    about->setText(
        QStringLiteral("Sends the last 7 days of diagnostic logs from this Mac. Technical details only: errors, timings, "
                       "microphone level, languages, delays and versions. Never anything that was said, recognised, "
                       "translated or spoken. Kept 30 days."));
    m_note->setParent(form);
    m_note->setObjectName(QStringLiteral("note"));
    m_note->setPlaceholderText(QStringLiteral("What went wrong? (optional)"));
    m_note->setAccessibleName(QStringLiteral("What went wrong? (optional)"));
    // Tab moves on to the next control and is not typed into the note.
    m_note->setTabChangesFocus(true);
    m_error->setParent(form);
    m_error->setObjectName(QStringLiteral("error"));
    Typography::apply(m_error, TextStyle::Callout);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), form);
    cancel->setObjectName(QStringLiteral("cancel"));
    m_send->setParent(form);
    m_send->setObjectName(QStringLiteral("send"));
    auto *formStack = new QVBoxLayout(form);
    formStack->setContentsMargins(0, 0, 0, 0);
    formStack->setSpacing(12);
    formStack->addWidget(about);
    formStack->addWidget(m_note);
    formStack->addWidget(m_error);
    formStack->addLayout(buttonRow({cancel, m_send}));

    // The success view.
    auto *success = new QWidget(m_pages);
    success->setObjectName(QStringLiteral("success"));
    auto *check = new QLabel(success);
    check->setPixmap(Symbol::pixmap(QStringLiteral("checkmark.circle.fill"), ColorRole::Green, 16, devicePixelRatioF()));
    m_sent->setParent(success);
    m_sent->setObjectName(QStringLiteral("reference"));
    m_sent->setTextFormat(Qt::PlainText);
    // Lets the user select and copy the reference number.
    m_sent->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ColorRoles::apply(m_sent, ColorRole::Green);
    auto *sentRow = new QHBoxLayout;
    sentRow->setSpacing(6);
    sentRow->addWidget(check);
    sentRow->addWidget(m_sent, 1);
    m_done->setParent(success);
    m_done->setObjectName(QStringLiteral("done"));
    auto *successStack = new QVBoxLayout(success);
    successStack->setContentsMargins(0, 0, 0, 0);
    successStack->setSpacing(12);
    successStack->addLayout(sentRow);
    QLabel *giveNumber = textLine(success, QStringLiteral("giveNumber"), TextStyle::Callout, ColorRole::Secondary);
    giveNumber->setText(QStringLiteral("Give this number to Vorlune support so they can find your logs."));
    successStack->addWidget(giveNumber);
    successStack->addLayout(buttonRow({m_done}));
    successStack->addStretch(1);

    // The order of adding matters: refresh() picks the form as index 0 and the success page as
    // index 1.
    m_pages->addWidget(form);
    m_pages->addWidget(success);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(12);
    stack->addWidget(title);
    stack->addWidget(m_pages);

    // Escape rejects the dialog and Return presses the default button (QDialog's own keys).
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_note->document(), &QTextDocument::contentsChanged, this, &SendLogsSheet::fitNote);
    // Cancel stays usable while an upload runs.
    m_upload->addControl(m_send);
    m_upload->setErrorLabel(m_error);
    connect(m_upload, &ViewOperation::busyChanged, this, &SendLogsSheet::refresh);
    // A first estimate, made before the field has its final width. resizeEvent() asks for another
    // fit once the sheet has its size.
    fitNote();
    refresh();
}

void SendLogsSheet::fitNote()
{
    // Three lines at first, growing with the text up to six, as the field wraps them: the plain
    // text layout counts a document's size in lines, and its last block holds the bottom margin. The
    // field scrolls unless its viewport has a pixel to spare below the bottom margin.
    QTextDocument *document = m_note->document();
    const qreal margin = document->documentMargin();
    // An empty note counts as one line and is raised to 3; a note of nine wrapped lines is held at
    // 6 and scrolls.
    const int lines = std::clamp(int(document->size().height()), 3, 6);
    const QTextBlock last = document->lastBlock();
    // Taking the margin off leaves only text lines. With a margin of 4, a last block 36 high with
    // two wrapped lines gives (36 - 4) / 2 = 16 a line. A block without a usable layout falls back
    // to the font's line spacing.
    const qreal lastHeight = document->documentLayout()->blockBoundingRect(last).height() - margin;
    const qreal lineHeight = last.lineCount() > 0 && lastHeight > 0 ? lastHeight / last.lineCount()
                                                                    : qreal(m_note->fontMetrics().lineSpacing());
    // With lines of 16, a margin of 4 and a frame of 1, three lines need 48 + 8, plus the spare
    // pixel and 2 for the frame: 59.
    const int height = int(std::ceil(lines * lineHeight + 2 * margin)) + 1 + 2 * m_note->frameWidth();
    // The minimum is compared too, because a field that merely happens to have this height is not
    // yet fixed at it.
    if (m_note->height() != height || m_note->minimumHeight() != height)
        m_note->setFixedHeight(height);
}

bool SendLogsSheet::event(QEvent *event)
{
    // The base class handles the event first, so the measuring below sees the layout after its own
    // update.
    const bool handled = QDialog::event(event);
    // The sheet is as tall as its texts need at its fixed width, whatever they are now: a wrapped
    // error keeps its last line, the note its six. A window's own layout does not follow the
    // height its wrapped texts need, so the sheet asks once the layout has settled.
    if (event->type() == QEvent::LayoutRequest && layout()) {
        const int height = layout()->totalHeightForWidth(width());
        // A layout with no height for this width gives no positive number and is passed over.
        // Setting only a different height lets the resizing come to rest.
        if (height > 0 && this->height() != height)
            setFixedHeight(height);
    }
    return handled;
}

// A change of height also comes through here. That does no harm, as fitNote() leaves a field that
// already fits alone.
void SendLogsSheet::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The field's wrapping width is known once the sheet is laid out.
    QMetaObject::invokeMethod(this, &SendLogsSheet::fitNote, Qt::QueuedConnection);
}

bool SendLogsSheet::busy() const
{
    return m_upload->busy();
}

void SendLogsSheet::send()
{
    // Once a reference is held the logs are sent, and this sheet does not send them again.
    if (m_reference)
        return;
    // The work captures the model and a copy of the trimmed note, not the sheet, since the sheet
    // may be closed while the upload runs. Text typed after this point is not part of it.
    m_upload->start([model = m_model, note = m_note->toPlainText().trimmed()] { return model->sendLogsToSupport(note); },
                    [this](qint64 reference) {
                        // Stored before refresh(), which reads it to choose the page.
                        m_reference = reference;
                        refresh();
                    });
}

void SendLogsSheet::refresh()
{
    m_send->setText(m_upload->busy() ? QStringLiteral("Sending…") : QStringLiteral("Send"));

    // Tests whether a reference is present, not its value, so even 0 would count as sent.
    if (m_reference) {
        WidgetSync::setText(m_sent, QStringLiteral("Sent. Reference #") + QString::number(*m_reference));
        m_pages->setCurrentIndex(1);
        // The default button moves with the page, so that Return presses one the user can see.
        m_done->setDefault(true);
    } else {
        m_pages->setCurrentIndex(0);
        m_send->setDefault(true);
    }
}
