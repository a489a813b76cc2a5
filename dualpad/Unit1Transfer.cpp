#include "Unit1.h"

// Every transfer goes through the system clipboard, which keeps the transferred text.

void TForm1::LToRCopyClick() {
    Memo1->copy();
    Memo2->paste();
}

void TForm1::RToLCopyClick() {
    Memo2->copy();
    Memo1->paste();
}

void TForm1::LToRCutClick() {
    Memo1->cut();
    Memo2->paste();
}

void TForm1::RToLCutClick() {
    Memo2->cut();
    Memo1->paste();
}

void TForm1::BothPasteClick() {
    Memo1->paste();
    Memo2->paste();
}

void TForm1::N19Click() {
    appendToJoiningBuffer(Memo1);
    appendToJoiningBuffer(Memo2);
    const bool saved = saveJoiningBuffer();
    Memo3->clear();
    if (!saved)
        return;
    Memo1->setModified(false);
    Memo2->setModified(false);
}

// An empty pane is skipped: copying nothing leaves the clipboard as it was, and pasting that
// would put text from neither pane into the joined file.
void TForm1::appendToJoiningBuffer(Pane *pane) {
    pane->selectAll();
    if (pane->isEmpty())
        return;
    pane->copy();
    Memo3->paste();
}

bool TForm1::saveJoiningBuffer() {
    const std::optional<QString> path = chooseSavePath(SaveDialog1);
    return path && writeFile(*path, Memo3->bytes());
}
