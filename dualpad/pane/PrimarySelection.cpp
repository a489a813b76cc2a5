/*
 * Answers each request for the selection from the pane as it is at that moment; once the pane is
 * destroyed, no format is offered and every request gets an empty value.
 */
#include "PrimarySelection.h"

#include "Pane.h"

PrimarySelection::PrimarySelection(const Pane *pane)
    : pane_(pane) {}

QStringList PrimarySelection::formats() const {
    if (!pane_)
        return {};
    return {QStringLiteral("text/plain"), Pane::bytesMimeType(), Pane::codePageMimeType()};
}

bool PrimarySelection::hasFormat(const QString &mimeType) const {
    return formats().contains(mimeType);
}

QVariant PrimarySelection::retrieveData(const QString &mimeType, QMetaType type) const {
    if (!pane_)
        return {};
    // A requester that asks for a byte array gets the text as UTF-8.
    if (mimeType == u"text/plain")
        return type.id() == QMetaType::QByteArray ? QVariant(pane_->selectedText().toUtf8())
                                                  : QVariant(pane_->selectedText());
    if (mimeType == Pane::bytesMimeType())
        return pane_->bytesBetween(pane_->selectionStart(), pane_->selectionEnd());
    if (mimeType == Pane::codePageMimeType())
        return pane_->codePage().name();
    return {};
}
