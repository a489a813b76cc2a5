#include "Unit1.h"

void TForm1::gattai1Click() {}

void TForm1::gattai2Click() {}

void TForm1::gattai3Click() {}

void TForm1::gattai4Click() {}

void TForm1::gattai5Click() {}

void TForm1::gattai6Click() {}

void TForm1::gattai7Click() {}

void TForm1::theendClick() {}

void TForm1::omegaTimer() {}
