#pragma once

#include <QLabel>

// Holds the place of a view still to come: its name, centred.
class PlaceholderView final : public QLabel {
    Q_OBJECT
public:
    explicit PlaceholderView(const QString &name, QWidget *parent = nullptr);
};
