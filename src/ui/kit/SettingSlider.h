#pragma once

#include "base/Era.h"
#include "base/Outcome.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

// A labelled slider row with its readout for one stored value (one of the engine's settings).
// Dragging moves only the slider and the readout; letting go commits the value once, and so does
// each keyboard or wheel step while the slider has focus (a wheel turn over it otherwise scrolls
// the pane). Otherwise the row shows the stored value: after a commit it shows what was kept, so a
// refused or missed change springs back, unless the row keeps refused values. A click that does
// not move the slider commits nothing, so a stored value outside the slider's range stays as it is.
class SettingSlider : public QWidget {
    Q_OBJECT
public:
    struct Scale {
        double lowest;
        double highest;
        double step;
    };
    using Format = std::function<QString(double)>;
    // The stored value.
    using Read = std::function<double()>;
    // The change that stores a value; the value read afterwards is what the row shows.
    using Commit = std::function<QCoro::Task<Outcome<>>(double)>;

    SettingSlider(const QString &title, Scale scale, Format format, Read stored, Commit commit, QWidget *parent = nullptr);

    // Shows the stored value when it changed, unless the operator is dragging or a commit is on its way.
    void sync();
    // A change the store refuses or misses leaves the operator's value in the row, until the stored
    // value changes or the row is shown again.
    void keepRefusedValues() { m_keepsRefused = true; }
    // The value the slider shows (the stored one, or the operator's while editing).
    double value() const { return m_value; }
    Scale scale() const { return m_scale; }
    QString readout() const;
    // Widths of the title and readout columns, to line the row up with the rows around it.
    void setTitleWidth(int width);
    void setReadoutWidth(int width);

protected:
    void showEvent(QShowEvent *event) override;

private:
    int position(double value) const;
    void show(double value);
    void showStored(bool evenUnchanged);
    void moved(int position);
    void released();
    QCoro::Task<> write(double value);

    Scale m_scale;
    Format m_format;
    Read m_stored;
    Commit m_commit;
    double m_value;
    // The stored value the row showed last.
    double m_storedShown;
    int m_pressedAt = 0;
    int m_writes = 0;
    bool m_keepsRefused = false;
    QLabel *m_title;
    QSlider *m_slider;
    QLabel *m_readout;
    Era m_alive;
};
