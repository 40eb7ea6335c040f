#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <span>
#include <vector>

// Turns captured audio into one sound level per block of 4096 frames, measured
// on the first channel only. Pure computation: the capture hands it bytes as
// they come (in any slicing), tests hand it synthetic blocks.
class BlockLevels {
public:
    static constexpr int blockFrames = 4096;

    // The format the bytes are in; a format without a known sample type or
    // without channels yields no levels.
    explicit BlockLevels(const QAudioFormat &format);

    // Appends captured bytes and returns the level of every block they complete.
    QList<float> feed(QByteArrayView bytes);

    // Level in dBFS of one block of samples in [-1, 1]: 10·log10 of the mean
    // square, never below −100 (silence), 0 for a full-scale square wave.
    static float level(std::span<const float> samples);

private:
    QAudioFormat m_format;
    QByteArray m_partialFrame;
    std::vector<float> m_block;
};
