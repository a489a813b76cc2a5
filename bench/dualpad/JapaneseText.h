/*
 * Builds repeatable benchmark text: the generator's fixed seed gives the same bytes for the same
 * arguments, appended a whole line at a time until the requested size is reached.
 */
#pragma once

#include <QByteArray>
#include <QRandomGenerator>

// Japanese prose in code page 932 for the benchmarks: hiragana most, then kanji, katakana,
// ASCII words and punctuation, in lines of 20 to 80 characters, or all on one line.
inline QByteArray japaneseText(qint64 size, bool breakLines = true) {
    const auto appendCode = [](QByteArray &bytes, int lead, int trail) {
        bytes.append(char(lead)).append(char(trail));
    };
    QRandomGenerator random(932);
    QByteArray bytes;
    // The size is tested only between lines, so the result may overshoot: at most 79 characters of
    // two bytes plus CR LF, 160 bytes, which the spare 200 cover.
    bytes.reserve(size + 200);
    while (bytes.size() < size) {
        const int characters = random.bounded(20, 80);
        for (int count = 0; count < characters; ++count) {
            const int kind = random.bounded(100);
            // Cumulative limits: 80 fails 45 and 75 but passes 85, so katakana gets 10 in 100.
            if (kind < 45) {
                appendCode(bytes, 0x82, random.bounded(0x9f, 0xf2));
            } else if (kind < 75) {
                int trail = random.bounded(0x40, 0xfc);
                // 0x7f is no valid trail byte in this code page, so it becomes 0x80.
                trail += trail == 0x7f;
                appendCode(bytes, random.bounded(0x89, 0x98), trail);
            } else if (kind < 85) {
                int trail = random.bounded(0x40, 0x96);
                trail += trail == 0x7f;
                appendCode(bytes, 0x83, trail);
            } else if (kind < 95) {
                bytes.append(char(random.bounded('a', 'z' + 1)));
                if (random.bounded(5) == 0)
                    bytes.append(' ');
            } else {
                appendCode(bytes, 0x81, random.bounded(0x41, 0x43));
            }
        }
        if (breakLines)
            bytes.append("\r\n");
    }
    return bytes;
}
