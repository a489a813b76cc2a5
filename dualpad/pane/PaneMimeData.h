#pragma once

#include <QMimeData>

// What a pane copies or drags: its selection as plain text for every program, and beside it the
// exact bytes and their code page. The panes take those bytes as they are only from an object of
// this class, which only this process makes; any other program could offer bytes of its own.
class PaneMimeData : public QMimeData {
    Q_OBJECT

public:
    PaneMimeData(const QString &text, const QByteArray &bytes, const QByteArray &codePage);
};
