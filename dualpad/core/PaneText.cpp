#include "PaneText.h"

#include <algorithm>
#include <new>

namespace {
// Chunks are cut to about this many units; an edit leaves them between a quarter and twice that.
constexpr qsizetype chunkSize = 4096;
constexpr qsizetype smallestChunk = chunkSize / 4;
constexpr qsizetype largestChunk = chunkSize * 2;

// Where to end a chunk cut from text at about `at`, never between the halves of a character.
qsizetype cutBefore(const QString &text, qsizetype at) {
    // Callers cut pieces far longer than one unit, so a cut moved back by one still makes
    // progress.
    if (at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        return at - 1;
    return at;
}

// Room for a vector to grow to the size given without allocating then, grown as push_back grows it.
template <typename T> void makeRoom(std::vector<T> &vector, std::size_t size) {
    if (size > vector.capacity())
        vector.reserve(std::max(size, 2 * vector.capacity()));
}

using ExactText::shifted;

// The spans (in order) with each run that holds units on both sides of one of the places
// (ascending) cut there.
QList<ExactText::Span> cutRunsAt(const QList<ExactText::Span> &spans,
                                 const std::vector<qsizetype> &places) {
    if (std::none_of(spans.cbegin(), spans.cend(), [](const auto &span) { return span.run; }))
        return spans;
    QList<ExactText::Span> cut;
    cut.reserve(spans.size());
    auto place = places.cbegin();
    for (const ExactText::Span &span : spans) {
        if (!span.run) {
            cut.append(span);
            continue;
        }
        while (place != places.cend() && *place <= span.position)
            ++place;
        QList<ExactText::Span> parts{span};
        for (auto at = place; at != places.cend() && *at < span.position + span.length; ++at) {
            const ExactText::Span last = parts.takeLast();
            if (!last.run || *at <= last.position || *at >= last.position + last.length) {
                parts.append(last);
                continue;
            }
            auto [before, after] = ExactText::cutRun(last, *at - last.position);
            parts += before;
            parts += after;
        }
        cut += parts;
    }
    return cut;
}

// Where each chunk cut from text in pieces of about `piece` units ends; one end, maybe 0, where it
// is short.
std::vector<qsizetype> chunkEnds(const QString &text, qsizetype piece) {
    std::vector<qsizetype> ends;
    for (qsizetype start = 0; start < text.size() || ends.empty();) {
        ends.push_back(cutBefore(text, std::min(text.size(), start + piece)));
        start = ends.back();
    }
    return ends;
}

// An insertion touches a span only strictly inside it: with a span at 5 of length 2, inserting at
// 6 drops it, at 5 or 7 keeps it. A removal touches a span when they share at least one unit.
bool touches(const ExactText::Span &span, qsizetype position, qsizetype removed) {
    if (removed == 0)
        return span.position < position && span.position + span.length > position;
    return span.position < position + removed && span.position + span.length > position;
}
} // namespace

CharacterWidths::CharacterWidths(Measure measure)
    : measure_(std::move(measure)) {}

std::unique_ptr<float[]> CharacterWidths::newPage() {
    // The floats start uninitialised, so the fill has to cover the whole page before it is handed
    // out.
    auto page = std::make_unique_for_overwrite<float[]>(pageSize);
    std::fill_n(page.get(), pageSize, -1.0f);
    return page;
}

// A piece of the text with its measures, which hold only after measure() has run on the current
// text and widths.
struct PaneText::Chunk {
    QString text;
    QList<Span> spans; // at positions within the chunk
    qsizetype breaks = 0;
    double first = 0;  // the width up to the first break, or of the whole chunk without one
    double last = 0;   // the width after the last break
    double widest = 0; // the widest line that starts and ends within the chunk
};

// One undoable edit: at position, removed gave way to inserted. The position refers to the text
// just before the step, so steps fit only when undone from the newest back and redone in the
// opposite order.
struct PaneText::Step {
    qsizetype position = 0;
    QString removed;
    QString inserted;
    QList<Span> insertedSpans; // relative to position
    QList<Span> droppedSpans;  // at their positions before the step
    Kind kind = Kind::Other;
};

// Loading an empty text creates the first chunk and the running sums, without which size() and
// lineCount() would read from empty vectors.
PaneText::PaneText() {
    load({});
}

PaneText::~PaneText() = default;

void PaneText::load(QString text, QList<Span> spans) {
    // Cut whole before the old text goes, so that a text too large for memory leaves it as it was.
    std::vector<Chunk> chunks;
    chunks.reserve(std::size_t(text.size() / chunkSize + 1));
    const std::vector<qsizetype> ends = chunkEnds(text, chunkSize);
    spans = cutRunsAt(spans, ends);
    auto span = spans.cbegin();
    qsizetype start = 0;
    for (const qsizetype end : ends) {
        Chunk chunk;
        chunk.text = text.mid(start, end - start);
        for (; span != spans.cend() && span->position < end; ++span)
            chunk.spans.append(shifted(*span, -start));
        measure(chunk);
        chunks.push_back(std::move(chunk));
        start = end;
    }
    makeRoom(chunkStarts_, chunks.size());
    makeRoom(breaksBefore_, chunks.size());
    chunks_ = std::move(chunks);
    refreshFrom(0);
    clearHistory();
}

// Counts the breaks and takes the widths around them, each unit counting 1 while no widths are
// set. "ab\ncde\nf" then gives breaks 2, first 2, widest 3 and last 1. The first and last parts
// are kept out of widest because their lines may go on in the neighbouring chunks.
void PaneText::measure(Chunk &chunk) const {
    chunk.breaks = 0;
    chunk.widest = 0;
    CharacterWidths *const widths = widths_.get();
    double width = 0;
    const auto *const begin = reinterpret_cast<const char16_t *>(chunk.text.constData());
    const char16_t *const end = begin + chunk.text.size();
    for (const char16_t *at = begin; at != end; ++at) {
        const char16_t unit = *at;
        if (unit != u'\n') {
            width += widths ? widths->of(unit) : 1.0;
            continue;
        }
        if (chunk.breaks++ == 0)
            chunk.first = width;
        else
            chunk.widest = std::max(chunk.widest, width);
        width = 0;
    }
    if (chunk.breaks == 0)
        chunk.first = width;
    chunk.last = chunk.breaks == 0 ? 0 : width;
}

void PaneText::refreshFrom(std::size_t index) {
    chunkStarts_.resize(chunks_.size());
    breaksBefore_.resize(chunks_.size());
    for (std::size_t at = index; at < chunks_.size(); ++at) {
        chunkStarts_[at] = at == 0 ? 0 : chunkStarts_[at - 1] + chunks_[at - 1].text.size();
        breaksBefore_[at] = at == 0 ? 0 : breaksBefore_[at - 1] + chunks_[at - 1].breaks;
    }
    mark_ = {};
    widest_.reset();
}

qsizetype PaneText::size() const {
    return chunkStarts_.back() + chunks_.back().text.size();
}

// Finds the last chunk that starts at or before the position. With starts 0, 4096 and 8192,
// position 4096 belongs to chunk 1, and the end of the text belongs to the last chunk.
std::size_t PaneText::chunkAt(qsizetype position) const {
    const auto after = std::upper_bound(chunkStarts_.cbegin(), chunkStarts_.cend(), position);
    return std::size_t(std::max<std::ptrdiff_t>(0, after - chunkStarts_.cbegin() - 1));
}

QChar PaneText::at(qsizetype position) const {
    const std::size_t index = chunkAt(position);
    return chunks_[index].text.at(position - chunkStarts_[index]);
}

QString PaneText::text(qsizetype position, qsizetype length) const {
    QString text;
    text.reserve(length);
    for (std::size_t index = chunkAt(position); length > 0 && index < chunks_.size(); ++index) {
        // Nonzero only in the first chunk visited; from then on position sits at a chunk's start.
        const qsizetype offset = position - chunkStarts_[index];
        const qsizetype taken = std::min(length, chunks_[index].text.size() - offset);
        text.append(QStringView(chunks_[index].text).sliced(offset, taken));
        position += taken;
        length -= taken;
    }
    return text;
}

QList<PaneText::Span> PaneText::spans(qsizetype position, qsizetype length) const {
    QList<Span> found;
    const qsizetype end = position + length;
    for (std::size_t index = chunkAt(position); index < chunks_.size() && chunkStarts_[index] < end;
         ++index) {
        for (const Span &span : chunks_[index].spans) {
            const qsizetype start = chunkStarts_[index] + span.position;
            // Of a run that reaches out of the range, the part within it.
            const QList<Span> parts =
                span.run && length > 0 && (start < position || start + span.length > end)
                    ? cutRunsAt({shifted(span, chunkStarts_[index])}, {position, end})
                    : QList<Span>{shifted(span, chunkStarts_[index])};
            for (const Span &part : parts) {
                if (part.position >= position && part.position + part.length <= end)
                    found.append(shifted(part, -position));
            }
        }
    }
    return found;
}

bool PaneText::hasSpans() const {
    return std::any_of(chunks_.cbegin(), chunks_.cend(),
                       [](const Chunk &chunk) { return !chunk.spans.isEmpty(); });
}

qsizetype PaneText::lineCount() const {
    // One more than the breaks, so an empty text has one line and a final break opens an empty
    // last line.
    return breaksBefore_.back() + chunks_.back().breaks + 1;
}

qsizetype PaneText::lineOf(qsizetype position) const {
    const std::size_t index = chunkAt(position);
    const QString &text = chunks_[index].text;
    const qsizetype offset = position - chunkStarts_[index];
    if (mark_.line >= 0 && mark_.chunk == index) {
        const auto mark = text.cbegin() + mark_.breakAt;
        return offset > mark_.breakAt
                   ? mark_.line + std::count(mark + 1, text.cbegin() + offset, u'\n')
                   : mark_.line - 1 - std::count(text.cbegin() + offset, mark, u'\n');
    }
    return breaksBefore_[index] + std::count(text.cbegin(), text.cbegin() + offset, u'\n');
}

qsizetype PaneText::lineStart(qsizetype line) const {
    if (line <= 0)
        return 0;
    // The chunk that holds the line's break before it: the last one with fewer breaks before it.
    const auto after = std::lower_bound(breaksBefore_.cbegin(), breaksBefore_.cend(), line);
    const std::size_t index = std::size_t(after - breaksBefore_.cbegin() - 1);
    const QString &text = chunks_[index].text;
    qsizetype breaks = line - breaksBefore_[index];
    qsizetype at = 0;
    if (mark_.line >= 0 && mark_.chunk == index) {
        // Counted from the mark's break, forwards or backwards.
        qsizetype markBreaks = mark_.line - breaksBefore_[index];
        if (markBreaks == breaks)
            return chunkStarts_[index] + mark_.breakAt + 1;
        if (markBreaks > breaks) {
            for (at = mark_.breakAt - 1; at >= 0; --at) {
                if (text[at] == u'\n' && --markBreaks == breaks)
                    return markLine(line, index, at);
            }
            return size();
        }
        breaks -= markBreaks;
        at = mark_.breakAt + 1;
    }
    for (; at < text.size(); ++at) {
        if (text[at] == u'\n' && --breaks == 0)
            return markLine(line, index, at);
    }
    return size();
}

qsizetype PaneText::markLine(qsizetype line, std::size_t chunk, qsizetype breakAt) const {
    mark_ = {line, chunk, breakAt};
    return chunkStarts_[chunk] + breakAt + 1;
}

qsizetype PaneText::lineLength(qsizetype line) const {
    const qsizetype start = lineStart(line);
    // The next line's start less 1 leaves the break out; the last line has none to leave out.
    return line + 1 < lineCount() ? lineStart(line + 1) - 1 - start : size() - start;
}

void PaneText::setWidths(std::shared_ptr<CharacterWidths> widths) {
    widths_ = std::move(widths);
    for (Chunk &chunk : chunks_)
        measure(chunk);
    // Chunk starts and break counts do not depend on widths, so only the cached widest line has to
    // go.
    widest_.reset();
}

double PaneText::widthOf(QStringView units) const {
    double width = 0;
    for (const QChar unit : units)
        width += widths_ ? widths_->of(unit.unicode()) : 1.0;
    return width;
}

// A line may run over several chunks, so its width is gathered in open until a chunk with a break
// ends it: 30 after the last break, a chunk of 40 without one and 10 before the next break make a
// line of 80. The result is cached until the text or the widths change.
double PaneText::widestLine() const {
    if (widest_)
        return *widest_;
    double widest = 0;
    double open = 0; // the line that goes on into the next chunk
    for (const Chunk &chunk : chunks_) {
        if (chunk.breaks == 0) {
            open += chunk.first;
            continue;
        }
        widest = std::max({widest, open + chunk.first, chunk.widest});
        open = chunk.last;
    }
    // The last line has no break to close it, so it is compared here.
    widest_ = std::max(widest, open);
    return *widest_;
}

double PaneText::widthTo(qsizetype line, qsizetype column) const {
    qsizetype position = lineStart(line);
    // Clamping to the line keeps the loop within the chunks, since it ends only when nothing is
    // left.
    qsizetype left = std::clamp<qsizetype>(column, 0, lineLength(line));
    double width = 0;
    for (std::size_t index = chunkAt(position); left > 0; ++index) {
        const Chunk &chunk = chunks_[index];
        const qsizetype offset = position - chunkStarts_[index];
        const qsizetype taken = std::min(left, chunk.text.size() - offset);
        // A chunk the line runs through whole is counted by its width.
        width += offset == 0 && taken == chunk.text.size() && chunk.breaks == 0
                     ? chunk.first
                     : widthOf(QStringView(chunk.text).sliced(offset, taken));
        position += taken;
        left -= taken;
    }
    return width;
}

// Finds the character that x falls on: with units 10 wide, x = 25 gives column 2 and x = 20 does
// too, a right edge counting for the next column. An x beyond the line gives its length.
qsizetype PaneText::columnAt(qsizetype line, double x) const {
    const qsizetype start = lineStart(line);
    const qsizetype length = lineLength(line);
    qsizetype column = 0;
    double width = 0;
    for (std::size_t index = chunkAt(start); column < length; ++index) {
        const Chunk &chunk = chunks_[index];
        const qsizetype offset = start + column - chunkStarts_[index];
        const qsizetype taken = std::min(length - column, chunk.text.size() - offset);
        // A whole chunk is skipped only if it ends at or before x; otherwise the column lies in it
        // and its units are walked.
        if (offset == 0 && taken == chunk.text.size() && chunk.breaks == 0 &&
            width + chunk.first <= x) {
            width += chunk.first;
            column += taken;
            continue;
        }
        for (const QChar unit : QStringView(chunk.text).sliced(offset, taken)) {
            width += widths_ ? widths_->of(unit.unicode()) : 1.0;
            if (width > x)
                return column;
            ++column;
        }
    }
    return length;
}

PaneText::Change PaneText::replace(qsizetype position, qsizetype removed, const QString &inserted,
                                   const QList<Span> &spans, Kind kind) {
    Step step{position, undoEnabled_ ? text(position, removed) : QString(), inserted, spans, {},
              kind};
    // Room for the step, so that recording it cannot fail once the text has changed.
    if (undoEnabled_)
        makeRoom(undoSteps_, undoSteps_.size() + 1);
    step.droppedSpans = apply(position, removed, inserted, spans);
    if (undoEnabled_)
        record(std::move(step));
    return {position, removed, inserted.size()};
}

// Never fails: the room for the step is there, and a step that cannot be joined to the last one
// for want of memory stays a step of its own.
void PaneText::record(Step step) {
    for (const Step &redo : redoSteps_)
        historyBytes_ -= bytesOf(redo);
    redoSteps_.clear();
    if (stepOpen_ && !undoSteps_.empty() && joins(undoSteps_.back(), step)) {
        try {
            Step both = joined(undoSteps_.back(), step);
            historyBytes_ += bytesOf(both) - bytesOf(undoSteps_.back());
            undoSteps_.back() = std::move(both);
            forgetPastBudget();
            return;
        } catch (const std::bad_alloc &) {
        }
    }
    historyBytes_ += bytesOf(step);
    undoSteps_.push_back(std::move(step));
    stepOpen_ = true;
    forgetPastBudget();
}

PaneText::Step PaneText::joined(const Step &last, Step next) {
    Step both = last;
    if (next.kind == Kind::Typing) {
        for (Span &span : next.insertedSpans)
            span.position += both.inserted.size();
        both.inserted += next.inserted;
        both.insertedSpans += next.insertedSpans;
    } else if (next.kind == Kind::Backspace) {
        both.removed.prepend(next.removed);
        both.position = next.position;
    } else {
        // Delete removed what followed the text removed before: in the text before both.
        for (Span &span : next.droppedSpans)
            span.position += both.removed.size();
        both.removed += next.removed;
    }
    both.droppedSpans += next.droppedSpans;
    return both;
}

// The memory a step holds: its texts, its spans and itself.
qsizetype PaneText::bytesOf(const Step &step) {
    qsizetype bytes = qsizetype(sizeof(Step)) +
                      (step.removed.size() + step.inserted.size()) * qsizetype(sizeof(QChar));
    for (const QList<Span> *spans : {&step.insertedSpans, &step.droppedSpans}) {
        for (const Span &span : *spans)
            bytes += qsizetype(sizeof(Span)) + span.bytes.size();
    }
    return bytes;
}

void PaneText::forgetPastBudget() {
    std::size_t forgotten = 0;
    while (historyBytes_ > historyBudget_ && undoSteps_.size() - forgotten > 1)
        historyBytes_ -= bytesOf(undoSteps_[forgotten++]);
    undoSteps_.erase(undoSteps_.begin(), undoSteps_.begin() + std::ptrdiff_t(forgotten));
}

void PaneText::setHistoryBudget(qsizetype bytes) {
    historyBudget_ = bytes;
    forgetPastBudget();
}

bool PaneText::joins(const Step &last, const Step &next) {
    const bool typedAfterWhole = last.kind == Kind::Whole && next.kind == Kind::Typing;
    if (next.kind != last.kind && !typedAfterWhole)
        return false;
    switch (next.kind) {
    case Kind::Typing:
        return next.removed.isEmpty() && next.position == last.position + last.inserted.size();
    case Kind::Backspace:
        return next.inserted.isEmpty() && last.inserted.isEmpty() &&
               next.position + next.removed.size() == last.position;
    case Kind::Delete:
        return next.inserted.isEmpty() && last.inserted.isEmpty() && next.position == last.position;
    case Kind::Whole:
    case Kind::Other:
        break;
    }
    return false;
}

// Puts inserted in place of the removed units, by rebuilding the chunks the edit touches (and the
// one before, which may hold the first half of a character split by the edit); returns the spans
// the edit dropped, at their positions before it.
QList<PaneText::Span> PaneText::apply(qsizetype position, qsizetype removed,
                                      const QString &inserted, const QList<Span> &spans) {
    const std::size_t last = chunkAt(position + removed);
    const std::size_t first = chunkAt(position) > 0 ? chunkAt(position) - 1 : 0;
    const qsizetype base = chunkStarts_[first];
    const qsizetype from = position - base;
    QString joined;
    const qsizetype kept = chunkStarts_[last] + chunks_[last].text.size() - base - removed;
    joined.reserve(kept + inserted.size());
    QList<Span> joinedSpans;
    QList<Span> dropped;
    QList<Span> around;
    for (std::size_t index = first; index <= last; ++index) {
        for (const Span &span : chunks_[index].spans)
            around.append(shifted(span, chunkStarts_[index] - base));
    }
    // A run the edit cuts keeps its parts outside the edit.
    around = cutRunsAt(around, removed == 0 ? std::vector<qsizetype>{from}
                                            : std::vector<qsizetype>{from, from + removed});
    for (Span moved : std::as_const(around)) {
        if (touches(moved, from, removed)) {
            dropped.append(shifted(moved, base));
        } else if (moved.position >= from + removed) {
            moved.position += inserted.size() - removed;
            joinedSpans.append(moved);
        } else {
            joinedSpans.append(moved);
        }
    }
    // The text before the edit, the inserted text, and the rest.
    for (std::size_t index = first; index <= last; ++index) {
        const qsizetype offset = chunkStarts_[index] - base;
        const QString &text = chunks_[index].text;
        const qsizetype before = std::clamp<qsizetype>(from - offset, 0, text.size());
        joined.append(QStringView(text).first(before));
    }
    joined.append(inserted);
    for (std::size_t index = first; index <= last; ++index) {
        const qsizetype offset = chunkStarts_[index] - base;
        const QString &text = chunks_[index].text;
        const qsizetype after = std::clamp<qsizetype>(from + removed - offset, 0, text.size());
        joined.append(QStringView(text).sliced(after));
    }
    for (const Span &span : spans)
        joinedSpans.append(shifted(span, from));
    std::sort(joinedSpans.begin(), joinedSpans.end(),
              [](const Span &a, const Span &b) { return a.position < b.position; });
    std::vector<Chunk> rebuilt = cut(std::move(joined), joinedSpans);
    // Room for the new chunks and their indexes first: from here on nothing allocates.
    const std::size_t count = chunks_.size() - (last - first + 1) + rebuilt.size();
    makeRoom(chunks_, count);
    makeRoom(chunkStarts_, count);
    makeRoom(breaksBefore_, count);
    chunks_.erase(chunks_.begin() + std::ptrdiff_t(first), chunks_.begin() + std::ptrdiff_t(last) + 1);
    chunks_.insert(chunks_.begin() + std::ptrdiff_t(first), std::make_move_iterator(rebuilt.begin()),
                   std::make_move_iterator(rebuilt.end()));
    joinSmall(first, rebuilt.size());
    refreshFrom(first);
    return dropped;
}

// The text as chunks of about the chunk size; one chunk, maybe empty, where it is short.
std::vector<PaneText::Chunk> PaneText::cut(QString text, const QList<Span> &spans) const {
    std::vector<Chunk> chunks;
    const qsizetype pieces = (text.size() + chunkSize - 1) / chunkSize;
    const qsizetype piece = text.size() <= largestChunk ? text.size() : (text.size() + pieces - 1) / pieces;
    const std::vector<qsizetype> ends = chunkEnds(text, std::max<qsizetype>(piece, 1));
    const QList<Span> cutSpans = cutRunsAt(spans, ends);
    auto span = cutSpans.cbegin();
    qsizetype start = 0;
    for (const qsizetype end : ends) {
        Chunk chunk;
        chunk.text = start == 0 && end == text.size() ? text : text.mid(start, end - start);
        for (; span != cutSpans.cend() && span->position < end; ++span)
            chunk.spans.append(shifted(*span, -start));
        measure(chunk);
        chunks.push_back(std::move(chunk));
        start = end;
    }
    return chunks;
}

// Joins chunks that edits left small to a neighbour, so that many edits do not leave many chunks.
// Only for speed: where the memory left cannot hold a join, the chunks stay as they are.
void PaneText::joinSmall(std::size_t first, std::size_t count) {
    for (std::size_t index = first + count; index-- > first;) {
        if (chunks_.size() < 2 || index >= chunks_.size() ||
            chunks_[index].text.size() >= smallestChunk)
            continue;
        const std::size_t into = index + 1 < chunks_.size() ? index : index - 1;
        Chunk &left = chunks_[into];
        const Chunk &right = chunks_[into + 1];
        if (left.text.size() + right.text.size() > largestChunk)
            continue;
        try {
            Chunk both{left.text + right.text, left.spans};
            for (const Span &span : right.spans)
                both.spans.append(shifted(span, left.text.size()));
            measure(both);
            left = std::move(both);
        } catch (const std::bad_alloc &) {
            continue;
        }
        chunks_.erase(chunks_.begin() + std::ptrdiff_t(into) + 1);
    }
}

bool PaneText::isUndoAvailable() const {
    return !undoSteps_.empty();
}

bool PaneText::isRedoAvailable() const {
    return !redoSteps_.empty();
}

std::optional<PaneText::Change> PaneText::undo() {
    if (undoSteps_.empty())
        return std::nullopt;
    Step &step = undoSteps_.back();
    // The removed text comes back with the spans the edit dropped, those that reached out of it
    // too (just before it, or after it), all within the chunks the undo rebuilds.
    QList<Span> dropped;
    dropped.reserve(step.droppedSpans.size());
    for (const Span &span : std::as_const(step.droppedSpans))
        dropped.append(shifted(span, -step.position));
    makeRoom(redoSteps_, redoSteps_.size() + 1);
    apply(step.position, step.inserted.size(), step.removed, dropped);
    const Change change{step.position, step.inserted.size(), step.removed.size()};
    redoSteps_.push_back(std::move(step));
    undoSteps_.pop_back();
    stepOpen_ = false;
    return change;
}

std::optional<PaneText::Change> PaneText::redo() {
    if (redoSteps_.empty())
        return std::nullopt;
    Step &step = redoSteps_.back();
    makeRoom(undoSteps_, undoSteps_.size() + 1);
    apply(step.position, step.removed.size(), step.inserted, step.insertedSpans);
    const Change change{step.position, step.removed.size(), step.inserted.size()};
    undoSteps_.push_back(std::move(step));
    redoSteps_.pop_back();
    stepOpen_ = false;
    return change;
}

// Foretells the change undo() would return, without touching the text, so the two must stay in
// agreement.
std::optional<PaneText::Change> PaneText::nextUndo() const {
    if (undoSteps_.empty())
        return std::nullopt;
    const Step &step = undoSteps_.back();
    return Change{step.position, step.inserted.size(), step.removed.size()};
}

std::optional<PaneText::Change> PaneText::nextRedo() const {
    if (redoSteps_.empty())
        return std::nullopt;
    const Step &step = redoSteps_.back();
    return Change{step.position, step.removed.size(), step.inserted.size()};
}

void PaneText::closeStep() {
    stepOpen_ = false;
}

void PaneText::clearHistory() {
    undoSteps_.clear();
    redoSteps_.clear();
    historyBytes_ = 0;
    stepOpen_ = false;
}

void PaneText::setUndoEnabled(bool enabled) {
    undoEnabled_ = enabled;
    // Edits made while undo is off are not recorded, so older steps would later be applied at
    // positions that no longer fit.
    if (!enabled)
        clearHistory();
}

bool PaneText::isUndoEnabled() const {
    return undoEnabled_;
}
