/*
 * Packs a call message into one variant array: seven head elements, then the values, with the
 * identity joined into one text. Reading unpacks the array in the same order and never throws. A
 * stream that does not decode into an array becomes a code-5000 message with the error in the
 * result array. An array that is too short or holds a bad head element keeps the fields read
 * before it.
 */
#include "wire/internalmessage.h"

#include "foundation/base/exception.h"
#include "wire/variant2streamconverter.h"

namespace qn {

namespace {
// Code, identity text, FunctionName, ServiceName, Tag, Text1, Text2; values start at index 7.
constexpr qsizetype kHeadElements = 7; // Code .. Text2 before the values
}

QList<TVariant> NewResultArray()
{
    // Empty texts rather than nulls, so each of the 21 encodes as an empty text.
    return QList<TVariant>(kResultArraySize, TVariant(QString()));
}

TInternalMessage NewInternalMessage(const TIdentity& identity)
{
    TInternalMessage message;
    message.Values = NewResultArray();
    message.Identity = identity;
    return message;
}

QString IdentityToText(const TIdentity& identity)
{
    // ';' separates the parts, so a ';' inside a part travels as TAB. On reading, every TAB turns
    // back into ';', including one that was a TAB to begin with.
    const auto escaped = [](QString text) { return text.replace(u';', u'\t'); };
    return escaped(identity.Password) + u';' + escaped(identity.UserName) + u';' + escaped(identity.Location) + u';'
        + escaped(identity.Data);
}

TIdentity TextToIdentity(const QString& text)
{
    QStringList parts = text.split(u';');
    // Padding to four gives missing parts as empty texts; parts past the fourth are ignored.
    while (parts.size() < 4)
        parts.append(QString());
    for (QString& part : parts)
        part.replace(u'\t', u';');
    TIdentity identity;
    identity.Password = parts[0];
    identity.UserName = parts[1];
    identity.Location = parts[2];
    identity.Data = parts[3];
    return identity;
}

void WriteInternalMessage(const TInternalMessage& message, QByteArray& target)
{
    std::vector<TVariant> elements;
    elements.reserve(static_cast<size_t>(kHeadElements + message.Values.size()));
    elements.emplace_back(message.Code);
    elements.emplace_back(IdentityToText(message.Identity));
    elements.emplace_back(message.FunctionName);
    elements.emplace_back(message.ServiceName);
    elements.emplace_back(message.Tag);
    elements.emplace_back(message.Text1);
    elements.emplace_back(message.Text2);
    // The values follow the head in their own order.
    elements.insert(elements.end(), message.Values.begin(), message.Values.end());
    TVariant2StreamConverter converter(&target);
    // The converter appends to target as it goes, so a throw leaves a partial array there.
    try {
        converter.WriteVariant(TVariant::Array(std::move(elements)));
    } catch (const std::exception&) {
        // What was written up to the error stays; the reader reports the damage.
    }
}

TInternalMessage ReadInternalMessage(QByteArrayView source, qsizetype* bytesRead)
{
    TInternalMessage message = NewInternalMessage();
    TVariant2StreamConverter converter(source);
    TVariant array;
    try {
        array = converter.ReadVariant();
        // A byte array is an array whose element type is varByte, so it is refused like any
        // non-array.
        if (!array.IsArray() || array.ElementType() == varByte)
            throw Exception(QStringLiteral("Invalid variant type conversion"));
    } catch (const std::exception& error) {
        // The message is a fresh one, so the error result array replaces only its default values.
        message.Code = TInternalMessage::kDecodeErrorCode;
        message.Tag = 0;
        message.Values = NewResultArray();
        message.Values[kResultStatus] = TVariant(QStringLiteral("Fehler(V2S)"));
        message.Values[kResultError] = TVariant(QString::fromUtf8(error.what()));
        // Tells how far the converter got before the error, not the whole source size.
        if (bytesRead)
            *bytesRead = converter.Position();
        return message;
    }
    if (bytesRead)
        *bytesRead = converter.Position();
    const std::vector<TVariant>& elements = array.Elements();
    try {
        // Fields are taken in order; a bad element leaves the ones before it set.
        const auto element = [&](size_t i) -> const TVariant& {
            // Turns a short array into a throw that the catch below absorbs, keeping the fields
            // already set.
            if (i >= elements.size())
                throw Exception(QStringLiteral("Variant array index out of bounds"));
            return elements[i];
        };
        message.Code = static_cast<qint32>(element(0).ToInt64());
        message.Identity = TextToIdentity(element(1).ToString());
        message.FunctionName = element(2).ToString();
        message.ServiceName = element(3).ToString();
        message.Tag = static_cast<qint32>(element(4).ToInt64());
        message.Text1 = element(5).ToString();
        message.Text2 = element(6).ToString();
        // Elements after the seventh become the values; an array of exactly seven gives no values
        // at all.
        message.Values = QList<TVariant>(elements.begin() + kHeadElements, elements.end());
    } catch (const std::exception&) {
    }
    return message;
}

TClientBackData ValuesToClientBackData(const QList<TVariant>& values)
{
    return TClientBackData { values };
}

} // namespace qn
