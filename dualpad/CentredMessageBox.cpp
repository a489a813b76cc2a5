#include "CentredMessageBox.h"

#include "FrameCentring.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTextLayout>

CentredMessageBox::CentredMessageBox(QWidget *parent, const QString &caption, const QString &text,
                                     Icon icon)
    : QMessageBox(icon, caption, text, NoButton, parent) {
    setTextFormat(Qt::PlainText);
}

QPushButton *CentredMessageBox::appendButton(const QString &text) {
    // Buttons of one role keep the order they were added in under every dialog-button layout;
    // the yes, no and cancel roles would be reordered by some desktops.
    return addButton(text, ActionRole);
}

void CentredMessageBox::showEvent(QShowEvent *event) {
    ensurePolished();
    breakWordsWiderThan(screen()->availableGeometry().width() / 2.0);
    // The base class settles the box's size here, so the centre is known only afterwards.
    QMessageBox::showEvent(event);
    FrameCentring::centreOn(*this, *screen());
}

// The box wraps its text at word boundaries only, and cuts off a word wider than its text can be:
// such a word gets line breaks of its own, where it reaches the width. Text that wraps at word
// boundaries is left as it is.
void CentredMessageBox::breakWordsWiderThan(qreal width) {
    const auto *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QStringList lines;
    for (const QString &paragraph : text().split(u'\n')) {
        QTextLayout layout(paragraph, label ? label->font() : font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
        QString broken;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const int start = line.textStart();
            breaks.setPosition(start);
            if (start > 0 && !breaks.isAtBoundary())
                broken += u'\n';
            broken += paragraph.mid(start, line.textLength());
        }
        layout.endLayout();
        lines << broken;
    }
    const QString wrapped = lines.join(u'\n');
    if (wrapped != text())
        setText(wrapped);
}
