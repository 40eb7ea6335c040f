#pragma once

#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QStaticText>

// The header row of the transcript columns: per column its title, a detail in small secondary
// letters and, when known, how far that language runs behind the speaker, on the bar background.
class TranscriptHeader final : public QHeaderView {
    Q_OBJECT
public:
    explicit TranscriptHeader(QWidget *parent = nullptr);

    // Where a column's delay text lies in the header; empty when it shows none.
    QRect lagRect(int logicalIndex) const;

    static const QString lagToolTip;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    bool viewportEvent(QEvent *event) override;

private:
    // One text of a section, shaped once and again only when it changes.
    struct Shaped {
        QString text;
        int advance = 0;
        QStaticText shown;
        QString shownText;
        int shownAdvance = 0;
    };
    // A section's texts, elided to fit beside the delay, which keeps its whole width.
    struct Texts {
        Shaped title;
        Shaped detail;
        Shaped lag;
        int detailLeft = 0;
        int lagLeft = 0;
    };

    static void reshape(Shaped &shaped, const QString &text, const QFont &font, int room);
    QRect lagRect(const QRect &section, const QString &lag) const;
    const Texts &texts(int logicalIndex, int width) const;

    QFont m_title;
    QFont m_detail;
    mutable QHash<int, Texts> m_texts;
};
