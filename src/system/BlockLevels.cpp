/*
 * Cuts a byte stream into frames and the frames into blocks, and gives each full block a level.
 * Leftover bytes and samples wait for the next feed(), so one object serves one stream, fed in
 * order.
 */
#include "system/BlockLevels.h"

#include <algorithm>
#include <cmath>

BlockLevels::BlockLevels(const QAudioFormat &format)
    : m_format(format)
{
    m_block.reserve(blockFrames);
}

QList<float> BlockLevels::feed(QByteArrayView bytes)
{
    QList<float> levels;
    const qsizetype frameBytes = m_format.bytesPerFrame();
    if (frameBytes <= 0 || m_format.sampleFormat() == QAudioFormat::Unknown)
        return levels;

    auto takeFrame = [&](const char *frame) {
        m_block.push_back(m_format.normalizedSampleValue(frame));
        if (m_block.size() == size_t(blockFrames)) {
            levels.append(level(m_block));
            m_block.clear();
        }
    };

    // A frame split across two writes is completed first.
    if (!m_partialFrame.isEmpty()) {
        // With 4-byte frames, 3 bytes held and 6 arriving, 1 completes the held frame, the next 4
        // make another and the last is kept.
        const qsizetype missing = std::min(frameBytes - m_partialFrame.size(), bytes.size());
        m_partialFrame.append(bytes.first(missing));
        bytes = bytes.sliced(missing);
        if (m_partialFrame.size() < frameBytes)
            return levels;
        takeFrame(m_partialFrame.constData());
        m_partialFrame.clear();
    }
    const qsizetype whole = bytes.size() / frameBytes;
    for (qsizetype i = 0; i < whole; ++i)
        takeFrame(bytes.data() + i * frameBytes);
    m_partialFrame = bytes.sliced(whole * frameBytes).toByteArray();
    return levels;
}

float BlockLevels::level(std::span<const float> samples)
{
    double sum = 0;
    for (float sample : samples)
        sum += double(sample) * double(sample);
    const double meanSquare = samples.empty() ? 0.0 : sum / double(samples.size());
    // The floor keeps log10 away from zero. A mean square of 0.25 gives about −6 dBFS.
    return float(10.0 * std::log10(std::max(1e-10, meanSquare)));
}
