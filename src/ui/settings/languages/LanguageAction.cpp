/*
 * Shows what can be done with a language's package as the title of one button, and does it when
 * the button is clicked. A change of packages or of the removal flag leads to refresh(), which
 * works the title out anew from the model and hides the button when there is none. The title is
 * also the state that clicked() reads, so a title changed in titleFor() must be changed in the
 * comparisons too.
 */
#include "ui/settings/languages/LanguageAction.h"

#include "core/AppModel.h"
#include "ui/kit/QueuedRefresh.h"
#include "ui/kit/ViewOperation.h"
#include "ui/kit/WidgetSync.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {
// The button for a package, or empty for none.
QString titleFor(const std::optional<PackageStatus> &package, bool removing)
{
    if (!package)
        return QStringLiteral("Download");
    switch (package->state) {
    case PackageState::Ready:
        return removing ? QString() : QStringLiteral("Remove");
    case PackageState::Downloading:
        return QString();
    case PackageState::Failed:
        return QStringLiteral("Try again");
    case PackageState::Missing:
    case PackageState::Unknown:
        break;
    }
    // Missing and unknown states end here, with the same answer as no package at all.
    return QStringLiteral("Download");
}
}

LanguageAction::LanguageAction(AppModel *model, const OutputLanguage &language, std::function<void()> remove, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_language(language)
    , m_remove(std::move(remove))
    , m_button(new QPushButton(this))
    , m_download(new ViewOperation(this))
{
    setObjectName(QStringLiteral("languageAction:") + language.id());
    m_button->setObjectName(QStringLiteral("packageButton"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_button);
    auto *queued = QueuedRefresh::whileShown([this] { refresh(); }, this);
    connect(model->engine(), &PublishedEngine::packagesChanged, queued, &QueuedRefresh::schedule);
    connect(m_button, &QPushButton::clicked, this, &LanguageAction::clicked);
    // A second click while the engine takes the download asks for nothing more.
    m_download->addControl(m_button);
    refresh();
}

void LanguageAction::setRemoving(bool removing)
{
    if (removing == m_removing)
        return;
    m_removing = removing;
    refresh();
}

QString LanguageAction::title() const
{
    // isHidden() is about the button itself; isVisible() would also be false while a parent is not
    // shown, and would lose the title then.
    return m_button->isHidden() ? QString() : m_button->text();
}

void LanguageAction::refresh()
{
    const QString title = titleFor(m_model->package(m_language.id()), m_removing);
    if (!title.isEmpty() && m_button->text() != title) {
        m_button->setText(title);
        // Every language's row has the button: the name says whose.
        m_button->setAccessibleName(title == QLatin1String("Try again")
                                        ? QStringLiteral("Download ") + m_language.name() + QStringLiteral(" again")
                                        : title + u' ' + m_language.name());
    }
    WidgetSync::setVisible(m_button, !title.isEmpty());
}

void LanguageAction::clicked()
{
    // The operator acts on what the button showed, even when a refresh is still on its way.
    if (m_button->text() == QLatin1String("Remove")) {
        if (m_remove)
            m_remove();
    } else {
        // "Download" and "Try again" both come here. The model and the code are captured by value,
        // so the request does not reach back into this widget.
        m_download->start([model = m_model, code = m_language.id()] { return model->downloadLanguage(code); });
    }
}
