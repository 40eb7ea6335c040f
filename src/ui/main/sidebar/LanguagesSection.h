#pragma once

#include "ui/kit/SectionCard.h"

#include <QMap>
#include <QSet>
#include <QStringList>

class AppModel;
class LanguageSelector;
class QLabel;
class QueuedRefresh;
class QVBoxLayout;

// The languages card shown while a meeting runs, "Languages": the compact language selector,
// a banner for each speaker language the engine detected and added (with "Undo" and "Keep it"),
// the language being spoken when there are several, and the first package that failed to
// download. The acknowledged detections live as long as the card, that is one meeting.
class LanguagesSection : public SectionCard {
    Q_OBJECT
public:
    explicit LanguagesSection(AppModel *model, QWidget *parent = nullptr);

    void refresh();
    // The engine's detected speaker languages still in the profile and not acknowledged, in the engine's order.
    QStringList heardLanguages() const;
    LanguageSelector *selector() const { return m_selector; }

private:
    QWidget *makeBanner(const QString &code);
    void showBanners();
    void undo(const QString &code);
    void keep(const QString &code);

    AppModel *m_model;
    QueuedRefresh *m_refresh;
    LanguageSelector *m_selector;
    QVBoxLayout *m_bannerList;
    QMap<QString, QWidget *> m_banners;
    QSet<QString> m_seen;
    QLabel *m_speakingNow;
    QLabel *m_failure;
};
