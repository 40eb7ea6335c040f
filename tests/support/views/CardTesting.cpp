#include "CardTesting.h"

#include "StandinEngine.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace CardTesting {
CardWindow::CardWindow(QWidget *card, int width)
    : m_window(std::make_unique<QWidget>())
    , m_card(card)
    , m_width(width)
{
    auto *stack = new QVBoxLayout(m_window.get());
    stack->setContentsMargins(14, 14, 14, 14);
    stack->addWidget(card);
    // The stretch takes up spare height, so the card stays at the top and is not pulled tall.
    stack->addStretch(1);
    m_window->setFixedWidth(width);
    m_window->show();
    fit();
}

CardWindow::~CardWindow()
{
    // Runs before the window is deleted, which would otherwise delete the card as its child. The
    // guarded pointer is null when the test has already deleted the card.
    if (m_card)
        m_card->setParent(nullptr);
}

void CardWindow::fit()
{
    QApplication::processEvents();
    QLayout *layout = m_window->layout();
    layout->activate();
    // Wrapped text needs its height worked out for the real width: of 300 px the margins leave 272
    // for the card.
    const int height = layout->hasHeightForWidth() ? layout->heightForWidth(m_width) : layout->sizeHint().height();
    m_window->setFixedHeight(std::max(height, 40));
    layout->activate();
    QApplication::processEvents();
}

void CardWindow::grab(const QString &name)
{
    // Fitted again because the card may have grown or shrunk since the last time.
    fit();
    saveGrab(m_window.get(), name);
}

QList<QJsonObject> posted(const QString &path, qsizetype skip)
{
    QList<QJsonObject> bodies;
    const QList<QJsonObject> requests = StandinEngine::requests();
    // The skip counts records of every method and path, not just matching ones, which is what
    // requestMark() returns.
    for (qsizetype i = skip; i < requests.size(); ++i) {
        const QJsonObject &request = requests.at(i);
        if (request.value(QStringLiteral("method")).toString() != QLatin1String("POST")
            || request.value(QStringLiteral("path")).toString() != path)
            continue;
        // A body that is not a JSON object still counts, as an empty object.
        bodies.append(QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object());
    }
    return bodies;
}

qsizetype requestMark()
{
    return StandinEngine::requests().size();
}

void patchStatus(const QJsonObject &patch, QJsonObject behaviour)
{
    // Replaces a status_patch already in the caller's behaviour; as that came by value, the
    // caller's own object stays unchanged.
    behaviour.insert(QStringLiteral("status_patch"), patch);
    StandinEngine::setBehaviour(behaviour);
}

QString labelText(const QWidget *parent, const QString &name)
{
    const QLabel *label = parent->findChild<QLabel *>(name);
    // isHidden() looks at the label's own state, so a label in a window not yet shown still
    // counts. A missing label gives empty text, just like a hidden one.
    return label && !label->isHidden() ? label->text() : QString();
}

bool showsPlainText(const QWidget *parent, const QString &name, const QString &text)
{
    const QLabel *label = parent->findChild<QLabel *>(name);
    // The format is tested as well, because with automatic detection the same text could be
    // rendered as markup.
    return label && !label->isHidden() && label->textFormat() == Qt::PlainText && label->text() == text;
}
}
