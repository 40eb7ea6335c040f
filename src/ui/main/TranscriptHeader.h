#pragma once

#include <QFont>
#include <QHeaderView>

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
    QRect lagRect(const QRect &section, const QString &lag) const;

    QFont m_title;
    QFont m_detail;
};
