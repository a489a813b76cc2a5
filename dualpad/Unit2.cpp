#include "Unit2.h"

#include "FrameCentring.h"

#include <QKeyEvent>
#include <QScreen>

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    // The pictures are compiled into a library; this keeps the linker from dropping them.
    Q_INIT_RESOURCE(dualpad);
    setupUi(this);
    QFont boxFont(QStringLiteral("ＭＳ Ｐゴシック"));
    boxFont.setPixelSize(12);
    setFont(boxFont);
    setFixedSize(size());
}

// The first showing centres the box on the screen; once placed, it opens where it was left.
void TAboutBox::setVisible(bool visible) {
    // Measured on showing rather than at start: the comment's script costs the editor's
    // start-up a font lookup that its window does not need.
    if (visible)
        growLabelsToTheirText();
    if (visible && !testAttribute(Qt::WA_Moved))
        centreOnScreen();
    QDialog::setVisible(visible);
}

// The box has no cancel button, so Esc must not close it.
void TAboutBox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The labels' designed sizes fit their texts in the window font itself; a stand-in font may
// need more room, and a label must never cut its text.
void TAboutBox::growLabelsToTheirText() {
    for (QLabel *label : {ProductName, Version, Comments})
        label->resize(label->size().expandedTo(label->sizeHint()));
}

void TAboutBox::centreOnScreen() {
    FrameCentring::centreOn(*this, parentWidget() ? *parentWidget()->screen() : *screen());
}
