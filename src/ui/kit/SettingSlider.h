#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QWidget>

#include <functional>

class Engine;
class QLabel;
class QSlider;

// A labelled slider row with its readout for one of the engine's settings. Dragging moves only
// the slider and the readout; letting go writes the value once, and so does each keyboard or
// wheel step while the slider has focus (a wheel turn over it otherwise scrolls the pane).
// Otherwise the row shows the engine's value: after a write it shows what the engine kept, so a
// refused or missed write springs back. A click that does not move the slider writes nothing, so
// an engine value outside the slider's range stays as it is.
class SettingSlider : public QWidget {
    Q_OBJECT
public:
    struct Scale {
        double lowest;
        double highest;
        double step;
    };
    using Format = std::function<QString(double)>;
    using Read = std::function<double()>;
    // The settings change that stores a value.
    using Patch = std::function<QJsonObject(double)>;

    SettingSlider(const QString &title, Scale scale, Format format, Engine *engine, Read engineValue, Patch patch,
                  QWidget *parent = nullptr);

    // Shows the engine's value, unless the operator is dragging or a write is on its way.
    void sync();
    // The value the slider shows (the engine's, or the operator's while editing).
    double value() const { return m_value; }
    QString readout() const;
    // Widths of the title and readout columns, to line the row up with the rows around it.
    void setTitleWidth(int width);
    void setReadoutWidth(int width);

private:
    int position(double value) const;
    void show(double value);
    void moved(int position);
    void released();
    QCoro::Task<> write(double value);

    Scale m_scale;
    Format m_format;
    Engine *m_engine;
    Read m_engineValue;
    Patch m_patch;
    double m_value;
    int m_pressedAt = 0;
    int m_writes = 0;
    QLabel *m_title;
    QSlider *m_slider;
    QLabel *m_readout;
};
