#include "Unit1.h"

void TForm1::N24Click() {}

void TForm1::N25Click() {}

void TForm1::About1Click() {}
