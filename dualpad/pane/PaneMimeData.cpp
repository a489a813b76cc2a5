/*
 * Packs one selection into a single object under three formats.
 */
#include "PaneMimeData.h"

#include "Pane.h"

PaneMimeData::PaneMimeData(const QString &text, const QByteArray &bytes,
                           const QByteArray &codePage) {
    setText(text);
    setData(Pane::bytesMimeType(), bytes);
    // The bytes are ambiguous without their code page.
    setData(Pane::codePageMimeType(), codePage);
}
