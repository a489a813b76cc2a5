#pragma once

#include "ExactText.h"

#include <bitset>

class CodePageTable;

// Decodes the bytes of a code page of one- and two-byte codes through the table derived from
// the converter: one pass, one table look-up a character.
class TableDecoder {
public:
    TableDecoder(const QByteArray &bytes, const CodePageTable &table);

    ExactText::Decoded run();

private:
    const QByteArray &bytes_;
    const CodePageTable &table_;
    const std::bitset<256> &leadBytes_;
    bool asciiAsItself_ = false;
};
