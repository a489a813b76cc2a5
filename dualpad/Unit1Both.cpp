#include "Unit1.h"

#include <QCloseEvent>

void TForm1::New3Click() {}

void TForm1::Open3Click() {}

void TForm1::Save3Click() {}

void TForm1::SaveAs3Click() {}

void TForm1::Exit1Click() {}

void TForm1::FormClose(QCloseEvent *event) {
    event->accept();
}
