#include "Unit1.h"

void TForm1::LToRCopyClick() {}

void TForm1::RToLCopyClick() {}

void TForm1::LToRCutClick() {}

void TForm1::RToLCutClick() {}

void TForm1::BothPasteClick() {}

void TForm1::N19Click() {}
