#pragma once

#include <QObject>
#include <QString>

#include <functional>

// One playback of a short sound file, used once. After play() it reports exactly one of failed()
// (the file could not be played) or finished() (the sound ended), always from the event loop,
// never from within play(); after stop() it reports nothing more.
class SamplePlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void play(const QString &file) = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void failed();
    void finished();
};

// Makes a new player for each playback, owned by the given parent.
using SamplePlayerMaker = std::function<SamplePlayer *(QObject *parent)>;
