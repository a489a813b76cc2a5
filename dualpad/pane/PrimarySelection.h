#pragma once

#include <QMimeData>
#include <QPointer>

class Pane;

// The window system's primary selection as a pane offers it: what the pane has selected when
// another program (or pane) asks, made only then, so that selecting costs nothing whatever its
// size.
class PrimarySelection : public QMimeData {
    Q_OBJECT

public:
    explicit PrimarySelection(const Pane *pane);
    const Pane *pane() const { return pane_; }

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QPointer<const Pane> pane_;
};
