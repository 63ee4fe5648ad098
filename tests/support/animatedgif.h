#pragma once

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QString>

namespace qn::test {

// A square animated GIF that shows one colour, then the other, each for the delay, forever.
inline QByteArray TwoColourGif(const QColor& first, const QColor& second, int delayMs, int side)
{
    QByteArray gif("GIF89a");
    const auto word = [&gif](int value) {
        gif.append(char(value & 0xff));
        gif.append(char((value >> 8) & 0xff));
    };
    word(side);
    word(side);
    gif.append("\x80\x00\x00", 3); // a table of two colours
    for (const QColor& colour : {first, second})
        gif.append(char(colour.red())).append(char(colour.green())).append(char(colour.blue()));
    gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (const int index : {0, 1}) {
        gif.append("\x21\xf9\x04\x04", 4);
        word(delayMs / 10);
        gif.append("\x00\x00", 2);
        gif.append('\x2c');
        word(0);
        word(0);
        word(side);
        word(side);
        gif.append('\x00');
        gif.append('\x02'); // codes of three bits: 4 clears the table, 5 ends
        // Every pixel as a literal code, the table cleared before it could grow.
        QByteArray data;
        quint32 bits = 0;
        int count = 0;
        const auto put = [&](int code) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xff));
                bits >>= 8;
                count -= 8;
            }
        };
        for (int pixel = 0; pixel < side * side; ++pixel) {
            if (pixel % 2 == 0)
                put(4);
            put(index);
        }
        put(5);
        if (count > 0)
            data.append(char(bits & 0xff));
        for (qsizetype at = 0; at < data.size(); at += 255) {
            const QByteArray block = data.mid(at, 255);
            gif.append(char(block.size())).append(block);
        }
        gif.append('\x00');
    }
    gif.append('\x3b');
    return gif;
}

// Writes that picture to a file; false when it cannot be written.
inline bool WriteTwoColourGif(const QString& path, const QColor& first, const QColor& second, int delayMs, int side)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(TwoColourGif(first, second, delayMs, side)) > 0;
}

} // namespace qn::test
