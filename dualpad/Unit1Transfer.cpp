#include "Unit1.h"

// Every transfer goes through the system clipboard, which keeps the transferred text. A step
// that fails ends the command there: the clipboard would still hold what it held before.

void TForm1::LToRCopyClick() {
    if (failures.runWithoutFailure([this] { Memo1->copy(); }))
        Memo2->paste();
}

void TForm1::RToLCopyClick() {
    if (failures.runWithoutFailure([this] { Memo2->copy(); }))
        Memo1->paste();
}

void TForm1::LToRCutClick() {
    if (failures.runWithoutFailure([this] { Memo1->cut(); }))
        Memo2->paste();
}

void TForm1::RToLCutClick() {
    if (failures.runWithoutFailure([this] { Memo2->cut(); }))
        Memo1->paste();
}

void TForm1::BothPasteClick() {
    if (failures.runWithoutFailure([this] { Memo1->paste(); }))
        Memo2->paste();
}

void TForm1::N19Click() {
    const bool saved =
        appendToJoiningBuffer(Memo1) && appendToJoiningBuffer(Memo2) && saveJoiningBuffer();
    Memo3->clear();
    if (!saved)
        return;
    Memo1->setModified(false);
    Memo2->setModified(false);
}

// An empty pane is skipped: copying nothing leaves the clipboard as it was, and pasting that
// would put text from neither pane into the joined file.
bool TForm1::appendToJoiningBuffer(Pane *pane) {
    pane->selectAll();
    return pane->isEmpty() || (failures.runWithoutFailure([pane] { pane->copy(); }) &&
                               failures.runWithoutFailure([this] { Memo3->paste(); }));
}

bool TForm1::saveJoiningBuffer() {
    const std::optional<QString> path = chooseSavePath(SaveDialog1);
    return path && writeFile(*path, Memo3);
}
