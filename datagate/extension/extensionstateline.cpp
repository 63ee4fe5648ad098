/*
 * Converts between a TStateItem and its text line. Each field becomes one piece followed by the
 * separator, and reading splits on the separator again, so an encoded line yields an empty seventh
 * piece that is ignored.
 */
#include "datagate/extension/extensionstateline.h"

#include "foundation/text/floatformat.h"
#include "foundation/text/numbertext.h"
#include "foundation/text/percentcodec.h"

#include <QStringList>

namespace qn {

namespace {

constexpr QChar kSeparator = QChar(8);

} // namespace

QString EncodeStateLine(const TStateItem& item)
{
    const QStringList fields {QString::number(item.kind), EncodePercentEscapes(item.text), FloatToStr(item.number),
                              FloatToStr(item.time), item.done ? QStringLiteral("1") : QStringLiteral("0"),
                              EncodePercentEscapes(item.text2)};
    QString line;
    for (const QString& field : fields)
        line += field + kSeparator;
    return line;
}

std::optional<TStateItem> ReadStateLine(const QString& line)
{
    const QStringList pieces = line.split(kSeparator);
    // Six fields need at least six pieces; five fields with no trailing separator split into only
    // five pieces and are refused.
    if (pieces.size() <= 5)
        return std::nullopt;
    TStateItem item;
    item.kind = StrToIntDef(pieces.at(0), 0);
    item.text = DecodePercentEscapes(pieces.at(1));
    item.number = StrToFloatDef(pieces.at(2), 0);
    item.time = StrToFloatDef(pieces.at(3), 0);
    item.done = pieces.at(4) == u"1";
    item.text2 = DecodePercentEscapes(pieces.at(5));
    return item;
}

QString DatagateStateLine(const QString& message, TDateTime now)
{
    // datagate's own lines always carry kind 1, done set, number 0 and an empty text2.
    return EncodeStateLine(TStateItem {1, message, 0, now, true, {}});
}

} // namespace qn
