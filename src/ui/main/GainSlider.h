#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

class AppModel;
class QLabel;
class QSlider;

// "Gain", a slider from 0.5 to 4.0 in steps of 0.1 and its value ("1.5×"). The value follows
// the engine's stored gain; the operator's drag moves only the value, and letting go posts it
// to the engine once. Keyboard and wheel steps post each step. When the post is answered the
// slider shows what the engine kept, so a refused change springs back.
class GainSlider : public QWidget {
    Q_OBJECT
public:
    GainSlider(AppModel *model, double gain, QWidget *parent = nullptr);

    // The engine's stored gain; a new one replaces the value shown.
    void setGain(double gain);
    double value() const { return m_value; }
    void setLabelWidth(int width);

    // "%.1f×" as printf rounds it.
    static QString valueText(double value);

private:
    void moved(int position);
    void post();
    QCoro::Task<> send(double value, int post);
    void showValue(double value);

    AppModel *m_model;
    double m_gain;
    double m_value;
    int m_posts = 0;
    QLabel *m_label;
    QSlider *m_slider;
    QLabel *m_valueLabel;
};
