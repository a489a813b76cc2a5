#pragma once

#include "ExactText.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// How wide each UTF-16 unit shows in the pane's font, measured once a unit and kept.
class CharacterWidths {
public:
    using Measure = std::function<float(char16_t)>;
    explicit CharacterWidths(Measure measure);
    float of(char16_t unit) {
        std::unique_ptr<float[]> &page = pages_[unit / pageSize];
        if (!page)
            page = newPage();
        float &width = page[unit % pageSize];
        if (width < 0)
            width = measure_(unit);
        return width;
    }

private:
    // Kept in pages made when a unit of theirs is first measured: a text uses a few of them,
    // and a table of all 65536 units made for each font each pane is given cost the start-up
    // more than a millisecond.
    static constexpr int pageSize = 256;
    static std::unique_ptr<float[]> newPage();

    Measure measure_;
    std::array<std::unique_ptr<float[]>, 0x10000 / pageSize> pages_;
};

// The text of a pane: its characters ('\n' the only line break), the exact bytes a loaded
// character stands for, and the undo history. It is kept in chunks of a few thousand units, each
// knowing its line breaks and the widths of its lines, so that an edit, a line looked up or a place
// on a line found costs the same whatever the size and the shape of the text.
//
// Every change is whole or not at all: where the memory left cannot hold an edit, an undo, a redo
// or a load, std::bad_alloc leaves the text and its history as they were.
//
// Positions and lengths are in UTF-16 units. Lines are numbered from 0; a text of n breaks has n+1
// lines. Widths are sums of the units' widths from the CharacterWidths given (1 a unit without).
class PaneText {
public:
    using Span = ExactText::Span;

    // What an edit is, for joining it to the edit before into one undo step: typing at the end of
    // the text just typed, Backspace before what Backspace just removed, Delete at the place
    // Delete just removed from. A text put in whole (an input method's commit, a paste) starts a
    // step of its own, which typing right after it joins, as in a text control. Other edits are
    // steps of their own.
    enum class Kind { Typing, Backspace, Delete, Whole, Other };

    // What an edit, an undo or a redo changed: the units removed at position, and those put there.
    struct Change {
        qsizetype position = 0;
        qsizetype removed = 0;
        qsizetype added = 0;
    };

    PaneText();
    ~PaneText();

    // Replaces the whole text and empties the history; spans in order, not overlapping.
    void load(QString text, QList<Span> spans = {});

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    QChar at(qsizetype position) const;
    QString text(qsizetype position, qsizetype length) const;
    QString toString() const { return text(0, size()); }
    // The spans within [position, position + length), whole, at positions relative to position.
    QList<Span> spans(qsizetype position, qsizetype length) const;
    bool hasSpans() const;

    qsizetype lineCount() const;
    qsizetype lineOf(qsizetype position) const;
    qsizetype lineStart(qsizetype line) const;
    qsizetype lineLength(qsizetype line) const; // without its break
    QString lineText(qsizetype line) const { return text(lineStart(line), lineLength(line)); }

    // Widths, recounted for the whole text when the widths change.
    void setWidths(std::shared_ptr<CharacterWidths> widths);
    double widestLine() const;
    // The width of the line's first column units, and the column whose start is the nearest at or
    // before x (the line's length where x is past its end).
    double widthTo(qsizetype line, qsizetype column) const;
    qsizetype columnAt(qsizetype line, double x) const;

    // Puts inserted, with spans at positions relative to it, in place of the removed units. A span
    // that the edit touches is dropped: its character is no longer the one its bytes were for.
    Change replace(qsizetype position, qsizetype removed, const QString &inserted,
                   const QList<Span> &spans = {}, Kind kind = Kind::Other);

    // The history. An undo brings back the text and spans the step replaced.
    bool isUndoAvailable() const;
    bool isRedoAvailable() const;
    std::optional<Change> undo();
    std::optional<Change> redo();
    // What the next undo or redo would change, without making it.
    std::optional<Change> nextUndo() const;
    std::optional<Change> nextRedo() const;
    // The next edit starts a step of its own (the caret moved, say).
    void closeStep();
    // What the history may hold, in bytes of memory: past it its oldest steps are forgotten,
    // though never the last one, so that the last edit can always be undone.
    static constexpr qsizetype defaultHistoryBudget = qsizetype(128) * 1024 * 1024;
    void setHistoryBudget(qsizetype bytes);
    qsizetype historyBytes() const { return historyBytes_; }
    void clearHistory();
    // Without history, edits are kept nowhere and the history is emptied.
    void setUndoEnabled(bool enabled);
    bool isUndoEnabled() const;

private:
    struct Chunk;
    struct Step;

    void measure(Chunk &chunk) const;
    void refreshFrom(std::size_t index);
    std::size_t chunkAt(qsizetype position) const;
    qsizetype markLine(qsizetype line, std::size_t chunk, qsizetype breakAt) const;
    double widthOf(QStringView units) const;
    QList<Span> apply(qsizetype position, qsizetype removed, const QString &inserted,
                      const QList<Span> &spans);
    std::vector<Chunk> cut(QString text, const QList<Span> &spans) const;
    void joinSmall(std::size_t first, std::size_t count);
    void record(Step step);
    static bool joins(const Step &last, const Step &next);
    static Step joined(const Step &last, Step next);
    static qsizetype bytesOf(const Step &step);
    void forgetPastBudget();

    std::vector<Chunk> chunks_;
    std::vector<qsizetype> chunkStarts_;  // the position of each chunk's first unit
    std::vector<qsizetype> breaksBefore_; // the line breaks before each chunk
    // The line last found and the place in its chunk of the break before it: a pane asks for the
    // lines it shows one after another, and a line near that one is counted from there rather
    // than from its chunk's start. Any change of the text forgets it.
    struct LineMark {
        qsizetype line = -1;
        std::size_t chunk = 0;
        qsizetype breakAt = 0;
    };
    mutable LineMark mark_;
    std::vector<Step> undoSteps_;
    std::vector<Step> redoSteps_;
    std::shared_ptr<CharacterWidths> widths_;
    mutable std::optional<double> widest_;
    qsizetype historyBytes_ = 0;
    qsizetype historyBudget_ = defaultHistoryBudget;
    bool undoEnabled_ = true;
    bool stepOpen_ = false;
};
