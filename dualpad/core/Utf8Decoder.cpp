#include "Utf8Decoder.h"

#include "ConverterDecoder.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {
// Ill-formed bytes at least this far before the end of their line are one byte each to the
// converter: it sees all of any sequence that it could take for a cut one.
constexpr qsizetype lineEndReach = 8;
// Spans closer than this many bytes join into one run, and a run takes at most this many units,
// so that the chunks of a pane cut few of them.
constexpr qsizetype runGap = 32;
constexpr qsizetype longestRun = 2048;

// U+2029, U+FDD0, U+FDD1 and U+FFFC, which a text document turns into others.
bool isHeldOtherwise(const unsigned char *at, int length) {
    if (length != 3 || (at[0] != 0xe2 && at[0] != 0xef))
        return false;
    return (at[0] == 0xe2 && at[1] == 0x80 && at[2] == 0xa9) ||
           (at[0] == 0xef && at[1] == 0xb7 && (at[2] == 0x90 || at[2] == 0x91)) ||
           (at[0] == 0xef && at[1] == 0xbf && at[2] == 0xbc);
}
bool isParagraphSeparator(const unsigned char *at, int length) {
    return length == 3 && at[0] == 0xe2 && at[1] == 0x80 && at[2] == 0xa9;
}
} // namespace

Utf8Decoder::Utf8Decoder(const QByteArray &bytes, ExactText::Spans spans)
    : bytes_(bytes)
    , data_(reinterpret_cast<const unsigned char *>(bytes.constData()))
    , joinRuns_(spans == ExactText::Spans::Runs)
    , utf8_(QStringConverter::Utf8,
            QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom) {}

// Most texts are well formed whole, with nothing the pane holds otherwise but CR LF: Qt's decoder
// then takes them at once, and says where they are not (an error), which then take the way of
// the check, a sequence at a time.
bool Utf8Decoder::decodeWhole() {
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text(bytes_.size(), Qt::Uninitialized);
    // In blocks that end before a character's first byte, so that a text that is not well formed
    // is known as such early.
    constexpr qsizetype block = 1 << 16;
    QChar *end = text.data();
    for (qsizetype start = 0; start < bytes_.size();) {
        qsizetype stop = std::min(bytes_.size(), start + block);
        while (stop < bytes_.size() && stop > start && isContinuation(data_[stop]))
            --stop;
        if (stop == start)
            return false;
        end = utf8.appendToBuffer(end, QByteArrayView(bytes_).sliced(start, stop - start));
        if (utf8.hasError())
            return false;
        start = stop;
    }
    auto *const units = reinterpret_cast<char16_t *>(text.data());
    const qsizetype size = reinterpret_cast<const char16_t *>(end) - units;
    qsizetype length = 0;
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t unit = units[at];
        if (unit == u'\r' && at + 1 < size && units[at + 1] == u'\n') {
            units[length++] = u'\n';
            ++at;
        } else if (ExactText::paneHoldsAsIs(unit)) {
            units[length++] = unit;
        } else {
            return false;
        }
    }
    text.resize(length);
    text.squeeze();
    decoded_.text = std::move(text);
    return true;
}

ExactText::Decoded Utf8Decoder::run() {
    if (decodeWhole())
        return std::move(decoded_);
    const qsizetype size = bytes_.size();
    // No more units than bytes: CR LF is one, and a pair of units takes four bytes.
    decoded_.text = QString(size, Qt::Uninitialized);
    units_ = reinterpret_cast<char16_t *>(decoded_.text.data());
    qsizetype wellFormed = 0; // where the well-formed stretch not yet decoded starts
    for (qsizetype at = 0; at < size;) {
        const unsigned char byte = data_[at];
        if (byte < 0x80 && byte != '\r' && byte != '\n') {
            ++at;
            continue;
        }
        const int length = byte < 0x80 ? 0 : sequenceLength(data_ + at, data_ + size);
        if (length > 0 && !isHeldOtherwise(data_ + at, length)) {
            at += length;
            continue;
        }
        decodeWellFormed(wellFormed, at);
        if (byte == '\r' && at + 1 < size && data_[at + 1] == '\n') {
            units_[length_++] = u'\n';
            at += 2;
        } else if (length > 0 || byte < 0xc0) {
            // A character the pane holds as another, a lone CR or LF, or a byte that cannot
            // start a character.
            const qsizetype taken = std::max(length, 1);
            // A paragraph separator is held as itself with its bytes, and shows as a blank: held
            // without them it would be saved as a line break.
            if (isParagraphSeparator(data_ + at, length))
                addSpan(at, at + taken, QChar::ParagraphSeparator);
            else
                addSpan(at, at + taken, ExactText::replacementMark);
            at += taken;
        } else {
            at = decodeIllFormed(at);
        }
        wellFormed = at;
    }
    decodeWellFormed(wellFormed, size);
    closeRun();
    decoded_.text.resize(length_);
    decoded_.text.squeeze();
    return std::move(decoded_);
}

void Utf8Decoder::decodeWellFormed(qsizetype from, qsizetype to) {
    // Text in ASCII is the same units; the rest goes through the decoder.
    if (from == to)
        return;
    const unsigned char *at = data_ + from;
    const unsigned char *const end = data_ + to;
    while (at != end && *at < 0x80)
        units_[length_++] = *at++;
    if (at == end)
        return;
    const QChar *const written =
        utf8_.appendToBuffer(reinterpret_cast<QChar *>(units_ + length_),
                             QByteArrayView(reinterpret_cast<const char *>(at), end - at));
    length_ = reinterpret_cast<const char16_t *>(written) - units_;
}

// An ill-formed byte is one byte to the converter too, but where it could begin a character that
// the end of its line cuts: the converter then says how many bytes the mark stands for.
// Returns where the next character starts.
qsizetype Utf8Decoder::decodeIllFormed(qsizetype at) {
    const qsizetype size = bytes_.size();
    qsizetype lineEnd = at + 1;
    while (lineEnd < size && lineEnd - at < lineEndReach && isContinuation(data_[lineEnd]))
        ++lineEnd;
    const bool cutByLineEnd =
        data_[at] >= 0xc0 && lineEnd - at < lineEndReach &&
        (lineEnd == size || (data_[lineEnd] == '\r' && lineEnd + 1 < size && data_[lineEnd + 1] == '\n'));
    if (!cutByLineEnd) {
        addSpan(at, at + 1, ExactText::replacementMark);
        return at + 1;
    }
    if (!converter_)
        converter_ = Converter::open("UTF-8");
    char16_t units[2];
    const auto result =
        converter_->decode(bytes_.constData() + at, lineEnd - at, units, std::size(units));
    if (result.produced == 0 && result.stop == Converter::Stop::Incomplete) {
        // Bytes of one cut character show as one mark, which no run can hold.
        if (lineEnd - at > 1)
            closeRun();
        addSpan(at, lineEnd, ExactText::replacementMark, lineEnd - at == 1);
        return lineEnd;
    }
    if (result.produced == 0) {
        addSpan(at, at + 1, ExactText::replacementMark);
        return at + 1;
    }
    // Whatever else the converter makes of the rest of the line, as it would.
    closeRun();
    const QByteArray rest = QByteArray::fromRawData(bytes_.constData() + at, lineEnd - at);
    const ExactText::Decoded decoded = ConverterDecoder(rest, *converter_).run();
    for (const ExactText::Span &span : decoded.spans)
        decoded_.spans.append(ExactText::shifted(span, length_));
    std::memcpy(units_ + length_, decoded.text.constData(), decoded.text.size() * sizeof(char16_t));
    length_ += decoded.text.size();
    return lineEnd;
}

// A span of the bytes [from, to), shown as one unit.
void Utf8Decoder::addSpan(qsizetype from, qsizetype to, char16_t shown, bool joins) {
    if (joinRuns_ && joins && runOpen_ && from - runEndByte_ <= runGap &&
        length_ - runUnit_ < longestRun) {
        units_[length_++] = shown;
        runEndUnit_ = length_;
        runEndByte_ = to;
        return;
    }
    if (runOpen_ && (!joins || from - runEndByte_ > runGap || length_ - runUnit_ >= longestRun))
        closeRun();
    if (!runOpen_) {
        runOpen_ = true;
        runUnit_ = length_;
        runByte_ = from;
    }
    units_[length_++] = shown;
    runEndUnit_ = length_;
    runEndByte_ = to;
    if (!joinRuns_ || !joins)
        closeRun();
}

void Utf8Decoder::closeRun() {
    if (!runOpen_)
        return;
    runOpen_ = false;
    ExactText::Span span{runUnit_, runEndUnit_ - runUnit_,
                         QByteArray(bytes_.constData() + runByte_, runEndByte_ - runByte_)};
    // A span of one unit is one character's, whatever it was asked for.
    span.run = span.length > 1;
    decoded_.spans.append(std::move(span));
}
